#pragma once
// The push road while the app runs: while a user is signed in, one ask is always out at the
// message server's push route. The server holds it until a message arrives for the user (then
// answers at once) or until kHold seconds of quiet (then answers empty); the channel asks again
// at once, so an app at rest costs one short exchange per kHold seconds and nothing in between.
// The push service hands each message to the app as a custom message (the push handler stores
// and shows it), at most kMostPerAnswer of one answer: the cursor then names the last message
// handed on (each push names its message: "noticeId" for a school notice, else "messageId", the
// ids the cursor counts), and the rest come with the next ask. A message handed on once (by its
// id) is not handed on again, whatever the server's cursor does. Asks are paced whatever the
// answer: kAsksAtOnce may go one right after another (news that comes in a burst), beyond that
// one per kLeastBetweenAsks, so that a server with news on every answer is not asked in a tight
// loop. A failed ask is
// tried again after a back-off that doubles from kFirstBackOff to kLongestBackOff; an answer that
// comes back at once (within kAtOnce seconds) without a new message counts as a failure does,
// since a server that keeps answering so never holds the ask; an answer with news starts the
// back-off over. An answer longer than kMostAnswerBytes is not taken: the ask ends as soon as its
// body passes the bound and counts as a failure. One within it is read down to the share of it
// that is taken where its body is read, off the main loop for a large one: the loop never holds
// more of it than that share.
//
// The cursor (the last message received) is kept per user in the user defaults, so a restart
// neither repeats nor skips pushes; a user's first ask on the device has none, and the server
// then hands over everything the user has not received yet. The channel follows the signed-in
// user at the end of every turn of the run loop: a sign-in starts it, a sign-out (or another
// user) cancels the ask out at once, and an answer for a user who has gone is dropped.

#include <cstddef>
#include <cstdint>
#include <string>

namespace kit {
class Object;
}

namespace pellak::PushChannel {

// Seconds the server is asked to hold a quiet ask.
inline constexpr int kHold = 30;
// The ask's idle time-out: the hold and a margin for a slow answer.
inline constexpr double kTimeout = kHold + 30;
inline constexpr double kFirstBackOff = 2;
inline constexpr double kLongestBackOff = 120;
// Messages of one answer handed on (within one turn of the main loop).
inline constexpr std::size_t kMostPerAnswer = 50;
// The longest answer body taken. A server's answer holds a bounded share of what waits (its fifty
// messages, no more than about a megabyte of them) and is far shorter; the app's other replies may
// take the HTTP layer's 64 MiB.
inline constexpr std::size_t kMostAnswerBytes = std::size_t{4} << 20;
// An answer sooner than this after its ask (kit clock) came back at once.
inline constexpr double kAtOnce = 1;
// Asks that may go one right after another, and the seconds that earn one more.
inline constexpr double kAsksAtOnce = 8;
inline constexpr double kLeastBetweenAsks = 1;
// Message ids handed on that are remembered, the latest ones, so that none goes twice.
inline constexpr std::size_t kRememberedMessages = 4096;
inline constexpr const char* kCursorKey = "pushChannelCursor";

// Starts following the signed-in user (a new assembly starts the channel afresh).
void install();
// Stops it and cancels the ask out (tests, a new assembly).
void uninstall();
// Asks now, unless an ask is out or no user is signed in.
void ask();
// Whether an ask is out, and the failures since the last answer (tests).
bool isAsking();
int failures();
// The object whose request queue carries the asks.
kit::Object& requestSender();

} // namespace pellak::PushChannel
