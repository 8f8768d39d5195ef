// The framing the app and the browser engine's process speak: each side reads the other's bytes
// as outside input.

#include "kit/host/WebProtocol.h"

#include "kit/testing/Fixture.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

using kit::host::web::Channel;
using kit::host::web::Decoder;
using kit::host::web::encode;
using kit::host::web::Field;
using kit::host::web::kMaxMessageBytes;
using kit::host::web::Message;
using kit::host::web::Type;
using kit::host::web::wellFormed;

// Lays the value out least significant byte first: 100 becomes the bytes 0x64, 0, 0, 0. The tests
// build headers by hand with it, since encode gives no bytes for a message over the bound.
std::string u32(std::uint32_t value) {
    std::string out;
    for (int i = 0; i < 4; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xff);
    }
    return out;
}

// The type, then the body's length, then the body, the first two as four bytes each. The length
// counts the body alone: a five-byte body makes a frame of 13 bytes and announces 5.
std::string frame(Type type, const std::string& body) {
    return u32(static_cast<std::uint32_t>(type)) + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// Every message the bytes hold, and how the stream stood after them.
struct Read {
    std::vector<Message> messages;
    // What the decoder said when it gave no further message: NeedMore while the stream is whole,
    // Broken once it is not.
    Decoder::Step last = Decoder::Step::NeedMore;
};

// Takes the decoder by reference: bytes of an unfinished frame stay in it, so a later feed and a
// second call go on where this one stopped.
Read readAll(Decoder& decoder) {
    Read read;
    Message message;
    // The step is stored before it is compared, so the one that ends the loop is kept for the
    // caller.
    while ((read.last = decoder.next(message)) == Decoder::Step::Message) {
        read.messages.push_back(message);
    }
    return read;
}

Message state() {
    // Eleven fields mixing integers, texts and a fraction. The text with a NUL inside needs its
    // length spelled out, or it would end there: two characters of three bytes, the NUL, and two
    // more characters make 6 + 1 + 6 = 13.
    return Message{Type::State,
                   {std::int64_t{3}, std::int64_t{1}, std::int64_t{0}, std::int64_t{1},
                    std::string("http://127.0.0.1/a?\x01\xff"), std::string("file:///a b"),
                    std::string("通知\0内容", 13), 0.25, std::int64_t{7}, std::string("interactive"),
                    std::int64_t{2}}};
}

TEST(WebProtocol, MessagesComeBackAsTheyWereSentWhateverTheirTextsHold) {
    const std::vector<Message> messages = {
        state(),
        Message{Type::LoadHTML, {std::int64_t{1}, std::string(1 << 20, 'x'), std::string()}},
        Message{Type::Evaluated,
                {std::int64_t{-1}, std::numeric_limits<std::int64_t>::max(), std::string("\0", 1)}},
        Message{Type::Progress, {std::int64_t{2}, -0.0}},
        Message{Type::Hello, {std::int64_t{1}}},
    };
    Decoder decoder;
    // All the frames are fed before any is read, so the decoder has to find each boundary from the
    // lengths alone.
    for (const auto& message : messages) {
        decoder.feed(encode(message));
    }
    const Read read = readAll(decoder);
    EXPECT_EQ(read.last, Decoder::Step::NeedMore);
    // Stops the test on a wrong count, as the loop below indexes both lists by the same number.
    ASSERT_EQ(read.messages.size(), messages.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
        EXPECT_EQ(read.messages[i].type, messages[i].type) << i;
        EXPECT_EQ(read.messages[i].fields, messages[i].fields) << i;
        EXPECT_TRUE(wellFormed(read.messages[i])) << i;
    }
    EXPECT_EQ(read.messages[0].text(6).size(), 13u) << "the NUL byte inside the text is kept";
}

// A frame cut at any byte waits for the rest; the rest, however it is split, gives the message.
TEST(WebProtocol, AFrameCutOffAnywhereWaitsForTheRest) {
    const std::string bytes = encode(state()) + encode(Message{Type::DidStart, {std::int64_t{3}}});
    // Starts at 0, an empty first feed, and stays below the size, so the first part lacks at least
    // one byte of the second frame. That is why at most one message can come before the rest.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        SCOPED_TRACE(cut);
        Decoder decoder;
        decoder.feed(bytes.substr(0, cut));
        const Read before = readAll(decoder);
        EXPECT_EQ(before.last, Decoder::Step::NeedMore);
        EXPECT_LE(before.messages.size(), 1u);
        decoder.feed(bytes.substr(cut));
        const Read after = readAll(decoder);
        EXPECT_EQ(after.last, Decoder::Step::NeedMore);
        // Whichever side of the cut a message falls on, the two reads together give both, none
        // lost and none given twice.
        EXPECT_EQ(before.messages.size() + after.messages.size(), 2u);
    }
    // One byte at a time.
    Decoder decoder;
    std::size_t got = 0;
    for (char c : bytes) {
        decoder.feed(std::string(1, c));
        got += readAll(decoder).messages.size();
    }
    EXPECT_EQ(got, 2u);
}

TEST(WebProtocol, ABrokenStreamEndsTheConnection) {
    // The byte that opens a field tells its kind. Eight bytes follow for an integer; a four-byte
    // length and then the characters follow for a text.
    const std::string integer(1, '\x01');
    const std::string text(1, '\x03');
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The first case is a bare header with no body: it has to be refused on its length, not waited
    // for. In the later ones the frame is complete but its fields do not fit it: the text that
    // claims 100 characters has 5 left.
    const std::vector<Case> cases = {
        {"a length over the bound", u32(1) + u32(kMaxMessageBytes + 1)},
        {"the largest length", u32(1) + u32(0xffffffffu) + std::string(64, 'a')},
        {"a field of an unknown kind", frame(Type::DidStart, std::string(1, '\x09') + std::string(8, '\0'))},
        {"a field of kind zero", frame(Type::DidStart, std::string(9, '\0'))},
        {"an integer cut off inside its frame", frame(Type::DidStart, integer + std::string(4, '\0'))},
        {"a text longer than its frame", frame(Type::LoadURL, text + u32(100) + "short")},
        {"a text of the largest length", frame(Type::LoadURL, text + u32(0xffffffffu))},
        {"a text's length cut off", frame(Type::LoadURL, text + std::string(2, '\0'))},
        {"more fields than any message", frame(Type::State,
                                               [&] {
                                                   std::string body;
                                                   // Each of the 17 integers is whole, 9 bytes apiece
                                                   // and 153 in all, so only their number can break the
                                                   // frame.
                                                   for (int i = 0; i < 17; ++i) {
                                                       body += integer + std::string(8, '\0');
                                                   }
                                                   return body;
                                               }())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        decoder.feed(c.bytes);
        // Broken, not NeedMore: more bytes could not mend these frames, and a reader told to wait
        // would wait for good.
        EXPECT_EQ(readAll(decoder).last, Decoder::Step::Broken);
        EXPECT_FALSE(decoder.problem().empty());
        // Nothing after it is read.
        decoder.feed(encode(Message{Type::DidStart, {std::int64_t{1}}}));
        const Read after = readAll(decoder);
        EXPECT_EQ(after.last, Decoder::Step::Broken);
        EXPECT_TRUE(after.messages.empty());
    }
}

// A frame whose fields its type does not carry is read (the stream stays whole) and dropped by
// the reader: wellFormed tells.
TEST(WebProtocol, FieldsOfTheWrongKindOrNumberOrAnUnknownTypeAreNotWellFormed) {
    struct Case {
        const char* name;
        Message message;
        bool wellFormed;
    };
    const std::vector<Case> cases = {
        {"a finished load", Message{Type::DidFinish, {std::int64_t{1}}}, true},
        {"a view given as a text", Message{Type::DidFinish, {std::string("1")}}, false},
        {"a view given as a number", Message{Type::DidFinish, {1.0}}, false},
        {"no view", Message{Type::DidFinish, {}}, false},
        {"a field too many", Message{Type::DidFinish, {std::int64_t{1}, std::int64_t{2}}}, false},
        {"a progress given as an integer", Message{Type::Progress, {std::int64_t{1}, std::int64_t{1}}},
         false},
        {"an address given as an integer", Message{Type::LoadURL, {std::int64_t{1}, std::int64_t{2}}}, false},
        {"a title asked for", Message{Type::ReadTitle, {std::int64_t{1}, std::int64_t{2}}}, true},
        {"a title asked for with a script",
         Message{Type::ReadTitle, {std::int64_t{1}, std::int64_t{2}, std::string("document.title")}}, false},
        {"a state without its count",
         Message{Type::State,
                 {std::int64_t{3}, std::int64_t{1}, std::int64_t{0}, std::int64_t{1}, std::string(),
                  std::string(), std::string(), 0.5}},
         false},
        {"an unknown type", Message{static_cast<Type>(77), {std::int64_t{1}}}, false},
        {"type zero", Message{static_cast<Type>(0), {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Decoder decoder;
        // A good message follows each odd one, to show that the decoder still finds the next
        // frame's start after fields that do not suit their type.
        decoder.feed(encode(c.message) + encode(Message{Type::DidStart, {std::int64_t{1}}}));
        const Read read = readAll(decoder);
        ASSERT_EQ(read.messages.size(), 2u);
        EXPECT_EQ(wellFormed(read.messages[0]), c.wellFormed);
        EXPECT_TRUE(wellFormed(read.messages[1]));
    }
}

TEST(WebProtocol, AMessageOverTheBoundIsNotSent) {
    // The text alone is as long as the bound, so the other fields and the text's own kind and
    // length take the body past it.
    const Message huge{Type::LoadHTML, {std::int64_t{1}, std::string(kMaxMessageBytes, 'x'), std::string()}};
    EXPECT_TRUE(encode(huge).empty());
}

// A flood of tiny messages is cut out of the bytes read a bounded number a turn, as it is handed
// on: no turn of the main loop decodes more than kDecodedPerTurn of them, and every one arrives,
// in order.
TEST(WebProtocol, AFloodOfTinyMessagesIsDecodedABoundedNumberATurn) {
    int ends[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
    std::vector<std::int64_t> heard;
    bool closed = false;
    // Both callbacks write plain locals without a lock; the writing thread below touches only the
    // flood and its own end of the socket.
    Channel channel(
        ends[0], [&](const Message& message) { heard.push_back(message.integer(0)); },
        [&](const std::string&) { closed = true; });
    constexpr int kMessages = 50000;
    std::string flood;
    for (int i = 0; i < kMessages; ++i) {
        flood += encode(Message{Type::TitleChanged, {std::int64_t{i}}});
    }
    // Written from a second thread because the socket's buffer may fill long before the flood is
    // through: a blocking write on this thread would then keep the main loop from reading.
    std::thread far([&] {
        std::size_t at = 0;
        while (at < flood.size()) {
            // A write may take only part of what is offered, so the next one starts after the
            // bytes that were taken.
            const ssize_t n = ::write(ends[1], flood.data() + at, flood.size() - at);
            if (n <= 0) {
                break;
            }
            at += static_cast<std::size_t>(n);
        }
    });
    // Messages handed on plus those still queued. Moving one from the queue to the callback leaves
    // the sum as it was, so its growth over a turn is what that turn decoded.
    auto decoded = [&] {
        std::size_t queued = 0;
        channel.eachQueued([&](const Message&, std::size_t) { ++queued; });
        return heard.size() + queued;
    };
    bool late = false;
    // Besides setting the flag, the timer wakes the loop below, whose blocking iteration could
    // otherwise sleep for ever if nothing arrived.
    const guint guard = g_timeout_add(
        static_cast<guint>(60000 * kit::testing::kHangGuardStretch),
        [](gpointer data) {
            *static_cast<bool*>(data) = true;
            // The source goes once it has fired, which is why it is removed by hand further down
            // only when it has not.
            return G_SOURCE_REMOVE;
        },
        &late);
    std::size_t largestTurn = 0;
    while (heard.size() < static_cast<std::size_t>(kMessages) && !late && !closed) {
        const std::size_t before = decoded();
        // One turn, waiting until there is something to do. The sums on either side of it give the
        // turn's share, and the largest is kept.
        g_main_context_iteration(nullptr, TRUE);
        largestTurn = std::max(largestTurn, decoded() - before);
    }
    if (!late) {
        g_source_remove(guard);
    }
    // Joined before the far end is closed, since the thread writes to that descriptor until it
    // finishes.
    far.join();
    ::close(ends[1]);
    ASSERT_EQ(heard.size(), static_cast<std::size_t>(kMessages));
    for (int i = 0; i < kMessages; ++i) {
        // The messages were numbered from 0 as they were made, so each value has to equal its
        // place: this catches a loss, a repeat or a swap.
        ASSERT_EQ(heard[static_cast<std::size_t>(i)], i);
    }
    // Shows that the count above saw decoding happen at all; a largest turn of 0 would meet the
    // upper bound without proving anything.
    EXPECT_GT(largestTurn, 0u);
    EXPECT_LE(largestTurn, kit::host::web::kDecodedPerTurn);
}

} // namespace
