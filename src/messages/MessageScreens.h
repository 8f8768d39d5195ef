#pragma once
// The messages' place in the app: registers the message screens under their class names and gives
// the shell, the home screen, the base screen and the account screens the message store they ask
// for (unread counts, the newest school notice, the chat opener's conversation, the pull and the
// push handler). The web services reach the store through the functions below.

#include "kit/foundation/Value.h"

#include <string>
#include <vector>

namespace pellak {

void registerMessageScreens();

namespace MessageServices {

// Stores the feedback chat's greeting (a message record as a dictionary) for the signed-in user.
void storeGreeting(const kit::Dictionary& message);
// A stored school notice: 1 unseen, 0 seen, -1 not stored.
int schoolNoticeState(const std::string& messageId);
void markSchoolNoticeSeen(const std::string& messageId);
std::vector<std::string> unseenSchoolNoticeIds(const std::string& userId);

} // namespace MessageServices

} // namespace pellak
