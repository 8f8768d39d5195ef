#pragma once
// The chat's server calls with their effects on the store: sending a message (the server's echo
// stored under its id, or the shown message stored as unsent), and sending an unsent one again.

#include <functional>
#include <memory>
#include <string>

namespace kit {
class Object;
}

namespace pellak {

struct MessageObject;
struct MessageShow;

namespace MessageCalls {

inline constexpr const char* kServerError = "服务器错误";

// Sends the text to the conversation's peer. Accepted: the echo is stored and success runs.
// Refused or not delivered: the shown message is marked unsent and stored under its own local id,
// "messageMainController" posted, the server's "msg" (else "服务器错误") shown for a refusal, and
// failed runs.
void sendUserMessage(kit::Object& sender, const std::shared_ptr<MessageShow>& news,
                     const std::string& content, const std::shared_ptr<MessageObject>& shown,
                     std::function<void()> success, std::function<void()> failed);
// Sends an unsent message again. Accepted: the message is marked sent with the server's time and
// success gets the server's id (the caller re-keys the stored row). Otherwise failed gets the text
// to show.
void sendReUserMessage(kit::Object& sender, const std::shared_ptr<MessageObject>& message,
                       std::function<void(const std::string& newId)> success,
                       std::function<void(const std::string& message)> failed);

} // namespace MessageCalls

} // namespace pellak
