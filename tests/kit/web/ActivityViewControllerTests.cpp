#include "kit/testing/Fixture.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Window.h"
#include "kit/web/ActivityViewController.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

using namespace kit;

namespace {

// Acts on addresses only; finishes as the test says, at once or later.
class RecordingActivity : public Activity {
public:
    // With finishAtOnce false, performActivity returns with the activity still running, and the
    // test must call activityDidFinish itself.
    explicit RecordingActivity(std::string title, bool finishAtOnce = true)
        : title_(std::move(title)), finishAtOnce_(finishAtOnce) {}
    // What the sheet asked, in order; the question of whether the activity can perform is not
    // written down.
    std::vector<std::string> calls;

    std::string activityTitle() const override { return title_; }
    ImagePtr activityImage() const override { return nullptr; }
    // One address among the items is enough, whatever else is there. An empty list gives false.
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) const override {
        for (const auto& item : items) {
            if (item.isURL) {
                return true;
            }
        }
        return false;
    }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override {
        // Records how many items came, so a test can see that the list was handed over: one item
        // reads "prepare 1".
        calls.push_back("prepare " + std::to_string(items.size()));
    }
    void performActivity() override {
        // Written before finishing, so the record is complete by the time the sheet hears of the
        // finish.
        calls.push_back("perform");
        if (finishAtOnce_) {
            activityDidFinish(true);
        }
    }

private:
    std::string title_;
    bool finishAtOnce_;
};

class ActivityViewControllerTest : public kit::testing::Test {
protected:
    // The base fixture comes first, as the kit objects made here rely on it. The loop then runs
    // until idle so that a test starts with the window already showing.
    void SetUp() override {
        kit::testing::Test::SetUp();
        root = kit::create<ViewController>();
        window = kit::create<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    // Undoes SetUp in reverse: the window goes before the application is reset, and the base
    // fixture comes last.
    void TearDown() override {
        window.reset();
        Application::reset();
        kit::testing::Test::TearDown();
    }
    std::shared_ptr<ActivityViewController> sheet(std::vector<ActivityItem> items,
                                                  std::vector<std::shared_ptr<Activity>> activities) {
        auto made = kit::create<ActivityViewController>(std::move(items), std::move(activities));
        // The handler holds a bare pointer to the fixture. That works because the tests keep their
        // sheets in local variables or present them on the fixture's own controller.
        made->completionHandler = [this](const std::string& type, bool completed) {
            // The type comes first, so a sheet closed with nothing chosen, whose type is empty,
            // reads " not done" with a leading space.
            reports.push_back(type + (completed ? " done" : " not done"));
        };
        return made;
    }

    std::shared_ptr<ViewController> root;
    std::shared_ptr<Window> window;
    // Shared by all sheets made in one test, so a test that makes several clears it or counts on
    // the earlier ones staying silent.
    std::vector<std::string> reports;
};

TEST_F(ActivityViewControllerTest, OffersOnlyActivitiesThatCanActOnTheItems) {
    auto first = kit::create<RecordingActivity>("First");
    auto second = kit::create<RecordingActivity>("Second");
    auto withAddress = sheet({ActivityItem::text("hello"), ActivityItem::url("http://a.example/")},
                             {first, nullptr, second});
    // The null entry is dropped and the order of the others kept. Text beside the address does not
    // stop either activity from being offered.
    EXPECT_EQ(withAddress->availableActivities(), (std::vector<std::shared_ptr<Activity>>{first, second}));
    // The sheet shows them in order, and a cancel button.
    withAddress->loadViewIfNeeded();
    EXPECT_EQ(kit::testing::allTexts(withAddress->view()),
              (std::vector<std::string>{"First", "Second", "Cancel"}));
    // An app that names the cancel button in its own language.
    auto named = sheet({ActivityItem::url("http://a.example/")}, {first});
    // Set before the view loads, so the button is built with this title.
    named->cancelTitle = "取消";
    named->loadViewIfNeeded();
    EXPECT_EQ(kit::testing::allTexts(named->view()), (std::vector<std::string>{"First", "取消"}));

    auto textOnly = sheet({ActivityItem::text("hello")}, {first, second});
    EXPECT_TRUE(textOnly->availableActivities().empty());
    textOnly->chooseActivity(first); // not offered: nothing runs
    EXPECT_TRUE(first->calls.empty());
    EXPECT_TRUE(reports.empty());
}

TEST_F(ActivityViewControllerTest, ChoosingPreparesPerformsAndClosesTheSheet) {
    auto activity = kit::create<RecordingActivity>("Open");
    auto shown = sheet({ActivityItem::url("http://a.example/")}, {activity});
    root->presentViewController(shown, false);
    kit::testing::runUntilIdle();
    // Stops here if the sheet is not up, since the tap below needs its button.
    ASSERT_EQ(root->presentedViewController(), shown);

    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(shown->view(), "Open")));
    kit::testing::runUntilIdle();
    // Gives the closing of the sheet time on the clock before the check that nothing is presented
    // any more.
    kit::testing::advance(1);
    EXPECT_EQ(activity->calls, (std::vector<std::string>{"prepare 1", "perform"}));
    // The activity gives no type of its own, and its title is what reaches the handler.
    EXPECT_EQ(reports, std::vector<std::string>{"Open done"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ActivityViewControllerTest, ALateFinishIsHeardOnceAndCancelReportsNothingChosen) {
    auto slow = kit::create<RecordingActivity>("Slow", false);
    auto running = sheet({ActivityItem::url("http://a.example/")}, {slow});
    // The sheet was never presented: choosing and finishing work on the controller alone.
    running->chooseActivity(slow);
    running->chooseActivity(slow); // already running
    running->cancel();             // too late to cancel
    // One "prepare" and one "perform": the second choice added nothing, and the cancel brought no
    // report.
    EXPECT_EQ(slow->calls.size(), 2u);
    EXPECT_TRUE(reports.empty());
    slow->activityDidFinish(false);
    // Comes after the activity has already finished, so it is ignored: the one report keeps the
    // first outcome, false, though this call says true.
    slow->activityDidFinish(true);
    EXPECT_EQ(reports, std::vector<std::string>{"Slow not done"});

    reports.clear();
    auto cancelled = sheet({ActivityItem::url("http://a.example/")}, {kit::create<RecordingActivity>("A")});
    // Nothing runs yet, so this cancel counts and reports an empty type; the second finds the
    // sheet already ended.
    cancelled->cancel();
    cancelled->cancel();
    EXPECT_EQ(reports, std::vector<std::string>{" not done"});
}

// Takes pictures only, and keeps the items it was prepared with.
class PictureActivity : public Activity {
public:
    // A copy of the items, kept so they can be looked at after the activity has finished.
    std::vector<ActivityItem> prepared;
    std::string activityTitle() const override { return "Picture"; }
    ImagePtr activityImage() const override { return nullptr; }
    // Looks for an image on any item; a list of text alone, or an empty one, is turned down.
    bool canPerformWithActivityItems(const std::vector<ActivityItem>& items) const override {
        return std::any_of(items.begin(), items.end(),
                           [](const ActivityItem& item) { return item.image != nullptr; });
    }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { prepared = items; }
    // Finishes inside the call, so the report is there as soon as chooseActivity returns and the
    // test need not run the loop.
    void performActivity() override { activityDidFinish(true); }
};

TEST_F(ActivityViewControllerTest, APictureIsSharedBesideItsTextAndTheFinishIsReported) {
    auto picture = Image::imageWithColor(Color::whiteColor(), {4, 3});
    auto activity = kit::create<PictureActivity>();
    auto textOnly = sheet({ActivityItem::text("score")}, {activity});
    EXPECT_TRUE(textOnly->availableActivities().empty());

    auto shown = sheet({ActivityItem::text("score"), ActivityItem::picture(picture)}, {activity});
    ASSERT_EQ(shown->availableActivities().size(), 1u);
    shown->chooseActivity(activity);
    // The whole list is handed over, not just the items that made the activity eligible: the text
    // stays first, the picture second. The size is asserted because the lines below index into it.
    ASSERT_EQ(activity->prepared.size(), 2u);
    EXPECT_EQ(activity->prepared[0].value, "score");
    EXPECT_EQ(activity->prepared[1].image, picture);
    // A picture item carries its image alone: it is no address and its text is empty.
    EXPECT_FALSE(activity->prepared[1].isURL);
    EXPECT_TRUE(activity->prepared[1].value.empty());
    EXPECT_EQ(reports, std::vector<std::string>{"Picture done"});
}

} // namespace
