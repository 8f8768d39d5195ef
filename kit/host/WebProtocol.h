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
inline constexpr std::int64_t kProtocolVersion = 8;
// The largest body either side accepts (a page's HTML text or a script's answer fits).
inline constexpr std::uint32_t kMaxMessageBytes = 64u << 20;
inline constexpr std::size_t kMaxFields = 16;
inline constexpr std::size_t kHeaderBytes = 8;
// What the messages read and not yet handed on may take (each counted with what it holds in
// memory, messageCost), and what the bytes written and not yet taken by the other side may: one
// message of the largest size and 16 MiB more. A channel whose queue is full reads no more until
// it has gone down to half; one whose other side leaves that much untaken ends.
inline constexpr std::size_t kMaxQueuedBytes = std::size_t{kMaxMessageBytes} + (std::size_t{16} << 20);
// The most messages handed on in one turn of the main loop: the rest go in later turns, below the
// window's drawing, so that a flood of them never holds the loop.
inline constexpr std::size_t kDeliveredPerTurn = 256;
// The most messages cut out of the bytes read in one turn: a flood of small ones is decoded a
// turn at a time as it is handed on, never megabytes of it at once.
inline constexpr std::size_t kDecodedPerTurn = kDeliveredPerTurn;

enum class Type : std::uint32_t {
    // The app to the engine's process.
    CreateView = 1, // view, the X window its page lies in (0: the app's top-level window)
    DestroyView,    // view
    LoadURL,        // view, url
    LoadHTML,       // view, html, base address
    Stop,           // view
    Reload,         // view
    GoBack,         // view, how many pages back (1 and more; the first page when there are fewer)
    GoForward,      // view
    Place,          // view, shown (0/1), x, y, width, height (pixels of the window it lies in), zoom
                    // (those pixels a CSS pixel takes)
    Evaluate,       // view, request, script
    Decide,         // view, decision, allowed (0/1)
    ClearData,      // request
    Commit,         // request, x, y (pixels of the display's root window), seconds, text: the text as
                    // an input method commits it, into the field of the page shown at the point once
                    // the page says that field has the focus (a click there focused it); answered by
                    // Committed once the field holds it, or the bound has passed
    Look,           // request, x, y (pixels of the display's root window), seconds, what (0: the page
                    // has scrolled to its end; 1: an element whose whole text is the text lies inside
                    // the page's window), text: answered by Seen once the page shown at the point
                    // has loaded, holds that and has drawn it, or the bound has passed
    ReadTitle,      // view, request: the shown document's title as it has it now, answered (cut) by
                    // Evaluated
    // The engine's process to the app.
    Hello = 100,  // protocol version
    State,        // view, can go back, can go forward, loading, current, committed, title, progress,
                  // how many of the view's commands (countsAsCommand) were carried out, how far the
                  // committed document has loaded (its ready state, as the engine's loads tell it),
                  // how many documents the page has committed
    ShouldStart,  // view, decision (0: told only), url, main document, main frame (0/1), navigation type
    DidStart,     // view
    DidFinish,    // view
    DidFail,      // view, code, message (code kPageEndedCode: the page's own web process ended)
    TitleChanged, // view
    Progress,     // view, progress
    Evaluated,    // view, request, result
    Cleared,      // request
    ViewFailed,   // view, why (the view's page cannot be shown: it is gone from the process)
    Drawn,        // view: what the page's last load showed is drawn in its window, on the display
    Committed,    // request, why the text was not taken ("" when it was; kNoPageThere when no page is
                  // shown at the point)
    Seen,         // request, why the page does not show what was looked for ("" when it does;
                  // kNoPageThere when no page is shown at the point)
};

// What a Look waits for.
enum class Sight : std::int64_t { ScrolledToEnd = 0, Text = 1 };

// DidFail's code when what ran the page went away (the engine's web process under it ended, killed
// or crashed): the page shows nothing any longer, and the app shows its failure.
inline constexpr std::int64_t kPageEndedCode = -1;

// Committed's and Seen's answer when no page is shown at the point (the text is then the app's own).
inline constexpr const char* kNoPageThere = "no page is shown there";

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

// What a read message takes in memory, as the queue counts it.
std::size_t messageCost(const Message& message);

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
    // True when next would not ask for more bytes: a whole frame (or a broken one) waits.
    bool ready() const;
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
// order, kDecodedPerTurn at most cut out and kDeliveredPerTurn at most handed on in a turn (the
// socket is read again once what was read is decoded). The queue of messages read is bounded
// (kMaxQueuedBytes): while it is full nothing more is read. The end of the stream (the other side
// closed, broke the framing or left too much of what was sent untaken) is handed on after every
// message before it, once. Handlers may send, wait or close from inside.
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
    // the milliseconds, keeping the messages for later (nothing is read while the queue is full);
    // false once the stream has ended.
    bool pump(int milliseconds);
    // The first kept message that matches, taken out of the queue.
    std::optional<Message> take(const std::function<bool(const Message&)>& matches);
    // Drops the kept messages that match.
    void drop(const std::function<bool(const Message&)>& matches);
    // From now on drops every message read that matches, before it is kept.
    void setFilter(std::function<bool(const Message&)> dropped);
    // Each kept message, in order, with its cost.
    void eachQueued(const std::function<void(const Message&, std::size_t cost)>& visit) const;
    bool full() const { return queuedBytes_ >= kMaxQueuedBytes; }

private:
    struct Queued {
        Message message;
        std::size_t cost = 0;
    };

    void watch();
    void resumeReading();
    void keep(Message message);
    void readSome();
    // After a read: what waits is handed on, and what is still to decode is decoded in later turns.
    void afterRead();
    bool writeSome();
    void scheduleDeliver(int priority);
    void deliver();
    void end(const std::string& why);

    int fd_ = -1;
    OnMessage onMessage_;
    OnClosed onClosed_;
    Decoder decoder_;
    std::deque<Queued> inbox_;
    std::size_t queuedBytes_ = 0;
    std::function<bool(const Message&)> filter_;
    std::string outbox_;
    std::size_t outStart_ = 0;
    bool ended_ = false;
    std::string endReason_;
    bool closedTold_ = false;
    bool delivering_ = false;
    unsigned inWatch_ = 0;
    unsigned outWatch_ = 0;
    unsigned idle_ = 0;
    // Decodes what was read and is still undecoded, in a later turn.
    unsigned decodeIdle_ = 0;
};

} // namespace kit::host::web
