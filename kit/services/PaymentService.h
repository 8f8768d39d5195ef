#pragma once
// kit::PaymentService: the payment service the app hands an order to. The order text (the
// credential the app's buy server made) goes to the pay app together with the app's return URL
// scheme; the pay app answers by opening the app through that scheme, and the app hands the URL
// back here (processOrderWithPaymentResult), which reports the result to the completion given with
// the order. No pay app exists on this machine, so the service records each order and:
//  - with autoAnswer on (the default), answers it on the next run-loop turn with autoStatus
//    ("6001", given up: nobody can pay here), straight to the completion;
//  - with autoAnswer off, keeps it waiting until a test answers it through the return road:
//    returnURL gives the URL the pay app would open, which the test hands to the application like
//    the system would.
// A result is a dictionary with "ResultStatus", "memo" and "result" (texts). Main thread only.

#include "kit/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kit {

class PaymentService {
public:
    using Completion = std::function<void(const Dictionary& result)>;

    static constexpr const char* kResultStatusKey = "ResultStatus";
    static constexpr const char* kMemoKey = "memo";
    static constexpr const char* kResultKey = "result";
    // The host of the pay app's return URLs.
    static constexpr const char* kReturnHost = "safepay";
    // Longer return URLs are not read.
    static constexpr std::size_t kMaxReturnURLLength = 8192;

    struct Order {
        std::string order;
        std::string scheme;
        bool answered = false;
    };

    static PaymentService& shared();
    // Forgets every order and answers automatically again (tests).
    static void reset();

    bool autoAnswer = true;
    std::string autoStatus = "6001";

    // Hands an order to the pay app; the result goes to completion once.
    void payOrder(const std::string& order, const std::string& scheme, Completion completion);
    // Reads a return URL of the pay app ("<scheme>://safepay/?ResultStatus=...&memo=...&result=...")
    // for the oldest waiting order with that scheme and answers its completion; standby gets the
    // result when no order of this run waits for it. False, and nothing called, for any other URL.
    bool processOrderWithPaymentResult(const std::string& url, const Completion& standby);

    // Every order handed over, oldest first.
    const std::vector<Order>& orders() const { return orders_; }
    // Orders not answered yet.
    std::size_t waitingCount() const;
    // The URL the pay app would open for the oldest waiting order, or nothing when none waits.
    std::optional<std::string> returnURL(const std::string& status, const std::string& memo = {}) const;

    PaymentService(const PaymentService&) = delete;
    PaymentService& operator=(const PaymentService&) = delete;

private:
    PaymentService() = default;
    void answer(std::size_t index, const Dictionary& result, const Completion& standby);

    std::vector<Order> orders_;
    std::vector<Completion> completions_;
    unsigned generation_ = 0;
};

} // namespace kit
