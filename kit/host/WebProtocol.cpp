// The framing of the app's and the browser engine process's messages, and the socket's ends.

#include "kit/host/WebProtocol.h"

#include <glib-unix.h>
#include <glib.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace kit::host::web {

namespace {

using K = Kind;

// Appends the value low byte first whatever the machine's own order, so both ends agree on the
// bytes: 0x01020304 goes out as 04 03 02 01. getU32 must stay its exact inverse.
void putU32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

void putU64(std::string& out, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
}

std::uint32_t getU32(const char* at) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // The step through unsigned char keeps a byte of 0x80 or more from being sign-extended
        // where char is signed; without it, 0xff would set every higher bit of the value too.
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

std::uint64_t getU64(const char* at) {
    std::uint64_t value = 0;
    for (int i = 0; i < 8; ++i) {
        value |= static_cast<std::uint64_t>(static_cast<unsigned char>(at[i])) << (8 * i);
    }
    return value;
}

// The body's fields; false when they are cut off, of an unknown kind or too many.
bool parseFields(const char* at, std::size_t size, std::vector<Field>& fields, std::string& why) {
    // pos stays at or below size throughout, so the subtractions below cannot wrap. An integer or
    // number takes 9 bytes (its kind, then 8), a text 5 and its own: "hi" takes 7. The loop ends
    // with success only when the last field ends exactly at size; an empty body gives no fields
    // and is accepted.
    std::size_t pos = 0;
    while (pos < size) {
        if (fields.size() >= kMaxFields) {
            why = "more fields than a message carries";
            return false;
        }
        const auto kind = static_cast<unsigned char>(at[pos++]);
        if (kind == static_cast<unsigned char>(K::Integer) || kind == static_cast<unsigned char>(K::Number)) {
            if (size - pos < 8) {
                why = "a field cut off";
                return false;
            }
            const std::uint64_t bits = getU64(at + pos);
            pos += 8;
            if (kind == static_cast<unsigned char>(K::Integer)) {
                fields.emplace_back(static_cast<std::int64_t>(bits));
            } else {
                double number = 0;
                // The double travels as its bit pattern, copied rather than converted, so that it
                // arrives as it was sent, fractions and not-a-number values included; encode does
                // the reverse.
                std::memcpy(&number, &bits, sizeof number);
                fields.emplace_back(number);
            }
        } else if (kind == static_cast<unsigned char>(K::Text)) {
            if (size - pos < 4) {
                why = "a field cut off";
                return false;
            }
            const std::uint32_t length = getU32(at + pos);
            pos += 4;
            // The length comes from the other side, so it is held against what is left of the body
            // before any byte is copied.
            if (size - pos < length) {
                why = "a text longer than its message";
                return false;
            }
            fields.emplace_back(std::string(at + pos, length));
            pos += length;
        } else {
            why = "a field of an unknown kind";
            return false;
        }
    }
    return true;
}

} // namespace

// True only for the six types that begin, stop or redo a page's load or move it through its
// history. Any other value gives false by the default, so a new type of that sort has to be added
// here by hand.
bool countsAsCommand(Type type) {
    switch (type) {
    case Type::LoadURL:
    case Type::LoadHTML:
    case Type::Stop:
    case Type::Reload:
    case Type::GoBack:
    case Type::GoForward:
        return true;
    default:
        return false;
    }
}

// The fields each type must carry, in order; wellFormed compares a message with this list, so a
// field added to a message has to be added here as well. The switch has no default, which lets a
// compiler warn of an enumerator left out, and a value that is none of the listed ones, as can
// arrive off the socket, falls through to nullopt.
std::optional<std::vector<Kind>> shapeOf(Type type) {
    switch (type) {
    case Type::CreateView:
        return std::vector<Kind>{K::Integer, K::Integer};
    case Type::DestroyView:
    case Type::Stop:
    case Type::Reload:
    case Type::GoForward:
    case Type::DidStart:
    case Type::DidFinish:
    case Type::TitleChanged:
    case Type::Drawn:
        return std::vector<Kind>{K::Integer};
    case Type::GoBack:
    case Type::ReadTitle:
        return std::vector<Kind>{K::Integer, K::Integer};
    case Type::LoadURL:
        return std::vector<Kind>{K::Integer, K::Text};
    case Type::LoadHTML:
        return std::vector<Kind>{K::Integer, K::Text, K::Text};
    case Type::Place:
        return std::vector<Kind>{K::Integer, K::Integer, K::Integer, K::Integer,
                                 K::Integer, K::Integer, K::Number};
    case Type::Evaluate:
    case Type::Evaluated:
        return std::vector<Kind>{K::Integer, K::Integer, K::Text};
    case Type::Decide:
        return std::vector<Kind>{K::Integer, K::Integer, K::Integer};
    case Type::Commit:
        return std::vector<Kind>{K::Integer, K::Number, K::Number, K::Number, K::Text};
    case Type::Look:
        return std::vector<Kind>{K::Integer, K::Number, K::Number, K::Number, K::Integer, K::Text};
    case Type::Committed:
    case Type::Seen:
        return std::vector<Kind>{K::Integer, K::Text};
    case Type::ClearData:
    case Type::Cleared:
    case Type::Hello:
        return std::vector<Kind>{K::Integer};
    case Type::State:
        return std::vector<Kind>{K::Integer, K::Integer, K::Integer, K::Integer, K::Text,   K::Text,
                                 K::Text,    K::Number,  K::Integer, K::Text,    K::Integer};
    case Type::ShouldStart:
        return std::vector<Kind>{K::Integer, K::Integer, K::Text, K::Text, K::Integer, K::Integer};
    case Type::DidFail:
        return std::vector<Kind>{K::Integer, K::Integer, K::Text};
    case Type::ViewFailed:
    case Type::PageEnded:
        return std::vector<Kind>{K::Integer, K::Text};
    case Type::Progress:
        return std::vector<Kind>{K::Integer, K::Number};
    }
    return std::nullopt;
}

// What a message counts for against the queue's bound. One with an integer and texts of 10 and 20
// bytes costs sizeof(Message) + 3 * sizeof(Field) + 30, so that many tiny messages fill the queue
// as surely as a few long ones.
std::size_t messageCost(const Message& message) {
    // The message and its fields as the queue holds them, texts' bytes included.
    std::size_t cost = sizeof(Message) + message.fields.size() * sizeof(Field);
    for (const Field& field : message.fields) {
        if (const auto* text = std::get_if<std::string>(&field)) {
            cost += text->size();
        }
    }
    return cost;
}

// The decoder checks only that the fields can be read, not that they suit the type; that check is
// made here. A message that passes can have its fields taken by position with std::get without
// throwing.
bool wellFormed(const Message& message) {
    const auto shape = shapeOf(message.type);
    if (!shape || shape->size() != message.fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < shape->size(); ++i) {
        const Kind kind = (*shape)[i];
        const Field& field = message.fields[i];
        const bool same = (kind == K::Integer && std::holds_alternative<std::int64_t>(field)) ||
                          (kind == K::Number && std::holds_alternative<double>(field)) ||
                          (kind == K::Text && std::holds_alternative<std::string>(field));
        if (!same) {
            return false;
        }
    }
    return true;
}

// Gives the frame Decoder::next reads: the type and the body's length, four bytes each, then the
// fields. An empty string means the message is over a bound; it cannot be mistaken for a frame,
// since even a message without fields has its header. The shape is not checked here.
std::string encode(const Message& message) {
    std::string body;
    for (const Field& field : message.fields) {
        if (const auto* integer = std::get_if<std::int64_t>(&field)) {
            body += static_cast<char>(K::Integer);
            putU64(body, static_cast<std::uint64_t>(*integer));
        } else if (const auto* number = std::get_if<double>(&field)) {
            std::uint64_t bits = 0;
            std::memcpy(&bits, number, sizeof bits);
            body += static_cast<char>(K::Number);
            putU64(body, bits);
        } else {
            const auto& text = std::get<std::string>(field);
            // Checked before the copy, so an oversized text is not duplicated only to be refused;
            // the check after the loop covers the sum of all fields.
            if (text.size() > kMaxMessageBytes) {
                return {};
            }
            body += static_cast<char>(K::Text);
            putU32(body, static_cast<std::uint32_t>(text.size()));
            body += text;
        }
    }
    if (body.size() > kMaxMessageBytes || message.fields.size() > kMaxFields) {
        return {};
    }
    std::string frame;
    frame.reserve(kHeaderBytes + body.size());
    putU32(frame, static_cast<std::uint32_t>(message.type));
    putU32(frame, static_cast<std::uint32_t>(body.size()));
    return frame + body;
}

void Decoder::feed(std::string_view bytes) {
    if (broken_) {
        return;
    }
    // What was taken is dropped before the buffer grows, so it never holds more than a message
    // and what came after it.
    if (start_ > 0 && start_ >= buffer_.size() / 2) {
        buffer_.erase(0, start_);
        start_ = 0;
    }
    buffer_.append(bytes.data(), bytes.size());
}

// A break is final, since after a bad frame there is no telling where the next one starts. The
// buffer's memory is given back, feed ignores what follows, and next keeps answering Broken, while
// the reason stays in problem_.
Decoder::Step Decoder::fail(std::string why) {
    broken_ = true;
    problem_ = std::move(why);
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = 0;
    return Step::Broken;
}

// True when next would answer something other than NeedMore. A broken decoder and a length over
// the bound therefore count as ready: the caller then calls next and learns of the failure instead
// of waiting for bytes. With a header announcing 10 bytes and 9 of them here, it is false.
bool Decoder::ready() const {
    if (broken_) {
        return true;
    }
    const std::size_t available = buffer_.size() - start_;
    if (available < kHeaderBytes) {
        return false;
    }
    const std::uint32_t length = getU32(buffer_.data() + start_ + 4);
    return length > kMaxMessageBytes || available - kHeaderBytes >= length;
}

// Takes one whole message off the front of the buffer. out is written only when the answer is
// Message; on NeedMore nothing is consumed, so the same bytes are looked at again after the next
// feed.
Decoder::Step Decoder::next(Message& out) {
    if (broken_) {
        return Step::Broken;
    }
    const std::size_t available = buffer_.size() - start_;
    if (available < kHeaderBytes) {
        return Step::NeedMore;
    }
    const char* at = buffer_.data() + start_;
    const std::uint32_t length = getU32(at + 4);
    // A length over the bound is refused before anything of the body is kept.
    if (length > kMaxMessageBytes) {
        return fail("a message of " + std::to_string(length) + " bytes, over the bound");
    }
    if (available - kHeaderBytes < length) {
        return Step::NeedMore;
    }
    Message message;
    message.type = static_cast<Type>(getU32(at));
    std::string why;
    if (!parseFields(at + kHeaderBytes, length, message.fields, why)) {
        return fail(why);
    }
    // parseFields has accepted exactly length bytes, so this lands on the next frame's header.
    start_ += kHeaderBytes + length;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    }
    out = std::move(message);
    return Step::Message;
}

Channel::Channel(int fd, OnMessage onMessage, OnClosed onClosed)
    : fd_(fd), onMessage_(std::move(onMessage)), onClosed_(std::move(onClosed)) {
    // readSome and writeSome go on until the socket says it would block; on a blocking socket they
    // would hold up the main loop instead.
    g_unix_set_fd_nonblocking(fd_, TRUE, nullptr);
    watch();
}

Channel::~Channel() {
    close();
}

// Ends the channel without telling onClosed_: closedTold_ is set here, so a delivery already under
// way stops as well. The sources hold a bare pointer to the channel, so all four must be removed
// before it goes. What is still queued either way is discarded, and a second call finds nothing
// left to do.
void Channel::close() {
    for (unsigned* source : {&inWatch_, &outWatch_, &idle_, &decodeIdle_}) {
        if (*source) {
            g_source_remove(*source);
            *source = 0;
        }
    }
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    ended_ = true;
    closedTold_ = true;
    inbox_.clear();
    queuedBytes_ = 0;
    outbox_.clear();
    outStart_ = 0;
}

// Installs the socket's watch unless one is there already or the channel has ended. When whole
// messages still wait in the decoder it only schedules their decoding; the decoding turn calls
// back here through resumeReading once they are used up.
void Channel::watch() {
    if (inWatch_ || ended_ || fd_ < 0) {
        return;
    }
    // What was read and is not decoded yet goes first: the socket waits until it is.
    if (decoder_.ready()) {
        afterRead();
        return;
    }
    inWatch_ = g_unix_fd_add(
        fd_, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<Channel*>(data);
            self->readSome();
            // A full queue is read again once delivery has taken half of it; bytes read and not
            // decoded yet are decoded in later turns before the socket is read again.
            if (self->ended_ || self->full() || self->decoder_.ready()) {
                self->inWatch_ = 0;
                self->afterRead();
                return G_SOURCE_REMOVE;
            }
            self->afterRead();
            return G_SOURCE_CONTINUE;
        },
        this);
}

// Follows a read with what is still owed: delivery of what was queued, and another decoding turn
// if whole messages are left in the decoder. With the queue full no decoding turn is set;
// delivery, take or drop then starts the reading again through resumeReading.
void Channel::afterRead() {
    scheduleDeliver(G_PRIORITY_DEFAULT);
    if (decodeIdle_ || ended_ || full() || !decoder_.ready()) {
        return;
    }
    // Below the window's drawing, as the rest of a flood's delivery is.
    decodeIdle_ = g_idle_add_full(
        G_PRIORITY_DEFAULT_IDLE,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<Channel*>(data);
            // Cleared first, because afterRead sets another turn only when none is pending.
            self->decodeIdle_ = 0;
            self->readSome();
            self->afterRead();
            if (!self->decoder_.ready()) {
                self->resumeReading();
            }
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

// A message the filter claims is gone before it costs anything. The cost is stored beside the
// others so that exactly the same amount is subtracted later, even after the message's texts have
// been moved out.
void Channel::keep(Message message) {
    if (filter_ && filter_(message)) {
        return;
    }
    const std::size_t cost = messageCost(message);
    queuedBytes_ += cost;
    inbox_.push_back(Queued{std::move(message), cost});
}

void Channel::readSome() {
    if (ended_ || fd_ < 0) {
        return;
    }
    char buffer[64 * 1024];
    // A bounded number of messages decoded per turn, so that a flood cannot keep the loop from
    // drawing; the socket is read only once what was read before is decoded, none while the queue
    // is full.
    std::size_t decoded = 0;
    // Bounds one call even when the other side writes as fast as this reads: 64 rounds of at most
    // 64 KiB make 4 MiB. Each round decodes what is there before it reads more.
    for (int round = 0; round < 64 && !full(); ++round) {
        Message message;
        // Set afresh each round, since the loop below may not call next at all once the turn's
        // share is decoded or the queue is full; then this is no break.
        Decoder::Step status = Decoder::Step::NeedMore;
        while (decoded < kDecodedPerTurn && !full() &&
               (status = decoder_.next(message)) == Decoder::Step::Message) {
            keep(std::move(message));
            ++decoded;
        }
        if (status == Decoder::Step::Broken) {
            end(decoder_.problem());
            return;
        }
        // Whole messages are left over because the turn's share or the queue's bound was reached.
        // They wait in the decoder, and a later turn goes on from there.
        if (decoder_.ready()) {
            return;
        }
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            decoder_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return;
        }
        end(n == 0 ? "the other side closed the connection" : std::strerror(errno));
        return;
    }
}

// Marks the end but leaves the queue alone, so that messages which came before it are still
// delivered, and onClosed_ hears of it after them. The first reason stands. It schedules nothing
// itself: whoever calls it must see that scheduleDeliver follows, or nobody is told.
void Channel::end(const std::string& why) {
    if (ended_) {
        return;
    }
    ended_ = true;
    endReason_ = why;
    if (outWatch_) {
        g_source_remove(outWatch_);
        outWatch_ = 0;
    }
    outbox_.clear();
    outStart_ = 0;
}

// True means there is nothing left to wait for, because all was sent or the channel ended; false
// means the socket is full and the rest must wait until it can be written.
bool Channel::writeSome() {
    while (!ended_ && outStart_ < outbox_.size()) {
        // MSG_NOSIGNAL turns a write to a side that has gone into an error handled below;
        // otherwise SIGPIPE would by default end this whole process.
        const ssize_t n = ::send(fd_, outbox_.data() + outStart_, outbox_.size() - outStart_, MSG_NOSIGNAL);
        if (n > 0) {
            outStart_ += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        end(std::strerror(errno));
        scheduleDeliver(G_PRIORITY_DEFAULT);
        return true;
    }
    outbox_.clear();
    outStart_ = 0;
    return true;
}

// Sends as much as the socket takes now and leaves the rest to a watch, so it does not block. A
// message encode refuses is dropped and the channel goes on. When the unsent bytes would pass the
// bound the channel ends, and onClosed_ hears it from a later turn, not from within this call.
void Channel::send(const Message& message) {
    if (ended_ || fd_ < 0) {
        return;
    }
    const std::string frame = encode(message);
    if (frame.empty()) {
        return;
    }
    if (outbox_.size() - outStart_ + frame.size() > kMaxQueuedBytes) {
        end("the other side takes nothing of what is sent");
        scheduleDeliver(G_PRIORITY_DEFAULT);
        return;
    }
    if (outStart_ > 0 && outStart_ >= outbox_.size() / 2) {
        outbox_.erase(0, outStart_);
        outStart_ = 0;
    }
    outbox_ += frame;
    // One watch is enough for whatever is in outbox_, so a second is not added while one is
    // pending.
    if (writeSome() || outWatch_) {
        return;
    }
    outWatch_ = g_unix_fd_add(
        fd_, static_cast<GIOCondition>(G_IO_OUT | G_IO_HUP | G_IO_ERR),
        [](gint, GIOCondition, gpointer data) -> gboolean {
            auto* self = static_cast<Channel*>(data);
            if (self->writeSome()) {
                self->outWatch_ = 0;
                return G_SOURCE_REMOVE;
            }
            return G_SOURCE_CONTINUE;
        },
        this);
}

// One step of a caller's own wait, without running the main loop: reads and writes for at most the
// given time but calls no handler. The caller looks for its answer with take; the rest is
// delivered afterwards. False once the channel has ended, though messages may still be queued
// then.
bool Channel::pump(int milliseconds) {
    if (ended_ || fd_ < 0) {
        return false;
    }
    const bool reading = !full();
    const bool writing = outStart_ < outbox_.size();
    // A full queue with nothing to send returns at once, without waiting out the time; room comes
    // only from take, drop or delivery.
    if (!reading && !writing) {
        return true;
    }
    // Bytes read before and not decoded yet are decoded first, without waiting for more.
    if (reading && decoder_.ready()) {
        if (writing) {
            writeSome();
        }
        readSome();
        scheduleDeliver(G_PRIORITY_DEFAULT);
        return !ended_;
    }
    // A full queue is not polled for input, or poll would return at once each time for bytes that
    // may not be read yet. POLLHUP and POLLERR are reported without being asked for.
    pollfd poller{fd_, static_cast<short>((reading ? POLLIN : 0) | (writing ? POLLOUT : 0)), 0};
    const int ready = ::poll(&poller, 1, milliseconds);
    if (ready > 0) {
        if (poller.revents & POLLOUT) {
            writeSome();
        }
        if (reading && (poller.revents & (POLLIN | POLLHUP | POLLERR))) {
            readSome();
        }
    }
    // What was read here is handed on once the wait is over, in order.
    if (!inbox_.empty() || ended_) {
        scheduleDeliver(G_PRIORITY_DEFAULT);
    }
    return !ended_;
}

// Picks the oldest match out of the queue ahead of its turn, leaving the others in order, and
// passes on nothing to onMessage_ for it. Its cost is given back, which may start the reading
// again.
std::optional<Message> Channel::take(const std::function<bool(const Message&)>& matches) {
    for (auto it = inbox_.begin(); it != inbox_.end(); ++it) {
        if (matches(it->message)) {
            Message message = std::move(it->message);
            queuedBytes_ -= it->cost;
            inbox_.erase(it);
            resumeReading();
            return message;
        }
    }
    return std::nullopt;
}

// Applies only to messages decoded from now on; those already queued are untouched and need drop.
void Channel::setFilter(std::function<bool(const Message&)> dropped) {
    filter_ = std::move(dropped);
}

void Channel::drop(const std::function<bool(const Message&)>& matches) {
    // The predicate also keeps the count, which is sound because erase_if applies it exactly once
    // to each element.
    std::erase_if(inbox_, [&](const Queued& queued) {
        if (!matches(queued.message)) {
            return false;
        }
        queuedBytes_ -= queued.cost;
        return true;
    });
    resumeReading();
}

void Channel::resumeReading() {
    // Starting again at half, not just below the bound, keeps reading from being switched on and
    // off with every message: with a bound of 100, reading stopped when full resumes at 50 or
    // less.
    if (queuedBytes_ <= kMaxQueuedBytes / 2) {
        watch();
    }
}

// The visitor must not take, drop or deliver messages, as the loop walks the live queue.
void Channel::eachQueued(const std::function<void(const Message&, std::size_t cost)>& visit) const {
    for (const Queued& queued : inbox_) {
        visit(queued.message, queued.cost);
    }
}

void Channel::scheduleDeliver(int priority) {
    // One delivery is pending at a time, and it keeps the priority it was first given. An ended
    // channel with an empty queue still gets its turn, since that is where onClosed_ is told.
    if (idle_ || closedTold_ || (inbox_.empty() && !ended_)) {
        return;
    }
    idle_ = g_idle_add_full(
        priority,
        [](gpointer data) -> gboolean {
            auto* self = static_cast<Channel*>(data);
            self->idle_ = 0;
            self->deliver();
            return G_SOURCE_REMOVE;
        },
        this, nullptr);
}

void Channel::deliver() {
    // A handler that waits (and so reads) runs inside this loop: what it read stays in order.
    if (delivering_) {
        return;
    }
    delivering_ = true;
    std::size_t handed = 0;
    // The handler may call close, which empties the queue and sets closedTold_, so both are looked
    // at again before each message.
    while (!inbox_.empty() && !closedTold_ && handed < kDeliveredPerTurn) {
        // Moved out and removed before the handler runs, because the handler may itself change the
        // queue through take or drop.
        Message message = std::move(inbox_.front().message);
        queuedBytes_ -= inbox_.front().cost;
        inbox_.pop_front();
        ++handed;
        onMessage_(message);
    }
    delivering_ = false;
    if (closedTold_) {
        return;
    }
    if (!inbox_.empty()) {
        // The rest in later turns, after the window has drawn and taken its input.
        scheduleDeliver(G_PRIORITY_DEFAULT_IDLE);
    }
    resumeReading();
    // With messages still queued after the end, the turn scheduled above comes back here, and the
    // end is told only after the last of them.
    if (ended_ && inbox_.empty()) {
        closedTold_ = true;
        // The handler may free the channel: nothing of it is used after.
        OnClosed told = onClosed_;
        told(endReason_);
    }
}

} // namespace kit::host::web
