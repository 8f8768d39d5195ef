#include "account/NickNameLimit.h"

#include "kit/foundation/Text.h"
#include "kit/ui/ToastCenter.h"

#include <algorithm>

namespace pellak::account {

bool nickNameFits(const std::string& nickname) {
    return nickname.size() <= kNickNameMaxBytes;
}

bool NickNameLimit::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                  const std::string& replacement) {
    // The text as it would be, its range counted in UTF-16 units as the field counts it.
    std::u16string text = kit::text::toUtf16(field.text());
    const std::size_t from = std::min(range.location, text.size());
    const std::size_t count = std::min(range.length, text.size() - from);
    text.replace(from, count, kit::text::toUtf16(replacement));
    if (replacement.empty() || nickNameFits(kit::text::fromUtf16(text))) {
        told_ = false;
        return true;
    }
    // Said once while the person types on against the bound, not at every refused key.
    if (!told_) {
        told_ = true;
        kit::ToastCenter::defaultCenter().addToast(std::string(kNickNameTooLong));
    }
    return false;
}

void NickNameLimit::textFieldDidBeginEditing(kit::TextField&) {
    told_ = false;
}

std::shared_ptr<NickNameLimit> limitNickName(const std::shared_ptr<kit::TextField>& field) {
    auto limit = kit::create<NickNameLimit>();
    if (field) {
        field->delegate = limit;
    }
    return limit;
}

} // namespace pellak::account
