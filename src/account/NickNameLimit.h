#pragma once
// The bound of a nickname: the server refuses one longer than kNickNameMaxBytes bytes of UTF-8
// ("昵称过长"), at registration and at a later change alike. The fields that take a nickname take
// no edit past it and say so as it is typed, and the screens check it before anything is sent.

#include "kit/foundation/Object.h"
#include "kit/ui/TextField.h"

#include <cstddef>
#include <memory>
#include <string>

namespace pellak::account {

inline constexpr std::size_t kNickNameMaxBytes = 60;
inline constexpr const char* kNickNameTooLong = "昵称过长";

// Whether the server takes the nickname's length.
bool nickNameFits(const std::string& nickname);

// A nickname field's delegate: an edit that would make the text longer than the bound is not
// taken, and the person is told why, once for a run of refused edits (again after an edit is
// taken or editing begins anew).
class NickNameLimit : public kit::Object, public kit::TextFieldDelegate {
public:
    bool shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                       const std::string& replacement) override;
    void textFieldDidBeginEditing(kit::TextField& field) override;

private:
    bool told_ = false;
};

// Puts the bound on the field; the caller keeps the answer as long as the field lives.
std::shared_ptr<NickNameLimit> limitNickName(const std::shared_ptr<kit::TextField>& field);

} // namespace pellak::account
