#pragma once
// The account side's operations besides login and registration: the registration setting, the
// user-centre summary, changes of phone number, password and sex, the app's QR-code picture and
// recommendation address for sharing, and the six-digit pay password.
//
// Passwords travel as MD5 digests, except the password confirming a phone-number change and the
// pay password being verified, which the server takes as typed. Nothing here shows the progress
// indicator, posts a notification or writes user defaults (but the user-centre summary's own
// cache).

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {
struct NewSingleCenterConVO;
}

namespace pellak::PortAPI {

// Whether registration may skip the SMS code ("data"); failed gets the server's "message", or
// the network failure with its description (also shown).
void fasterregister(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
void singleCenter(kit::Object& sender, ResultBlock<std::shared_ptr<NewSingleCenterConVO>> success,
                  FailedBlock failed);
void updateTelPhone(kit::Object& sender, const std::optional<std::string>& newTel,
                    const std::optional<std::string>& smsCode, const std::optional<std::string>& password,
                    DoneBlock success, FailedBlock failed);
void updatePassword(kit::Object& sender, const std::optional<std::string>& oldPassword,
                    const std::optional<std::string>& newPassword,
                    const std::optional<std::string>& rePassword, const std::optional<std::string>& type,
                    DoneBlock success, FailedBlock failed);
// Success gets the server's "data" as text.
void updateUserSex(kit::Object& sender, const std::optional<std::string>& sex,
                   ResultBlock<std::string> success, FailedBlock failed);
// The QR-code picture's address; fails silently.
void getSingleCenterSetting(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
// {"recommendAddress": the address, or "" without one}.
void singleCenterSettingShare(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);

// Pay password. failed gets the server's "data.msg", or the network failure with its description;
// nothing is shown.
void judgeHavePayPassword(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
void yanzhenOldPayPassword(kit::Object& sender, const std::optional<std::string>& payPassword,
                           ResultBlock<kit::Value> success, FailedBlock failed);
void settingPayPasswordLoginPayPassword(kit::Object& sender, const std::optional<std::string>& loginPassword,
                                        const std::optional<std::string>& payPassword,
                                        ResultBlock<kit::Value> success, FailedBlock failed);
void modifyOldPayPassword(kit::Object& sender, const std::optional<std::string>& oldPayPassword,
                          const std::optional<std::string>& newPayPassword, ResultBlock<kit::Value> success,
                          FailedBlock failed);
// Without a new pay password, the server only checks the login password and the SMS code.
void findonePayPassword(kit::Object& sender, const std::optional<std::string>& loginPassword,
                        const std::optional<std::string>& code,
                        const std::optional<std::string>& newPayPassword, ResultBlock<kit::Value> success,
                        FailedBlock failed);

} // namespace pellak::PortAPI
