#pragma once
// What the market and the lost-and-found board share: authors, collections and comment counts.

#include "standin/src/Http.h"

#include <cstdint>
#include <optional>
#include <string>

namespace standin {

// The user a change to a board speaks for: the one logged in with the request's session token
// ("token" header); the "userId" field names nobody by itself.
std::optional<json> boardActor(Context& context, const Request& request);
// The id of the user who reads a board, as text: the token's user ("-1" for none).
std::string boardViewer(Context& context, const Request& request);
// The author card of a board post ("userDTO").
json boardAuthor(Context& context, const json& post);
// The asking user's collection row id of an item, 0 when not collected.
std::int64_t collectionOf(Context& context, const char* kind, const char* itemKey, std::int64_t itemId,
                          const std::string& userId);
// Comments on an item through the comment routes.
std::int64_t commentCount(Context& context, const char* module, std::int64_t itemId);
// Collect ("addCollect") and uncollect ("deleteCollect") of a board.
Reply addCollect(Context& context, const Request& request, const char* kind, const char* itemKind,
                 const char* itemKey);
Reply deleteCollect(Context& context, const Request& request, const char* kind, const char* idField);
// Contains the word (case as given) in one of the texts.
bool mentions(const json& post, const std::string& word, std::initializer_list<const char*> keys);

} // namespace standin

namespace standin {

// The REST form of item comments, over the same comments as the route server's comment module:
// a page under listKey with "totalNumber", and adding one.
Reply restQueryComment(Context& context, const Request& request, const char* module, const char* itemKey,
                       const char* listKey);
Reply restAddComment(Context& context, const Request& request, const char* module, const char* itemKind,
                     const char* itemKey);

} // namespace standin
