#pragma once
// Account and user operations besides the login: the blacklist, another user's profile and an
// activity's participants, SMS codes and the captcha, registration, the nickname, reloading the
// signed-in user, the recommendation address, and a second form of the token handshake.
//
// Unless an entry says otherwise, a refusal shows the server's text and hands the failed block
// nothing; a network failure shows "服务器错误" (or the network text when offline) and hands the
// failed block the failure, its value nothing.

#include "net/Object+PortAPI.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct BlackUserEntity;
struct OtherUserEntity;
struct UserInfoEntity;
} // namespace pellak

namespace pellak::PortAPI {

inline constexpr const char* kSelectIsBlackUserSuccess = "SelectIsBlackUserSuccess";
inline constexpr const char* kAddBlackSuccess = "AddBlackSuccess";
inline constexpr const char* kDoneText = "操作成功";

// Asks whether the other user is on my blacklist and posts "SelectIsBlackUserSuccess" with
// {"blackId": the row's id as text}. The answer travels by the notification, never by the blocks:
// the caller's blocks are kept for the signature only, and not called.
void isBlackUser(kit::Object& sender, const std::optional<std::string>& userBlackId, DoneBlock success,
                 FailedBlock failed);
// Blacklists the other user; success gets the new row's id and "AddBlackSuccess" is posted with it.
void addBlack(kit::Object& sender, const std::optional<std::string>& blackUserId,
              ResultBlock<std::string> success, FailedBlock failed);
// Removes a blacklist row; "AddBlackSuccess" is posted without user info.
void deleteBlack(kit::Object& sender, const std::optional<std::string>& rowId, DoneBlock success,
                 FailedBlock failed);
// My whole blacklist (the page arguments are not sent).
void getBlacks(kit::Object& sender, long page, long pageRowNo,
               ResultBlock<std::vector<std::shared_ptr<BlackUserEntity>>> success, FailedBlock failed);
void getOtherUser(kit::Object& sender, const std::optional<std::string>& otherUserId,
                  ResultBlock<std::shared_ptr<OtherUserEntity>> success, FailedBlock failed);
// One page of an activity's participants; a refusal shows nothing.
void getPartUser(kit::Object& sender, const std::optional<std::string>& activityId, long currentPageNo,
                 long pageRowNo, ResultBlock<std::vector<std::shared_ptr<UserInfoEntity>>> success,
                 FailedBlock failed);

// Sends an SMS code of a type ("REGIST", "RESET_PASSWORD", "UPDATE_TEL").
void getsendSmsShort(kit::Object& sender, const std::optional<std::string>& tel,
                     const std::optional<std::string>& smsType, const std::optional<std::string>& schoolId,
                     DoneBlock success, FailedBlock failed);
void getValidSmsCode(kit::Object& sender, const std::optional<std::string>& tel,
                     const std::optional<std::string>& smsCode, DoneBlock success, FailedBlock failed);
// The academic system's captcha record ("obj").
void getValidCode(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
// Registers and writes the session, as a login does.
void userRegist(kit::Object& sender, const std::optional<std::string>& account,
                const std::optional<std::string>& password, const std::optional<std::string>& smsShortCode,
                int sex, const std::optional<std::string>& nickname,
                const std::optional<std::string>& schoolId, const std::optional<std::string>& headerURL,
                int identity, DoneBlock success, FailedBlock failed);

// Changes the nickname ("userId" is replaced by the stored id); success gets the whole reply.
void updateNickName(kit::Object& sender, const std::optional<std::string>& nickName,
                    const std::optional<std::string>& userId, ResultBlock<kit::Value> success,
                    FailedBlock failed);
// Reloads the signed-in user's record and writes the session with the stored password; a refusal
// hands on the server's "message".
void getUserInfoWithUserId(kit::Object& sender, const std::optional<std::string>& userId, DoneBlock success,
                           FailedBlock failed);
// Stores "recommendAddress" and "versionServer".
void getRecommendAddressAndVersion(kit::Object& sender, const std::optional<std::string>& schoolId,
                                   DoneBlock success, FailedBlock failed);
// The token handshake whose answer is kept under "kCookieHead".
void getCookie(kit::Object& sender, DoneBlock success, FailedBlock failed);

} // namespace pellak::PortAPI
