/*
 * Exercises XTNotification against the default kit::NotificationCenter. The handlers made by the
 * fixture append a tag and the notification's name to one shared vector, so a test can compare who
 * heard what, and in which order, in a single step. Delivery is synchronous: results are read
 * directly after a post, with no event loop run in between.
 */
#include "CoreLib/Object+XTNotification.h"

#include "kit/testing/Fixture.h"

#include <string>
#include <vector>

namespace {

using namespace pellak;

class XTNotificationTest : public kit::testing::Test {
protected:
    std::shared_ptr<kit::Object> observer = kit::create<kit::Object>();
    std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    std::shared_ptr<kit::Object> other = kit::create<kit::Object>();
    std::vector<std::string> heard;

    // The handler keeps the bare tag pointer, so pass a string literal. A post of "A" heard
    // through record("first") is stored as "first A".
    XTNotification::Handler record(const char* tag) {
        return [this, tag](const kit::Notification& n) { heard.push_back(std::string(tag) + " " + n.name); };
    }
};

TEST_F(XTNotificationTest, PostsAreOrdinaryNotificationsWithoutTheReceiver) {
    std::vector<kit::Notification> received;
    // Listens at the center itself rather than through the wrapper, to see what ordinary observers
    // get. The null sender lets posts with an object and posts without one through.
    kit::NotificationCenter::defaultCenter().addObserver(
        "AddNewCircleSuccessNotify", nullptr, [&](const kit::Notification& n) { received.push_back(n); });
    auto post = kit::create<kit::Object>();
    // The receiver, here other, leaves no trace in the notification: object comes from the third
    // argument and is null when that is omitted.
    XTNotification::postNotification(other, "AddNewCircleSuccessNotify", post);
    XTNotification::postNotification(other, "AddNewCircleSuccessNotify");
    XTNotification::postNotification(nullptr, "AddNewCircleSuccessNotify");
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].object, post);
    EXPECT_TRUE(received[0].userInfo.isNone());
    EXPECT_EQ(received[1].object, nullptr);
    EXPECT_EQ(received[2].object, nullptr);
}

TEST_F(XTNotificationTest, ObserversHearTheirNameFromTheirSender) {
    XTNotification::registerNotification(observer, "LoginOutNotify", nullptr, record("any"));
    // Bound to sender, so of the two OrgDetailInfoRefresh posts below only the one whose object is
    // sender is recorded.
    XTNotification::registerNotification(observer, "OrgDetailInfoRefresh", sender, record("sender"));
    XTNotification::postNotification(other, "LoginOutNotify", other);
    XTNotification::postNotification(other, "OrgDetailInfoRefresh", other);
    XTNotification::postNotification(other, "OrgDetailInfoRefresh", sender);
    XTNotification::postNotification(other, "SomethingElse");
    EXPECT_EQ(heard, std::vector<std::string>({"any LoginOutNotify", "sender OrgDetailInfoRefresh"}));
}

TEST_F(XTNotificationTest, RemovingOneNameForEverySenderOrEverything) {
    XTNotification::registerNotification(observer, "A", nullptr, record("any"));
    XTNotification::registerNotification(observer, "A", sender, record("sender"));
    XTNotification::registerNotification(observer, "B", nullptr, record("any"));
    // Removing by name alone has to take both the registration for any sender and the one bound to
    // sender; if either survived, the post of "A" from sender would add an entry before "any B".
    XTNotification::removeNotification(observer, "A");
    XTNotification::postNotification(nullptr, "A", sender);
    XTNotification::postNotification(nullptr, "B");
    EXPECT_EQ(heard, std::vector<std::string>({"any B"}));

    XTNotification::removeAllNotifications(observer);
    XTNotification::postNotification(nullptr, "B");
    EXPECT_EQ(heard.size(), 1u);
    // The count shows that the registration has left the center and is not merely silenced.
    EXPECT_EQ(kit::NotificationCenter::defaultCenter().observerCount("B"), 0u);
}

TEST_F(XTNotificationTest, RemovingLeavesOtherObserversAlone) {
    auto second = kit::create<kit::Object>();
    XTNotification::registerNotification(observer, "A", nullptr, record("first"));
    XTNotification::registerNotification(second, "A", nullptr, record("second"));
    XTNotification::removeAllNotifications(observer);
    XTNotification::postNotification(nullptr, "A");
    EXPECT_EQ(heard, std::vector<std::string>({"second A"}));
}

TEST_F(XTNotificationTest, AnObserverThatWentAwayIsNeverCalled) {
    XTNotification::registerNotification(observer, "A", nullptr, record("gone"));
    // Drops the test's only strong reference without unregistering first, so the handler has to
    // stay silent on the strength of the observer's lifetime alone.
    observer.reset();
    XTNotification::postNotification(nullptr, "A");
    EXPECT_TRUE(heard.empty());
    // No receiver or no handler: nothing is registered.
    XTNotification::registerNotification(nullptr, "A", nullptr, record("none"));
    XTNotification::registerNotification(sender, "A", nullptr, {});
    XTNotification::postNotification(nullptr, "A");
    EXPECT_TRUE(heard.empty());
    XTNotification::removeNotification(nullptr, "A");
    XTNotification::removeAllNotifications(nullptr);
}

} // namespace
