/*
 * Exercises the process-wide notification centre: blocks are registered under a name, with an
 * optional sender filter and an optional owner, and a post runs the matching ones. Blocks write
 * what they heard into a log, which is compared straight after the post, so delivery must be
 * finished when post() returns. The tests share one default centre and reuse names such as "n", so
 * each relies on starting without the observers of the one before. The later tests change
 * observers or owners while a post is running, and post from several threads.
 */
#include "kit/foundation/NotificationCenter.h"

#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using kit::Notification;
using kit::NotificationCenter;
using kit::Object;
using kit::Value;

class NotificationCenterTest : public kit::testing::Test {
protected:
    NotificationCenter& center() { return NotificationCenter::defaultCenter(); }
    // Blocks append here in the order they run, so comparing it checks both who was called and in
    // which order.
    std::vector<std::string> heard;
};

// An observer that registers under its own weak pointer and takes itself off the centre when
// destroyed, as a view would.
class Screen : public Object {
public:
    explicit Screen(std::vector<std::string>* log) : log_(log) {}
    // When a destructor runs the last strong reference is already gone, so this weak pointer can
    // no longer be locked, yet removal must still accept it.
    ~Screen() override { NotificationCenter::defaultCenter().removeObserver(weak_from_this()); }
    // Kept out of the constructor because weak_from_this() is empty until a shared pointer owns
    // the object.
    void listen(const std::string& name) {
        // The block captures a raw this, so it must not run once the screen is gone; the owner
        // passed first is what ties the two lifetimes together.
        NotificationCenter::defaultCenter().addObserver(
            weak_from_this(), name, nullptr, [this](const Notification& n) { log_->push_back(n.name); });
    }

private:
    // Not owned: the vector must outlive the screen.
    std::vector<std::string>* log_;
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderWithItsContents) {
    auto sender = kit::create<Object>();
    center().addObserver("LoginOutNotify", nullptr, [&](const Notification& n) {
        heard.push_back("first");
        EXPECT_EQ(n.object, sender);
        EXPECT_EQ(n.userInfo["why"].textOr(), "expired");
    });
    // Registered between the two matching observers to show that another name is neither delivered
    // nor disturbs their order.
    center().addObserver("Other", nullptr, [&](const Notification&) { heard.push_back("other"); });
    center().addObserver("LoginOutNotify", nullptr, [&](const Notification&) { heard.push_back("second"); });
    center().post("LoginOutNotify", sender, Value(kit::Dictionary{{"why", Value("expired")}}));
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

// A null filter accepts any sender, or none. Posting from b and then without a sender reaches only
// "any"; posting from a reaches both, in registration order, giving four entries.
TEST_F(NotificationCenterTest, SenderFilter) {
    auto a = kit::create<Object>();
    auto b = kit::create<Object>();
    center().addObserver("n", a, [&](const Notification&) { heard.push_back("a only"); });
    center().addObserver("n", nullptr, [&](const Notification&) { heard.push_back("any"); });
    center().post("n", b);
    center().post("n");
    center().post("n", a);
    EXPECT_EQ(heard, (std::vector<std::string>{"any", "any", "a only", "any"}));
}

TEST_F(NotificationCenterTest, FilterOnASenderThatWentAwayMatchesNothing) {
    auto sender = kit::create<Object>();
    center().addObserver("n", sender, [&](const Notification&) { heard.push_back("heard"); });
    // With its sender gone the filter must not decay into the null filter that accepts everyone,
    // nor match the new object posted next.
    sender.reset();
    center().post("n", kit::create<Object>());
    EXPECT_TRUE(heard.empty());
}

TEST_F(NotificationCenterTest, TokensRemoveOneObserver) {
    auto token = center().addObserver("n", nullptr, [&](const Notification&) { heard.push_back("removed"); });
    center().addObserver("n", nullptr, [&](const Notification&) { heard.push_back("kept"); });
    center().removeObserver(token);
    center().removeObserver(token); // twice is harmless
    // A default-constructed token stands for no observer, so removing it must leave "kept"
    // registered.
    center().removeObserver(kit::ObserverToken());
    center().post("n");
    EXPECT_EQ(heard, std::vector<std::string>{"kept"});
}

TEST_F(NotificationCenterTest, OwnerBoundObserversEndWithTheirOwner) {
    // The owner can be any shared pointer, here to a plain int; it need not be a kit Object.
    auto owner = std::make_shared<int>(0);
    center().addObserver(owner, "n", nullptr, [&](const Notification&) { heard.push_back("owner"); });
    center().post("n");
    owner.reset();
    center().post("n");
    EXPECT_EQ(heard, std::vector<std::string>{"owner"});
    // An observer whose owner has died is no longer counted, although nobody removed it
    // explicitly.
    EXPECT_EQ(center().observerCount("n"), 0u);
}

TEST_F(NotificationCenterTest, RemovingAnOwnerRemovesAllOfItsObservers) {
    auto owner = kit::create<Object>();
    auto other = kit::create<Object>();
    center().addObserver(owner, "a", nullptr, [&](const Notification&) { heard.push_back("owner a"); });
    center().addObserver(owner, "b", nullptr, [&](const Notification&) { heard.push_back("owner b"); });
    center().addObserver(other, "a", nullptr, [&](const Notification&) { heard.push_back("other a"); });
    // Removal by owner alone spans all names: both "a" and "b" lose this owner's block, while the
    // other owner's block on "a" stays.
    center().removeObserver(owner);
    center().post("a");
    center().post("b");
    EXPECT_EQ(heard, std::vector<std::string>{"other a"});
}

TEST_F(NotificationCenterTest, RemovingAnOwnersObserversOfOneName) {
    auto owner = kit::create<Object>();
    center().addObserver(owner, "a", nullptr, [&](const Notification&) { heard.push_back("a"); });
    center().addObserver(owner, "b", nullptr, [&](const Notification&) { heard.push_back("b"); });
    // Naming the notification narrows the removal, so the same owner still hears "b".
    center().removeObserver(owner, "a");
    center().post("a");
    center().post("b");
    EXPECT_EQ(heard, std::vector<std::string>{"b"});
}

TEST_F(NotificationCenterTest, AnOwnerMayRemoveItselfInItsDestructor) {
    auto screen = kit::create<Screen>(&heard);
    screen->listen("UpdateConfigureVersionNotify");
    center().post("UpdateConfigureVersionNotify");
    screen.reset();
    EXPECT_EQ(center().observerCount("UpdateConfigureVersionNotify"), 0u);
    // Were the block still registered, this post would run it through a dangling this; the log
    // staying at one entry shows it did not run.
    center().post("UpdateConfigureVersionNotify");
    EXPECT_EQ(heard.size(), 1u);
}

TEST_F(NotificationCenterTest, ObserversChangingObserversDuringAPost) {
    // Declared ahead of the first block, which captures it by reference, and assigned only after
    // that block is registered. This puts "later" second in order, so it is still waiting when the
    // first block removes it.
    kit::ObserverToken later;
    center().addObserver("n", nullptr, [&](const Notification&) {
        heard.push_back("first");
        center().removeObserver(later); // not called by this post any more
        center().addObserver("n", nullptr, [&](const Notification&) { heard.push_back("added"); });
    });
    later = center().addObserver("n", nullptr, [&](const Notification&) { heard.push_back("later"); });
    center().post("n");
    EXPECT_EQ(heard, std::vector<std::string>{"first"});
    heard.clear();
    // The first block runs again here: removing the spent token does nothing, and it registers a
    // second "added" block that stays silent until a further post.
    center().post("n"); // the observer added by the first post hears this one; this one's new one not
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
}

TEST_F(NotificationCenterTest, AnObserverMayDropItsOwnOwnerDuringItsBlock) {
    auto owner = std::make_shared<int>(0);
    // Observes the owner without keeping it alive, so the block can tell whether the centre still
    // holds it.
    std::weak_ptr<int> watch = owner;
    center().addObserver(owner, "n", nullptr, [&](const Notification&) {
        owner.reset(); // the centre keeps the owner alive until the block returns
        heard.push_back(watch.expired() ? "dead" : "alive");
    });
    center().post("n");
    EXPECT_EQ(heard, std::vector<std::string>{"alive"});
    // The centre's hold is only temporary: once the post is over, nothing keeps the owner alive.
    EXPECT_TRUE(watch.expired());
}

TEST_F(NotificationCenterTest, PostsFromSeveralThreads) {
    // Atomic because the block can run on several posting threads at once.
    std::atomic<int> count{0};
    center().addObserver("n", nullptr, [&](const Notification&) { count.fetch_add(1); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 100; ++i) {
                center().post("n");
                // Adding and removing under another name changes the observer list while other
                // threads are posting. It must not lose or repeat a delivery of "n": 4 threads
                // times 100 posts gives 400.
                auto token = center().addObserver("m", nullptr, [](const Notification&) {});
                center().removeObserver(token);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(count.load(), 400);
}

} // namespace
