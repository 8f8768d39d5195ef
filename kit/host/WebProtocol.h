#pragma once
// What the app and its browser engine's process (pellak-web, kit/host/webengine/WebHelper.cpp) say
// to each other over their socket. A message is framed as
//   type (4 bytes) | body length (4 bytes) | body
// little-endian, the body a run of fields, each a kind byte and its value: an integer (8 bytes),
// a number (an IEEE double, 8 bytes) or a text (4 bytes of length, then its bytes, NUL bytes
// included). Each side takes the other's bytes as outside input: a frame longer than
// kMaxMessageBytes, a field cut off or of an unknown kind, or more than kMaxFields fields end the
// connection; a message whose fields are not the ones its type carries is dropped by its reader
// (shapeOf tells them). Nothing here uses the kit, so that the engine's process can build it alone.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit::host::web {

// Changes whenever a message changes; the engine's process tells its own in Hello.
inline constexpr std::int64_t kProtocolVersion = 2;
// The largest body either side accepts (a page's HTML text or a script's answer fits).
inline constexpr std::uint32_t kMaxMessageBytes = 64u << 20;
inline constexpr std::size_t kMaxFields = 16;
inline constexpr std::size_t kHeaderBytes = 8;

enum class Type : std::uint32_t {
    // The app to the engine's process.
    CreateView = 1, // view, the X window its page lies in (0: the app's top-level window)
    DestroyView,    // view
    LoadURL,        // view, url
    LoadHTML,       // view, html, base address
    Stop,           // view
    Reload,         // view
    GoBack,         // view
    GoForward,      // view
    Place,          // view, shown (0/1), x, y, width, height (pixels of the window it lies in), zoom
                    // (those pixels a CSS pixel takes)
    Evaluate,       // view, request, script
    Decide,         // view, decision, allowed (0/1)
    ClearData,      // request
    // The engine's process to the app.
    Hello = 100,  // protocol version
    State,        // view, can go back, can go forward, loading, current, committed, title, progress,
                  // how many of the view's commands (countsAsCommand) were carried out
    ShouldStart,  // view, decision (0: told only), url, main document, main frame (0/1), navigation type
    DidStart,     // view
    DidFinish,    // view
    DidFail,      // view, code, message
    TitleChanged, // view
    Progress,     // view, progress
    Evaluated,    // view, request, result
    Cleared,      // request
};

enum class Kind : std::uint8_t { Integer = 1, Number = 2, Text = 3 };

using Field = std::variant<std::int64_t, double, std::string>;

struct Message {
    Type type{};
    std::vector<Field> fields;

    std::int64_t integer(std::size_t i) const { return std::get<std::int64_t>(fields[i]); }
    double number(std::size_t i) const { return std::get<double>(fields[i]); }
    const std::string& text(std::size_t i) const { return std::get<std::string>(fields[i]); }
};

// The app's messages that change what a view loads; the engine's process counts them in State, so
// that the app knows which states were sent before its latest command took effect.
bool countsAsCommand(Type type);

// The fields a message of the type carries, in order; none for a type neither side knows.
std::optional<std::vector<Kind>> shapeOf(Type type);
// True when the message's fields are the ones its type carries.
bool wellFormed(const Message& message);

// The message's frame. Nothing is written for a message over the bound (the caller's fault).
std::string encode(const Message& message);

// Cuts a stream of bytes into messages.
class Decoder {
public:
    enum class Step { Message, NeedMore, Broken };

    // Adds bytes read from the socket.
    void feed(std::string_view bytes);
    // The next whole message, if there is one. Broken stays broken: the connection must end.
    Step next(Message& out);
    // Why the stream broke, for the standard error.
    const std::string& problem() const { return problem_; }

private:
    Step fail(std::string why);

    std::string buffer_;
    std::size_t start_ = 0;
    bool broken_ = false;
    std::string problem_;
};

// One end of the socket on GLib's default main context: what is sent is written as the socket
// takes it (never waiting for the other side), what arrives is cut into messages and handed on in
// order. The end of the stream (the other side closed, or broke the framing) is handed on after
// every message before it, once. Handlers may send, wait or close from inside.
class Channel {
public:
    using OnMessage = std::function<void(const Message&)>;
    using OnClosed = std::function<void(const std::string& why)>;

    // Takes the descriptor (a connected stream socket) and closes it when done.
    Channel(int fd, OnMessage onMessage, OnClosed onClosed);
    ~Channel();
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    void send(const Message& message);
    bool isOpen() const { return fd_ >= 0 && !ended_; }
    // Ends the connection now; no handler runs for it.
    void close();

    // For a bounded wait outside the main loop: writes what waits and reads what arrives within
    // the milliseconds, keeping the messages for later; false once the stream has ended.
    bool pump(int milliseconds);
    // The first kept message that matches, taken out of the queue.
    std::optional<Message> take(const std::function<bool(const Message&)>& matches);

private:
    void watch();
    void readSome();
    bool writeSome();
    void scheduleDeliver();
    void deliver();
    void end(const std::string& why);

    int fd_ = -1;
    OnMessage onMessage_;
    OnClosed onClosed_;
    Decoder decoder_;
    std::deque<Message> inbox_;
    std::string outbox_;
    std::size_t outStart_ = 0;
    bool ended_ = false;
    std::string endReason_;
    bool closedTold_ = false;
    bool delivering_ = false;
    unsigned inWatch_ = 0;
    unsigned outWatch_ = 0;
    unsigned idle_ = 0;
};

} // namespace kit::host::web
