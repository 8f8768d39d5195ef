/*
 * Records payment orders and answers each through its completion, either by itself with a preset
 * status on a later turn of the main run loop or from a return address handed in. Both ways end in
 * answer(), which marks the order so that neither answers it again. Orders and completions sit in
 * two lists under the same index and stay there until reset(), so an index keeps its meaning in
 * between. A generation number tells blocks queued before a reset from later ones.
 */
#include "kit/services/PaymentService.h"

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"

namespace kit {

namespace {

Dictionary resultOf(const std::string& status, const std::string& memo) {
    Dictionary result;
    result.set(PaymentService::kResultStatusKey, Value(status));
    result.set(PaymentService::kMemoKey, Value(memo));
    result.set(PaymentService::kResultKey, Value(std::string()));
    return result;
}

} // namespace

PaymentService& PaymentService::shared() {
    static PaymentService instance;
    return instance;
}

void PaymentService::reset() {
    auto& self = shared();
    self.orders_.clear();
    self.completions_.clear();
    self.autoAnswer = true;
    self.autoStatus = "6001";
    // Disarms automatic answers still queued: a block queued for order 0 under generation 3 finds
    // 4 and leaves the new order 0 alone.
    ++self.generation_;
}

void PaymentService::payOrder(const std::string& order, const std::string& scheme, Completion completion) {
    orders_.push_back({order, scheme, false});
    completions_.push_back(std::move(completion));
    if (!autoAnswer) {
        return;
    }
    const std::size_t index = orders_.size() - 1;
    const unsigned generation = generation_;
    // Copied now, so changing autoStatus later affects only orders placed after the change.
    const std::string status = autoStatus;
    dispatch::main([this, index, generation, status] {
        if (generation == generation_ && index < orders_.size() && !orders_[index].answered) {
            answer(index, resultOf(status, {}), nullptr);
        }
    });
}

// The index must name an existing order. The standby runs only when the order came without a
// completion.
void PaymentService::answer(std::size_t index, const Dictionary& result, const Completion& standby) {
    orders_[index].answered = true;
    // Moved out before the call, since the completion may place another order or reset the
    // service, and both change completions_.
    Completion completion = std::move(completions_[index]);
    completions_[index] = nullptr;
    if (completion) {
        completion(result);
    } else if (standby) {
        standby(result);
    }
}

std::size_t PaymentService::waitingCount() const {
    std::size_t count = 0;
    for (const auto& order : orders_) {
        count += order.answered ? 0 : 1;
    }
    return count;
}

// Builds the return address for the oldest unanswered order, in the form
// processOrderWithPaymentResult reads; the result part stays empty.
std::optional<std::string> PaymentService::returnURL(const std::string& status,
                                                     const std::string& memo) const {
    for (const auto& order : orders_) {
        if (!order.answered) {
            return order.scheme + "://" + kReturnHost + "/?" + kResultStatusKey + "=" +
                   text::addingURLComponentEscapes(status) + "&" + kMemoKey + "=" +
                   text::addingURLComponentEscapes(memo) + "&" + kResultKey + "=";
        }
    }
    return std::nullopt;
}

// True means the address was a payment return and was dealt with, even if no order waited; false
// means it was refused and no order was touched.
bool PaymentService::processOrderWithPaymentResult(const std::string& url, const Completion& standby) {
    if (url.size() > kMaxReturnURLLength || url.find('\0') != std::string::npos) {
        return false;
    }
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos || schemeEnd == 0) {
        return false;
    }
    const std::string scheme = url.substr(0, schemeEnd);
    const std::string rest = url.substr(schemeEnd + 3);
    const auto query = rest.find('?');
    // The host ends at the first slash or question mark; a missing one is npos, the largest value,
    // so min picks the other. In "host/?a=1" the slash at 3 would be 4 and the question mark 5,
    // giving "host".
    std::string host = rest.substr(0, std::min(rest.find('/'), query));
    if (host != kReturnHost || query == std::string::npos) {
        return false;
    }
    std::optional<std::string> status;
    std::string memo;
    std::string resultText;
    for (const auto& part : text::componentsSeparatedBy(std::string_view(rest).substr(query + 1), "&")) {
        // Splits at the first equals sign only, so "a=b=c" gives the value "b=c". Parts without
        // one are skipped, but a bad escape in a part with any name refuses the whole address.
        const auto equals = part.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        auto value = text::replacingPercentEscapes(part.substr(equals + 1));
        if (!value) {
            return false;
        }
        const std::string name = part.substr(0, equals);
        if (name == kResultStatusKey) {
            if (status) {
                return false; // a status given twice cannot be trusted
            }
            status = *value;
        } else if (name == kMemoKey) {
            memo = *value;
        } else if (name == kResultKey) {
            resultText = *value;
        }
    }
    if (!status || status->empty()) {
        return false;
    }
    auto result = resultOf(*status, memo);
    result.set(kResultKey, Value(resultText));
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        // The address carries no order number, so the scheme decides: of two waiting orders with
        // the same scheme, the older is answered first.
        if (!orders_[i].answered && orders_[i].scheme == scheme) {
            answer(i, result, standby);
            return true;
        }
    }
    // No order of this run waits for it (the app was started anew by the return).
    if (standby) {
        standby(result);
    }
    return true;
}

} // namespace kit
