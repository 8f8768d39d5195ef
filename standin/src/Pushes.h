#pragma once
// What the server tells a user when something that concerns the user happens: a message stored
// with the user's messages (the pull hands it over when the app becomes active) and pushed at
// once over the user's push channel ("rest/userMessage/push", which answers a waiting ask as soon
// as one arrives). The route handlers call these where their event happens; the texts and the
// shapes live with the messages.

#include "standin/src/Http.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace standin {

// The peer of the assistant's notices (kinds 3 to 8).
inline constexpr std::int64_t kAssistantId = 100;

struct Notice {
    // The message kind: 2 school notice, 3 to 8 notices of the assistant, 101 comment or reply.
    int kind = 5;
    std::int64_t toUserId = 0;
    std::string title;
    std::string content;
    // What the notice points at (an activity, goods, a lost-and-found notice, a post).
    std::int64_t typeId = 0;
    std::int64_t fromUserId = kAssistantId;
};

// Stores the notice for its user and pushes it; answers its message id (0 for an unknown user).
std::int64_t notify(Context& context, const Notice& notice);

// A comment on an item of a module ("circle", "product", "lostfound", "activity", and
// "campusActivity" for a campus activity's page), or a reply to
// one of its comments: a comment notice for the item's owner and for the author of the comment
// replied to (never for the commenter), listed by "comment/commentmessages" and pushed.
void notifyComment(Context& context, const std::string& module, std::int64_t itemId, std::int64_t commentId,
                   std::int64_t commenterId, const std::string& text,
                   std::optional<std::int64_t> repliedCommentId = std::nullopt);

// A participant's state in a campus activity changed (1 selected, 2 refused, 3 qualification
// cancelled, 4 signed in): an activity notice for the participant.
void notifyParticipant(Context& context, const json& activity, std::int64_t userId, std::int64_t state);

// A message of an activity's organiser to one of its participants: an activity notice.
void notifyFromOrganiser(Context& context, const json& activity, std::int64_t userId,
                         const std::string& text);

// A school notice (kind 2) or a system notice (5, 8) published to every user of a school; answers
// how many users it went to.
int publishNotice(Context& context, const std::string& schoolId, int kind, const std::string& title,
                  const std::string& content);

// The servers start: push asks may be held from now on.
void startPushes(State& state);
// The servers stop: every waiting push ask is answered now, and later ones are not held, so that
// no server thread waits on.
void stopPushes(State& state);
// The state goes away.
void forgetPushes(State& state);
// How many push asks wait for news now (of one session token, unless none is given).
std::size_t heldPushAsks(State& state, const std::string& token = {});

} // namespace standin
