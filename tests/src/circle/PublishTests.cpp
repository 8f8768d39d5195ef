// Publishing a post: the announcement of a new post carries the post's id as its object, the
// id the feed and my circle list the post under.

#include "CircleScreenFixture.h"
#include "Entity/CircleListVO.h"
#include "Entity/CircleUserVO.h"
#include "app/BSNavigationController.h"
#include "base/BSViewController.h"
#include "circle/CircleListCell.h"
#include "circle/CreateNewCircleViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/testing/UI.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Circle.h"
#include "src/app/AppFixture.h"
#include "support/SignIn.h"
#include "support/StandIn.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/YYPlaceholderTextView.h"

#include <gtest/gtest.h>

namespace pellak {
namespace {

using PublishTest = testing::CircleScreenTest;

TEST_F(PublishTest, ANewPostIsAnnouncedWithItsId) {
    ASSERT_NO_FATAL_FAILURE(testing::signIn(testing::kStudent));

    // Empty until the notification comes. One without an object is stored as an empty string, so
    // the wait below still ends and the comparison of ids decides.
    std::optional<std::string> announced;
    auto listener = kit::create<kit::Object>();
    kit::NotificationCenter::defaultCenter().addObserver(
        listener, kAddNewCircleSuccessNotify, nullptr, [&](const kit::Notification& notification) {
            announced = notification.object ? notification.object->description() : std::string();
        });

    auto host = kit::create<BSViewController>();
    window->setRootViewController(kit::create<BSNavigationController>(host));
    kit::testing::runUntilIdle();
    auto screen = kit::create<CreateNewCircleViewController>();
    // The group is set before the screen is presented, so it is there from the moment the screen
    // loads.
    screen->groupVO = CircleGroupVO::create();
    screen->groupVO->strGroupID = "1";
    screen->groupVO->name = "摄影";
    host->presentViewController(kit::create<BSNavigationController>(screen), false);
    kit::testing::runUntilIdle();
    // The lookup below finds the post by exactly this text, so the two literals must stay equal.
    screen->contentTextV->setText("操场边的第一场雪");
    screen->clickFabu();
    ASSERT_TRUE(kit::testing::runUntil([&] { return announced.has_value(); }, 20));
    // The observer writes into a local by reference, so it is taken off as soon as the id is in.
    // The listener lives on as the sender of the list request.
    kit::NotificationCenter::defaultCenter().removeObserver(listener);

    // The id is the one my circle lists the new post under.
    std::optional<std::string> listedId;
    bool listed = false;
    PortAPI::getMineMyPort(
        *listener, std::string("30"), std::string("0"),
        [&](const PortAPI::CircleList& posts) {
            // The loop runs to the end: were several posts to have this text, the last one's id
            // would be kept; with none, listedId stays empty.
            for (const auto& post : posts) {
                if (post->text == std::optional<std::string>("操场边的第一场雪")) {
                    listedId = post->circleId;
                }
            }
            listed = true;
        },
        [&](const PortAPI::Failure& failure) {
            ADD_FAILURE() << failure.text();
            // Set on failure too, so the wait ends at once instead of running to its limit.
            listed = true;
        });
    ASSERT_TRUE(kit::testing::runUntil([&] { return listed; }, 20));
    // Stops here when the request failed or the post is not listed, before the empty optional
    // would be dereferenced.
    ASSERT_TRUE(listedId);
    EXPECT_EQ(*announced, *listedId);
}

} // namespace
} // namespace pellak
