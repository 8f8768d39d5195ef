// The push channel against the stand-in, on the manual clock: a sign-in starts it and hands over
// what waits; one ask is always out and held until news or the quiet time, then asked again at
// once; a failed ask is tried again after a back-off that doubles; a sign-out cancels the ask, and
// what arrives meanwhile comes with the next sign-in, once.

#include "app/AppDelegate.h"
#include "app/AppSetup.h"
#include "app/ShellHooks.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/net/ResponseSerializer.h"
#include "kit/net/Session.h"
#include "kit/services/PushService.h"
#include "messages/MessageScreens.h"
#include "messages/MessageService.h"
#include "messages/PushChannel.h"
#include "net/LoginSession.h"
#include "net/NetworkObject.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Message.h"
#include "store/ObjectStore.h"
#include "support/SignIn.h"
#include "support/StandIn.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace pellak {
namespace {

class PushChannelTest : public kit::testing::StandInTest {
protected:
    // The seed's messages for the student, and the newest of their ids: the channel's cursor once
    // she has them all.
    static constexpr std::size_t kSeeded = 13;
    static constexpr int kSeedNewest = 21;

    void SetUp() override {
        StandInTest::SetUp();
        ObjectStore::reset();
        NetworkObject::reset();
        delegate = setUpApplication();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        token = kit::NotificationCenter::defaultCenter().addObserver(
            kit::PushServiceDidReceiveMessageNotification, nullptr, [this](const kit::Notification& note) {
                delivered.push_back(note.userInfo["extras"]["msgContent"].stringValue());
            });
        // The channel as the app's assembly installs it.
        registerMessageScreens();
    }
    void TearDown() override {
        PushChannel::uninstall();
        if (turns) {
            kit::RunLoop::main().removeEndOfTurnObserver(turns);
        }
        rude.stop();
        kit::NotificationCenter::defaultCenter().removeObserver(token);
        resetShellHooks();
        sender.reset();
        delegate.reset();
        ObjectStore::reset();
        StandInTest::TearDown();
    }

    void login(const testing::SeededPerson& who) {
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*sender, who));
        ASSERT_FALSE(MessageService::owner().empty());
    }
    // Signed in as the student, with what waited for her handed over and the next ask held.
    void signedInAndCaughtUp() {
        ASSERT_NO_FATAL_FAILURE(login(testing::kStudent));
        // The seed's messages for her, in the first answer.
        ASSERT_TRUE(kit::testing::runUntil([&] { return delivered.size() == kSeeded; }, 20))
            << delivered.size();
        ASSERT_TRUE(heldNow(1));
    }
    bool heldNow(std::size_t asks) {
        return kit::testing::runUntil(
            [&] { return standIn.heldPushAsks() == asks && PushChannel::isAsking(); }, 20);
    }
    std::size_t asksAnswered() const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            n += request.route == PortAPI::kPushChannelPath ? 1 : 0;
        }
        return n;
    }
    std::size_t deliveredTimes(const std::string& content) const {
        return static_cast<std::size_t>(std::count(delivered.begin(), delivered.end(), content));
    }

    // From the next ask on, the push route is a server that answers every ask at once with what
    // `answer` makes of the cursor it names; the stand-in's held ask ends with its quiet time.
    void rudeServerAnswers(std::function<std::string(int after)> answer) {
        rude.setFallback([this, answer](const kit::testing::ServerRequest& request) {
            const std::string after = request.param("after");
            {
                std::lock_guard lock(rudeMutex);
                rudeAfters.push_back(after);
            }
            return kit::testing::ServerReply::json(answer(after.empty() ? 0 : std::stoi(after)));
        });
        ASSERT_TRUE(rude.start());
        kit::Settings::override(PortAPI::kRestServerSetting, kit::Value(rude.url("/pellak/")));
        kit::testing::advance(PushChannel::kHold);
        ASSERT_TRUE(kit::testing::runUntil([&] { return rudeAsks() > 0; }, 20));
    }
    std::size_t rudeAsks() {
        std::lock_guard lock(rudeMutex);
        return rudeAfters.size();
    }
    // An answer with the chat messages numbered first to last (none when first > last).
    static std::string pushesOf(int first, int last, int next) {
        std::string body = R"({"result":1,"pushes":[)";
        for (int id = first; id <= last; ++id) {
            body += (id == first ? "" : ",");
            body += R"({"extras":{"msgType":1,"fromUserId":"2","msgContent":"第)" + std::to_string(id) +
                    R"(条","messageId":")" + std::to_string(id) + R"("}})";
        }
        return body + R"(],"next":")" + std::to_string(next) + "\"}";
    }
    // An answer of nearly `length` bytes: pushes numbered from `first`, each with a long message.
    static std::string hugeAnswer(int next, int first, std::size_t length = PushChannel::kMostAnswerBytes) {
        std::string body;
        // Written in place: at this size every copy of the text costs the run seconds.
        body.reserve(length);
        body += R"({"result":1,"next":")" + std::to_string(next) + R"(","pushes":[)";
        const std::string filler(32 * 1024, 'x');
        for (int id = first; body.size() < length - 64 * 1024; ++id) {
            const std::string number = std::to_string(id);
            body += (id == first ? "" : ",");
            body += R"({"extras":{"msgType":1,"msgContent":")";
            body += filler;
            body += number;
            body += R"(","messageId":")";
            body += number;
            body += R"("}})";
        }
        body += "]}";
        return body;
    }
    // Against a server answering at once with `answer`: after `asksAtOnce` asks the next waits as
    // after a failure, doubling.
    void expectBackOff(std::function<std::string(int after)> answer, std::size_t asksAtOnce) {
        ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
        countPerTurn();
        ASSERT_NO_FATAL_FAILURE(rudeServerAnswers(std::move(answer)));
        ASSERT_TRUE(kit::testing::runUntil([] { return PushChannel::failures() == 1; }, 20));
        EXPECT_EQ(rudeAsks(), asksAtOnce);
        double wait = PushChannel::kFirstBackOff;
        for (int failure = 1; failure <= 3; ++failure) {
            SCOPED_TRACE(failure);
            kit::testing::advance(wait - 0.1);
            EXPECT_EQ(rudeAsks(), asksAtOnce + static_cast<std::size_t>(failure) - 1)
                << "asked again before the back-off was over";
            kit::testing::advance(0.1);
            ASSERT_TRUE(kit::testing::runUntil([&] { return PushChannel::failures() == failure + 1; }, 20));
            wait *= 2;
        }
        EXPECT_LE(mostInATurn, PushChannel::kMostPerAnswer);
    }
    // The most messages delivered within one turn of the main loop, from now on.
    void countPerTurn() {
        seen = delivered.size();
        turns = kit::RunLoop::main().addEndOfTurnObserver([this] {
            mostInATurn = std::max(mostInATurn, delivered.size() - seen);
            seen = delivered.size();
        });
    }

    std::shared_ptr<AppDelegate> delegate;
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    kit::testing::TestServer rude;
    std::mutex rudeMutex;
    std::vector<std::string> rudeAfters;
    kit::RunLoop::ObserverId turns = 0;
    std::size_t seen = 0;
    std::size_t mostInATurn = 0;
    kit::ObserverToken token;
    std::vector<std::string> delivered;
};

TEST_F(PushChannelTest, OneAskIsHeldUntilNewsOrTheQuietTimeAndAskedAgainAtOnce) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    const std::string cursor = kit::UserDefaults::standard().stringForKey("pushChannelCursor.1").value_or("");
    EXPECT_EQ(cursor, std::to_string(kSeedNewest));
    // The held ask is no work under way, and shows no network activity.
    EXPECT_EQ(kit::net::Session::shared().workingTransferCount(), 0u);

    // News: answered at once, delivered, and the next ask held again.
    standIn.sendMessage(2, 1, "下课后来一趟办公室");
    ASSERT_TRUE(kit::testing::runUntil([&] { return deliveredTimes("下课后来一趟办公室") == 1; }, 20));
    ASSERT_TRUE(heldNow(1));
    const std::string moved = kit::UserDefaults::standard().stringForKey("pushChannelCursor.1").value_or("");
    EXPECT_GT(std::stoi(moved), std::stoi(cursor));

    // Quiet: the server answers empty after the hold, the channel asks again at once; nothing is
    // delivered twice and the cursor stays.
    const auto answered = asksAnswered();
    kit::testing::advance(PushChannel::kHold);
    ASSERT_TRUE(kit::testing::runUntil([&] { return asksAnswered() == answered + 1; }, 20));
    ASSERT_TRUE(heldNow(1));
    kit::testing::advance(PushChannel::kHold);
    ASSERT_TRUE(kit::testing::runUntil([&] { return asksAnswered() == answered + 2; }, 20));
    ASSERT_TRUE(heldNow(1));
    EXPECT_EQ(deliveredTimes("下课后来一趟办公室"), 1u);
    EXPECT_EQ(delivered.size(), kSeeded + 1);
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("pushChannelCursor.1").value_or(""), moved);
}

TEST_F(PushChannelTest, AFailedAskIsTriedAgainAfterABackOffThatDoublesUntilAnAnswer) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    // The servers go: the held ask ends, and asks fail from then on.
    standIn.stop();
    ASSERT_TRUE(
        kit::testing::runUntil([] { return PushChannel::failures() == 1 && !PushChannel::isAsking(); }, 20));
    double wait = PushChannel::kFirstBackOff;
    for (int failure = 1; failure <= 3; ++failure) {
        SCOPED_TRACE(failure);
        kit::testing::advance(wait - 0.1);
        EXPECT_FALSE(PushChannel::isAsking()) << "asked again before the back-off was over";
        kit::testing::advance(0.1);
        ASSERT_TRUE(kit::testing::runUntil([&] { return PushChannel::failures() == failure + 1; }, 20));
        wait *= 2;
    }
    // The servers come back (with what they held): the next try is held, and news resets the
    // back-off.
    restartStandIn(true);
    kit::testing::advance(wait);
    ASSERT_TRUE(heldNow(1));
    standIn.sendMessage(3, 1, "志愿者培训改到周日");
    ASSERT_TRUE(kit::testing::runUntil([&] { return deliveredTimes("志愿者培训改到周日") == 1; }, 20));
    EXPECT_EQ(PushChannel::failures(), 0);
}

TEST_F(PushChannelTest, ASignOutCancelsTheAskAndWhatCameMeanwhileArrivesWithTheNextSignIn) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    LoginSession::extiLogin();
    kit::testing::runUntilIdle();
    EXPECT_FALSE(PushChannel::isAsking());
    ASSERT_TRUE(
        kit::testing::runUntil([] { return kit::net::Session::shared().activeTransferCount() == 0; }, 20))
        << "the held ask is still out";

    // Nothing reaches the device while nobody is signed in, whatever the time.
    standIn.sendMessage(2, 1, "周末愉快");
    kit::testing::advance(PushChannel::kHold * 2);
    EXPECT_EQ(deliveredTimes("周末愉快"), 0u);

    // Signed in again, the channel goes on from its cursor: the message comes, once.
    ASSERT_NO_FATAL_FAILURE(login(testing::kStudent));
    ASSERT_TRUE(kit::testing::runUntil([&] { return deliveredTimes("周末愉快") == 1; }, 20));
    ASSERT_TRUE(heldNow(1));
    EXPECT_EQ(delivered.size(), kSeeded + 1);
}

TEST_F(PushChannelTest, OneAnswerHandsOnABoundedNumberAndTheRestComeWithTheNextAskInOrder) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    // A server that hands over everything after the cursor, however much that is.
    constexpr int kLast = kSeedNewest + 2 * static_cast<int>(PushChannel::kMostPerAnswer) + 30;
    countPerTurn();
    ASSERT_NO_FATAL_FAILURE(rudeServerAnswers([](int after) { return pushesOf(after + 1, kLast, kLast); }));
    ASSERT_TRUE(kit::testing::runUntil([&] { return delivered.size() == kSeeded + kLast - kSeedNewest; }, 20))
        << delivered.size();
    EXPECT_LE(mostInATurn, PushChannel::kMostPerAnswer);
    // Each once, in order: none skipped, none twice.
    for (int id = kSeedNewest + 1; id <= kLast; ++id) {
        ASSERT_EQ(delivered[kSeeded + static_cast<std::size_t>(id - kSeedNewest - 1)],
                  "第" + std::to_string(id) + "条");
    }
    const int most = static_cast<int>(PushChannel::kMostPerAnswer);
    std::vector<std::string> afters;
    {
        std::lock_guard lock(rudeMutex);
        afters = rudeAfters;
    }
    ASSERT_GE(afters.size(), 3u);
    EXPECT_EQ(afters[0], std::to_string(kSeedNewest));
    EXPECT_EQ(afters[1], std::to_string(kSeedNewest + most));
    EXPECT_EQ(afters[2], std::to_string(kSeedNewest + 2 * most));
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("pushChannelCursor.1").value_or(""),
              std::to_string(kLast));
}

// A server that answers every ask at once without news: the asks slow down as after failures,
// the first `asksAtOnce` of them made at once.
TEST_F(PushChannelTest, AServerThatAnswersAtOnceWithNothingNewIsAskedAgainAfterTheBackOffOfAFailure) {
    ASSERT_NO_FATAL_FAILURE(expectBackOff([](int after) { return pushesOf(1, 0, after); }, 1));
}

TEST_F(PushChannelTest, AServerThatSendsTheSameMessagesAgainAtOnceIsAskedAgainAfterTheBackOff) {
    // Ten times the bound, whatever the cursor: the first answer's share is news, the same share
    // again is not.
    static constexpr int kLast = kSeedNewest + 10 * static_cast<int>(PushChannel::kMostPerAnswer);
    ASSERT_NO_FATAL_FAILURE(expectBackOff([](int) { return pushesOf(kSeedNewest + 1, kLast, kLast); }, 2));
}

// A server with news on every ask, answering at once: a burst of asks goes at once, then they are
// paced, one per kLeastBetweenAsks.
TEST_F(PushChannelTest, AServerWithNewsOnEveryAskIsAskedNoFasterThanThePace) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    static constexpr int kMost = static_cast<int>(PushChannel::kMostPerAnswer);
    ASSERT_NO_FATAL_FAILURE(
        rudeServerAnswers([](int after) { return pushesOf(after + 1, after + kMost, after + kMost); }));
    auto burst = static_cast<std::size_t>(PushChannel::kAsksAtOnce);
    ASSERT_TRUE(kit::testing::runUntil([&] { return rudeAsks() >= burst && !PushChannel::isAsking(); }, 20));
    for (std::size_t asks = burst; asks < burst + 4; ++asks) {
        SCOPED_TRACE(asks);
        kit::testing::runUntilIdle();
        EXPECT_FALSE(PushChannel::isAsking()) << "asked again at once";
        EXPECT_EQ(rudeAsks(), asks);
        EXPECT_EQ(delivered.size(), kSeeded + asks * PushChannel::kMostPerAnswer);
        kit::testing::advance(PushChannel::kLeastBetweenAsks - 0.1);
        EXPECT_FALSE(PushChannel::isAsking()) << "asked again before its time";
        kit::testing::advance(0.1);
        ASSERT_TRUE(
            kit::testing::runUntil([&] { return rudeAsks() == asks + 1 && !PushChannel::isAsking(); }, 20));
    }
    EXPECT_EQ(PushChannel::failures(), 0);
}

// A cursor that goes backwards brings back messages handed on already: none of them is handed on
// again, and a server that answers so at once is asked after the back-off of a failure.
TEST_F(PushChannelTest, AMessageHandedOnIsNotHandedOnAgainWhenTheCursorGoesBack) {
    ASSERT_NO_FATAL_FAILURE(expectBackOff(
        [](int after) { return pushesOf(kSeedNewest + 1, kSeedNewest + 10, std::max(0, after - 10)); }, 2));
    for (int id = kSeedNewest + 1; id <= kSeedNewest + 10; ++id) {
        EXPECT_EQ(deliveredTimes("第" + std::to_string(id) + "条"), 1u) << id;
    }
    EXPECT_EQ(delivered.size(), kSeeded + 10);
}

// Hostile answers, one after another: nothing of them is handed on but what a message is, each
// message once, and the channel goes on asking.
TEST_F(PushChannelTest, HostileAnswersHandOnNothingButMessagesAndTheChannelGoesOn) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    const std::string none;
    const std::string* body = &none;
    ASSERT_NO_FATAL_FAILURE(rudeServerAnswers([&](int) {
        std::lock_guard lock(rudeMutex);
        return *body;
    }));
    ASSERT_TRUE(kit::testing::runUntil([] { return !PushChannel::isAsking(); }, 20));
    // Nearly the longest answer the channel takes: its share is handed on, in one turn. One longer
    // than that is not taken at all.
    std::string huge = hugeAnswer(999999999, 1000);
    std::string over = hugeAnswer(999999999, 5000, PushChannel::kMostAnswerBytes + 128 * 1024);
    struct Case {
        const char* name;
        std::string body;
        std::size_t handedOn;
    };
    const std::vector<Case> cases = {
        {"pushes of the wrong type", R"({"result":1,"pushes":"many","next":"20"})", 0},
        {"elements of the wrong types", R"({"result":1,"pushes":[1,"two",null,[3],true],"next":"20"})", 0},
        {"a cursor of the wrong type", R"({"result":1,"pushes":[],"next":{"id":20}})", 0},
        {"cut off", R"({"result":1,"pushes":[{"extras":{"msgContent":"半)", 0},
        {"nested deep",
         R"({"result":1,"next":"20","pushes":)" + std::string(100000, '[') + std::string(100000, ']') + "}",
         0},
        {"a NUL byte",
         R"({"result":1,"next":"500","pushes":[{"extras":{"msgContent":"a\u0000b","messageId":"500"}}]})", 1},
        {"the same again",
         R"({"result":1,"next":"500","pushes":[{"extras":{"msgContent":"a\u0000b","messageId":"500"}}]})", 0},
        {"huge", std::move(huge), PushChannel::kMostPerAnswer},
        {"over the bound", std::move(over), 0},
        {"a message after it",
         R"({"result":1,"next":"600","pushes":[{"extras":{"msgContent":"c","messageId":"600"}}]})", 1},
    };
    countPerTurn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        {
            std::lock_guard lock(rudeMutex);
            body = &c.body;
        }
        const std::size_t asks = rudeAsks(), before = delivered.size();
        // Whatever wait is due.
        kit::testing::advance(PushChannel::kLongestBackOff);
        ASSERT_TRUE(
            kit::testing::runUntil([&] { return rudeAsks() > asks && !PushChannel::isAsking(); }, 60));
        EXPECT_EQ(delivered.size(), before + c.handedOn);
    }
    {
        std::lock_guard lock(rudeMutex);
        body = &none;
    }
    EXPECT_EQ(deliveredTimes(std::string("a\0b", 3)), 1u);
    EXPECT_LE(mostInATurn, PushChannel::kMostPerAnswer);
}

// An answer the channel does not take, written byte for byte: each ends the ask as a failure as
// soon as it is seen for what it is (a length over the bound with the body's first bytes, not at
// the ask's time-out), and the channel asks again after the back-off, which news then resets.
TEST_F(PushChannelTest, AnAnswerOverTheBoundOrBrokenIsAFailureAndTheChannelAsksAgainAfterTheBackOff) {
    ASSERT_NO_FATAL_FAILURE(signedInAndCaughtUp());
    ASSERT_TRUE(rude.start());
    const std::string path = "/pellak/" + std::string(PortAPI::kPushChannelPath);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
    std::string streamed = head + "Connection: close\r\n\r\n" + R"({"result":1,"next":"900","pushes":[)";
    while (streamed.size() < PushChannel::kMostAnswerBytes * 2) {
        streamed += R"({"extras":{"msgContent":")" + std::string(4096, 'y') + R"(","messageId":"900"}},)";
    }
    streamed += "{}]}";
    // Its bytes keep the ask from going idle: without the bound it would be waited for to its end.
    auto slow = kit::testing::RawReply::bytes(head + "Content-Length: " + std::to_string(8u << 20) +
                                              "\r\n\r\n{\"result\":1,");
    for (int i = 0; i < 600; ++i) {
        slow.then(" ", 0.5);
    }
    struct Case {
        const char* name;
        kit::testing::RawReply reply;
    };
    const std::vector<Case> cases = {
        {"a length over the bound, then a byte now and then", slow},
        {"twice the bound without a length", kit::testing::RawReply::bytes(std::move(streamed))},
        {"cut off",
         kit::testing::RawReply::bytes(head + "Content-Length: 400\r\n\r\n{\"result\":1,\"pushes\":[")},
        {"NUL bytes",
         kit::testing::RawReply::http(
             200, std::string(R"({"result":1,"next":"900","pushes":[{"extras":{"msgContent":"a)") +
                      std::string(3, '\0') + R"(","messageId":"900"}}]})")},
    };
    rude.routeRaw(path, cases[0].reply);
    kit::Settings::override(PortAPI::kRestServerSetting, kit::Value(rude.rawURL("/pellak/")));
    // The held ask of the stand-in ends with its quiet time; the next goes to the raw server.
    kit::testing::advance(PushChannel::kHold);
    double wait = PushChannel::kFirstBackOff;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const int failure = static_cast<int>(i) + 1;
        ASSERT_TRUE(kit::testing::runUntil(
            [&] { return PushChannel::failures() == failure && !PushChannel::isAsking(); }, 20));
        EXPECT_EQ(delivered.size(), kSeeded);
        if (i + 1 < cases.size()) {
            rude.routeRaw(path, cases[i + 1].reply);
        }
        kit::testing::advance(wait - 0.1);
        EXPECT_EQ(rude.requestCount(), i + 1) << "asked again before the back-off was over";
        kit::testing::advance(0.1);
        ASSERT_TRUE(kit::testing::runUntil([&] { return rude.requestCount() == i + 2; }, 20));
        wait *= 2;
    }
    ASSERT_TRUE(kit::testing::runUntil(
        [&] {
            return PushChannel::failures() == static_cast<int>(cases.size()) + 1 && !PushChannel::isAsking();
        },
        20));
    // The stand-in again: news comes, and the back-off starts over.
    kit::Settings::override(PortAPI::kRestServerSetting,
                            kit::Value(standIn.settings().at(PortAPI::kRestServerSetting)));
    standIn.sendMessage(2, 1, "周五停课");
    kit::testing::advance(wait);
    ASSERT_TRUE(kit::testing::runUntil([&] { return deliveredTimes("周五停课") == 1; }, 20));
    EXPECT_EQ(PushChannel::failures(), 0);
    EXPECT_EQ(delivered.size(), kSeeded + 1);
}

// The share of an answer the channel takes is cut where the body is read (off the main loop for a
// large one): the main loop gets no more of a huge answer than that share.
TEST_F(PushChannelTest, AHugeAnswerIsCutWhereItIsRead) {
    auto serializer = HTTP::httpResponseSerializer(PushChannel::requestSender());
    ASSERT_TRUE(serializer);
    const std::string text = hugeAnswer(7, 0);
    kit::net::HTTPURLResponse response;
    response.url = "http://127.0.0.1/pellak/rest/userMessage/push";
    response.statusCode = 200;
    response.headers.set("Content-Type", "application/json");
    std::optional<kit::Error> error;
    const kit::Value reply = serializer->responseObject(response, kit::Data(text.begin(), text.end()), error);
    ASSERT_FALSE(error) << error->localizedDescription();
    EXPECT_EQ(reply["next"].stringValue(), "7");
    EXPECT_EQ(reply["pushes"].array().value_or(kit::Array()).count(), PushChannel::kMostPerAnswer + 1);
    EXPECT_EQ(reply["pushes"].array().value_or(kit::Array())[0]["extras"]["messageId"].stringValue(), "0");
}

} // namespace
} // namespace pellak
