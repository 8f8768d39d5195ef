// The seeded student in the campus circle, against the stand-in servers, acting only on what is
// drawn: the feed by group, paging down, a post's detail with a like taken back, a comment and a
// reply, collecting it; a comment counted on the row its post was opened from, back on its list; publishing a
// post with three pictures (every group whole in the chooser), finding it in my circle and deleting it at
// once; the posts commented on, each with its comment, and the user's own page from a comment's head; and
// reading the cached feed after starting the app again with the servers gone, which the app learns from its
// requests failing. Every screen passed is saved as a PNG under the build folder.

#include "Steps.h"

#include "circle/CircleListCell.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Image.h"
#include "kit/net/OperationQueue.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "widgets/CustomKeyboard.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

namespace pellak::testing {
namespace {

class CircleJourney : public JourneyTest {
protected:
    void TearDown() override {
        // What the last step asked for is answered before the screens go.
        pellak::testing::settle(0);
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("circle-" + step); }
    static bool wait(const std::function<bool()>& done) {
        const bool ok = kit::testing::runUntil(
            [&] {
                kit::testing::runUntilIdle();
                return done();
            },
            20);
        return ok;
    }
    // As wait, for what a timer of the screen takes on after work off the main loop: the clock
    // moves on a little at a time meanwhile.
    // The app's clock moves on in small steps (its animations end) while the wait is bounded by
    // real time, as long as a loaded machine needs for work done off the main loop (pictures read
    // and scaled): a count of rounds ran out first there.
    static bool waitMoving(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::duration<double>(20 * kit::testing::kHangGuardStretch);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            kit::testing::runUntil(done, 0.1);
            kit::testing::advance(0.1);
            kit::testing::runUntilIdle();
        }
        return done();
    }
    // Every request answered and the screen's timers run, however busy the machine.
    static void settle() { pellak::testing::settle(1); }
    // Drawn in any window (alerts and popups have their own).
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::screenTexts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool showsPart(const std::string& part) const {
        const auto texts = kit::testing::allTexts(window);
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    bool tapText(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        if (!label) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(label));
        kit::testing::runUntilIdle();
        return true;
    }
    bool tapButton(const std::string& title) {
        auto button = kit::testing::findButton(window, title);
        if (!button) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(button));
        kit::testing::runUntilIdle();
        return true;
    }
    // Drags the list up until the text stands in the middle part of the screen.
    bool scrollIntoSight(const std::shared_ptr<kit::ScrollView>& list, const std::string& text) {
        for (int i = 0; i < 20; ++i) {
            auto label = kit::testing::findLabel(window, text);
            if (label) {
                const double y = kit::testing::screenCenter(label).y;
                if (y > 120 && y < 480) {
                    return true;
                }
            }
            kit::testing::drag(list, label && kit::testing::screenCenter(label).y <= 120 ? 120 : -120);
            kit::testing::advance(1);
        }
        return false;
    }
    // The button with the title drawn on top of all others (a popup's over the screen's own).
    bool tapTopButton(const std::string& title) {
        auto all = kit::testing::findViews<kit::Button>(window, [&](const kit::Button& button) {
            return kit::testing::isVisible(button) && button.currentTitle() == title;
        });
        if (all.empty()) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(all.back()));
        kit::testing::runUntilIdle();
        return true;
    }
    void tapBack() {
        kit::testing::tapAt(window, kit::Point(22, 42));
        kit::testing::advance(1);
    }
    // Touches the middle of where the text is drawn, whatever view the finger lands on there.
    static bool touchWhereDrawn(const std::string& text) {
        for (const auto& drawn : kit::testing::drawnTexts()) {
            if (drawn.text == text) {
                kit::testing::tapAt(drawn.frame.center());
                kit::testing::runUntilIdle();
                return true;
            }
        }
        return false;
    }
    // A field of the last request the stand-in received on the route (empty when none).
    std::string lastSent(const std::string& route, const std::string& field) const {
        std::string value;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                value = request.field(field);
            }
        }
        return value;
    }
    std::size_t sentTo(const std::string& route) const {
        std::size_t n = 0;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                ++n;
            }
        }
        return n;
    }
    // The app started and signed in on its screens, on its tab bar, the circle tab chosen.
    void openCircle() {
        ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
        window = kit::Application::shared().keyWindow();
        ASSERT_TRUE(window);
        settleRequests();
        ASSERT_TRUE(wait([] { return !MyMBProgressHUD::isShow(); }));
        ASSERT_TRUE(kit::testing::tapTab("校园圈"));
        kit::testing::advance(1);
    }
    // The visible table of the feed's pager (the one on screen).
    std::shared_ptr<kit::TableView> visibleTable() const {
        const double width = kit::Screen::main().bounds().width();
        for (const auto& table : kit::testing::findViews<kit::TableView>(window)) {
            const auto center = kit::testing::screenCenter(table);
            if (kit::testing::isVisible(*table) && center.x > 0 && center.x < width &&
                table->bounds().height() > 200) {
                return table;
            }
        }
        return nullptr;
    }
    // The buttons of the navigation bar, right to left (the feed's: write, then my circle).
    std::vector<std::shared_ptr<kit::Button>> barButtons() const {
        auto bar = kit::testing::findView<kit::NavigationBar>(window);
        auto buttons =
            bar ? kit::testing::findViews<kit::Button>(bar) : std::vector<std::shared_ptr<kit::Button>>();
        std::sort(buttons.begin(), buttons.end(),
                  [](const auto& a, const auto& b) { return a->frame().origin.x > b->frame().origin.x; });
        return buttons;
    }
    // My circle, by the feed's bar: the list of my own posts first, once it was asked for.
    void openMyCircle() {
        auto buttons = barButtons();
        ASSERT_GE(buttons.size(), 2u);
        ASSERT_TRUE(kit::testing::tap(buttons[1]));
        kit::testing::advance(1);
        ASSERT_TRUE(wait([&] { return sentTo("circle/main/mine") >= 1; }));
        settle();
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(CircleJourney, TheStudentReadsTheFeedByGroupAndPagesDown) {
    openCircle();
    ASSERT_TRUE(wait([&] { return shows("全部") && shows("摄影") && shows("树洞"); }));
    // The pinned post of the school comes first.
    // The school's pinned posts come first, then the newest posts.
    ASSERT_TRUE(wait([&] { return showsPart("晚上的星空太美了") && shows("置顶"); }));
    settle();
    EXPECT_TRUE(save("01-feed"));
    EXPECT_EQ(sentTo("circle/main/listsort"), 1u);
    // The feed's page follows the groups' answer: on a busy machine it may still be on its way.
    EXPECT_TRUE(wait([&] { return sentTo("circle/main/circlesinfo") == 1; }));

    // Paging down: a pull up at the end asks for the next 20.
    auto table = visibleTable();
    ASSERT_TRUE(table);
    for (int i = 0; i < 30 && sentTo("circle/main/circlesinfo") < 2; ++i) {
        kit::testing::drag(table, -2000);
        kit::testing::advance(1);
        kit::testing::runUntil([&] { return sentTo("circle/main/circlesinfo") >= 2; }, 0.2);
    }
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/circlesinfo") >= 2; }));
    settle();
    EXPECT_TRUE(save("02-paged"));

    // Another group.
    ASSERT_TRUE(tapButton("树洞"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/listsort") == 2; }));
    ASSERT_TRUE(wait([&] { return showsPart("明天就要答辩了"); }));
    settle();
    // Every row of the group's table is of the group.
    auto group = visibleTable();
    ASSERT_TRUE(group);
    const auto texts = kit::testing::allTexts(group);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "树洞"), std::count(texts.begin(), texts.end(), "刚刚"));
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "校园生活"), 0);
    EXPECT_TRUE(save("03-group"));
}

TEST_F(CircleJourney, TheStudentLikesCommentsRepliesAndCollects) {
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    // A post of another student, liked by one, not commented yet.
    ASSERT_TRUE(kit::testing::tapTextPart("清晨的操场，只有我和一只猫。"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("详情") && shows("评论(0)") && showsPart("赞过"); }));
    settle();
    EXPECT_TRUE(save("04-detail"));
    // The likers line opens the list of who liked the post, and back.
    ASSERT_TRUE(kit::testing::tapTextPart("赞过"));
    ASSERT_TRUE(wait([&] { return shows("有1人觉得很赞"); }));
    settle();
    ASSERT_TRUE(kit::testing::tapBack());
    ASSERT_TRUE(wait([&] { return shows("详情") && shows("评论(0)"); }));
    settle();

    // Like, then take it back: the count follows and both reach the server.
    ASSERT_TRUE(kit::testing::tapText("1"));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/thumbclick") == 1; }));
    settle();
    EXPECT_TRUE(showsPart("等2人赞过"));
    ASSERT_TRUE(kit::testing::tapText("2"));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/thumbclick") == 2; }));
    settle();
    EXPECT_TRUE(shows("1"));
    EXPECT_FALSE(showsPart("等2人赞过"));

    // A comment typed into the input bar shows at once.
    // The placeholder lies over the input bar's field: a finger on it lands in the field.
    ASSERT_TRUE(touchWhereDrawn(CustomKeyboard::kPlaceholderText));
    settle();
    ASSERT_TRUE(kit::testing::type("拍得真好"));
    ASSERT_TRUE(kit::testing::tapImage(CustomKeyboard::kSendImage));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/comment") == 1; }));
    settle();
    EXPECT_TRUE(shows("拍得真好"));
    EXPECT_TRUE(shows("评论(1)"));
    EXPECT_EQ(lastSent("circle/main/comment", "text"), "拍得真好");
    EXPECT_EQ(lastSent("circle/main/comment", "commentNickname"), "");
    EXPECT_TRUE(save("05-commented"));

    // Collect with the star in the bar; it turns into the collected star.
    ASSERT_TRUE(kit::testing::tapImage("collect_unselect"));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/collect") == 1; }));
    settle();
    EXPECT_EQ(lastSent("circle/main/collect", "collected"), "0") << "sent as not collected before the tap";
    EXPECT_TRUE(kit::testing::isPictureDrawn("collect_select"));

    // No server takes a report of a post: the report button says it did not go through.
    ASSERT_TRUE(tapButton("举报"));
    settle();
    EXPECT_TRUE(toasted(CircleListCell::kReportFailed));

    // Share from the bar: a cancelled share reports nothing, one that went through reports the post.
    ASSERT_TRUE(kit::testing::tapImage("share"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("微信好友") && shows("取消"); }));
    EXPECT_TRUE(save("06-share"));
    ASSERT_TRUE(kit::testing::tapText("取消"));
    settle();
    EXPECT_EQ(sentTo("share/share"), 0u);
    ASSERT_TRUE(kit::testing::tapImage("share"));
    settle();
    ASSERT_TRUE(kit::testing::tapText("微信好友"));
    settle();
    ASSERT_TRUE(wait([&] { return sentTo("share/share") == 1; }));
    settle();
    EXPECT_EQ(lastSent("share/share", "module"), "circle");
    EXPECT_FALSE(lastSent("share/share", "circleId").empty());
    ASSERT_TRUE(goBack());
    settle();
    EXPECT_TRUE(save("07-feed-after"));

    // A reply to another student's comment on another post.
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("校车时刻表改了，大家注意一下。"));
    ASSERT_TRUE(kit::testing::tapText("校车时刻表改了，大家注意一下。"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("我也想去"); }));
    settle();
    // The comment stands low on the screen, above the input bar.
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("我也想去"));
    ASSERT_TRUE(kit::testing::tapText("我也想去"));
    kit::testing::advance(1);
    // The input bar opens with the reply's prefix before what is typed.
    ASSERT_TRUE(wait([&] { return kit::testing::isDrawnPart("回复 思远："); }))
        << kit::testing::describeScreen();
    ASSERT_TRUE(kit::testing::type("一起加油"));
    ASSERT_TRUE(kit::testing::tapImage(CustomKeyboard::kSendImage));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/comment") == 2; }));
    settle();
    EXPECT_EQ(lastSent("circle/main/comment", "commentNickname"), "思远");
    EXPECT_EQ(lastSent("circle/main/comment", "text"), "一起加油");
    EXPECT_TRUE(kit::testing::isDrawnPart("一起加油")) << kit::testing::describeScreen();
    EXPECT_TRUE(shows("评论(3)"));
    EXPECT_TRUE(save("08-replied"));
}

// The count drawn beside the comment picture on the row that draws the post's text (the first such
// row drawn), as the row reads it now; nothing when no row draws the text.
static std::optional<std::string> commentsOnRow(const std::string& post) {
    std::shared_ptr<kit::View> row;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        for (auto up = drawn.view; drawn.text == post && !row && up; up = up->superview()) {
            if (std::dynamic_pointer_cast<kit::TableViewCell>(up)) {
                row = up;
            }
        }
    }
    const auto picture = kit::Image::named("message");
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (!row || !drawn.view->isDescendantOf(row)) {
            continue;
        }
        for (auto up = drawn.view; up && up != row; up = up->superview()) {
            if (auto button = std::dynamic_pointer_cast<kit::Button>(up);
                button && picture && button->currentImage() == picture) {
                return drawn.text;
            }
        }
    }
    return std::nullopt;
}

// A comment sent on a post's detail counts on the row the post was opened from, once back on its
// list: the feed's, and my circle's list of my own posts.
TEST_F(CircleJourney, ACommentSentOnAPostCountsOnTheRowItWasOpenedFrom) {
    struct Case {
        const char* list;
        bool myCircle; // the list of my own posts, through the bar's my circle
        const char* post;
        const char* comment;
    };
    const Case cases[] = {
        {"the feed", false, "清晨的操场，只有我和一只猫。", "拍得真好"},
        {"my posts", true, "图书馆五楼的晚霞，今天复习也值了。", "明天还去"},
    };
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    std::size_t sent = 0;
    for (const auto& each : cases) {
        SCOPED_TRACE(each.list);
        if (each.myCircle) {
            ASSERT_NO_FATAL_FAILURE(openMyCircle());
        }
        ASSERT_TRUE(kit::testing::scrollUntilDrawn(each.post));
        settle();
        // The row's foot, where its counts stand, may still lie below the screen's edge.
        const auto middle = kit::Screen::main().bounds().center();
        for (int drags = 0; drags < 4 && !commentsOnRow(each.post); ++drags) {
            kit::testing::dragFrom(middle, 0, -120);
            settle();
        }
        const auto before = commentsOnRow(each.post);
        ASSERT_TRUE(before) << kit::testing::describeScreen();
        const long count = std::stol(*before);
        ASSERT_TRUE(kit::testing::tapText(each.post));
        kit::testing::advance(1);
        ASSERT_TRUE(wait([&] { return shows("详情") && shows("评论(" + std::to_string(count) + ")"); }))
            << kit::testing::describeScreen();
        settle();
        ASSERT_TRUE(touchWhereDrawn(CustomKeyboard::kPlaceholderText));
        settle();
        ASSERT_TRUE(kit::testing::type(each.comment));
        ASSERT_TRUE(kit::testing::tapImage(CustomKeyboard::kSendImage));
        ASSERT_TRUE(wait([&] { return sentTo("circle/main/comment") == sent + 1; }));
        ++sent;
        settle();
        EXPECT_EQ(lastSent("circle/main/comment", "text"), each.comment);
        // The stand-in has the comment before the app has its answer: the new count is waited for.
        EXPECT_TRUE(wait([&] { return shows("评论(" + std::to_string(count + 1) + ")"); }))
            << kit::testing::describeScreen();
        ASSERT_TRUE(goBack());
        settle();
        ASSERT_TRUE(wait([&] { return !shows("详情") && commentsOnRow(each.post).has_value(); }))
            << kit::testing::describeScreen();
        EXPECT_EQ(commentsOnRow(each.post).value_or(""), std::to_string(count + 1))
            << "the row of \"" << each.post << "\" on " << each.list << " after a comment on its post\n"
            << kit::testing::describeScreen();
    }
}

// A post longer than its box: the line being typed stays in the box, and the wheel (a finger
// dragged over the text) brings its start back.
TEST_F(CircleJourney, ALongPostScrollsInItsBoxAndKeepsTheTypedLineInSight) {
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    auto buttons = barButtons();
    ASSERT_GE(buttons.size(), 2u);
    ASSERT_TRUE(kit::testing::tap(buttons[0]));
    kit::testing::advance(1);
    ASSERT_TRUE(tapTopButton("摄影"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("[摄影]"); }));
    std::string text;
    for (int i = 1; i <= 40; ++i) {
        text += "第" + std::to_string(i) + "句：湖边的晨光很好。";
    }
    ASSERT_TRUE(kit::testing::type(text));
    auto box =
        kit::testing::findView<kit::TextView>(window, [](const kit::TextView& v) { return v.isEditing(); });
    ASSERT_TRUE(box);
    const auto caret = box->caretRect();
    EXPECT_GE(caret.minY(), 0);
    EXPECT_LE(caret.maxY(), box->bounds().height());
    EXPECT_GT(box->contentOffset().y, 0);
    EXPECT_TRUE(save("20-long-post"));
    const auto middle = kit::testing::screenCenter(box);
    auto& app = kit::Application::shared();
    app.sendTouch(kit::TouchPhase::Began, middle);
    for (int step = 1; step <= 20; ++step) {
        app.sendTouch(kit::TouchPhase::Moved, {middle.x, middle.y + 40.0 * step});
    }
    app.sendTouch(kit::TouchPhase::Ended, {middle.x, middle.y + 800});
    settle();
    EXPECT_EQ(box->contentOffset().y, 0);
    EXPECT_TRUE(save("21-long-post-start"));
}

TEST_F(CircleJourney, TheStudentPublishesWithThreePicturesFindsItInMyCircleAndDeletesIt) {
    for (const auto& color : {kit::Color::redColor(), kit::Color::greenColor(), kit::Color::blueColor()}) {
        kit::PhotoLibrary::saveImage(kit::Image::imageWithColor(color, {60, 60}), "相册", nullptr);
    }
    kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest&, kit::PhotoPicker::Answer answer) {
        answer(kit::PhotoLibrary::assets("相册"));
    });
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    // The write button; on "全部" the group is chosen first.
    auto buttons = barButtons();
    ASSERT_GE(buttons.size(), 2u);
    ASSERT_TRUE(kit::testing::tap(buttons[0]));
    kit::testing::advance(1);
    ASSERT_TRUE(shows("请选择发布类型"));
    EXPECT_TRUE(save("09-choose-group"));
    // Every group is offered whole, the last one ("树洞") too: its button lies inside the panel
    // that shows the choices, and its title is drawn uncut.
    std::optional<kit::testing::DrawnText> last;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == "树洞") {
            last = drawn;
        }
    }
    ASSERT_TRUE(last) << kit::testing::describeScreen();
    auto title = last->view;
    auto button = title->superview();
    ASSERT_TRUE(button);
    std::shared_ptr<kit::View> panel = button->superview();
    ASSERT_TRUE(std::dynamic_pointer_cast<kit::ScrollView>(panel));
    const auto buttonFrame = button->convertRectTo(button->bounds(), nullptr);
    const auto panelFrame = panel->convertRectTo(panel->bounds(), nullptr);
    EXPECT_TRUE(panelFrame.contains(buttonFrame))
        << buttonFrame.size.height << " in " << panelFrame.size.height;
    EXPECT_EQ(last->frame, title->convertRectTo(title->bounds(), nullptr));
    ASSERT_TRUE(tapTopButton("摄影"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("[摄影]"); }));
    // The text box is being edited as the screen opens: the person types straight away.
    ASSERT_TRUE(kit::testing::type("湖边的三张照片"));
    auto add = kit::testing::findView<kit::Button>(window, [](const kit::Button& button) {
        return button.currentImage() && button.currentImage() == kit::Image::named("addBtn");
    });
    ASSERT_TRUE(add);
    ASSERT_TRUE(kit::testing::tap(add));
    kit::testing::advance(1);
    // The thumbnails are counted on the screen itself, beside the add button: the popup's own
    // buttons leave the window half a second after the pictures come in, and a count over the
    // whole window is back where it was once the pictures land before the clock has moved on.
    const auto screen = add->superview();
    ASSERT_TRUE(screen);
    const std::size_t buttonsBefore = kit::testing::findViews<kit::Button>(screen).size();
    ASSERT_TRUE(tapText("从相册选择") || tapButton("从相册选择"));
    kit::testing::advance(1);
    // The files are read off the main loop: the three pictures' thumbnails come in after.
    ASSERT_TRUE(
        waitMoving([&] { return kit::testing::findViews<kit::Button>(screen).size() >= buttonsBefore + 3; }));
    settle();
    EXPECT_TRUE(save("10-publish"));
    ASSERT_TRUE(tapButton("发布"));
    wait([&] { return sentTo("circle/main/add") == 1; });
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/add") == 1; }));
    // The feed takes the new post in: its tab is fetched again.
    ASSERT_TRUE(
        wait([&] { return sentTo("circle/main/listsort") == 2 && sentTo("circle/main/circlesinfo") == 2; }));
    settle();
    std::string info;
    for (const auto& request : standIn.requests()) {
        if (request.route == "circle/main/add") {
            info = request.field("info");
        }
    }
    EXPECT_EQ(kit::json::parse(info).array().value_or(kit::Array()).count(), 3u) << info;
    EXPECT_EQ(sentTo("circle/main/add"), 1u) << "one tap publishes once";
    EXPECT_TRUE(save("11-published"));
    // The feed she is back on holds it, below the pinned posts.
    EXPECT_TRUE(kit::testing::scrollUntilDrawn("湖边的三张照片")) << kit::testing::describeScreen();

    // My circle opens on my posts; the new one is there, and goes at once.
    ASSERT_NO_FATAL_FAILURE(openMyCircle());
    ASSERT_TRUE(wait([&] { return showsPart("湖边的三张照片"); }));
    settle();
    EXPECT_TRUE(save("12-my-circle"));
    auto mine = visibleTable();
    ASSERT_TRUE(mine);
    ASSERT_TRUE(scrollIntoSight(mine, "湖边的三张照片"));
    kit::testing::drag(mine, -60);
    kit::testing::advance(1);
    // The delete button of that post's row: the first one drawn below its text.
    auto text = kit::testing::findLabel(window, "湖边的三张照片");
    ASSERT_TRUE(text);
    const double textY = kit::testing::screenCenter(text).y;
    std::shared_ptr<kit::Button> remove;
    for (const auto& button : kit::testing::findViews<kit::Button>(window, [](const kit::Button& b) {
             return kit::testing::isVisible(b) && b.currentTitle() == std::string("删除");
         })) {
        const double y = kit::testing::screenCenter(button).y;
        if (y > textY && (!remove || y < kit::testing::screenCenter(remove).y)) {
            remove = button;
        }
    }
    ASSERT_TRUE(remove);
    ASSERT_TRUE(kit::testing::tap(remove));
    kit::testing::advance(1);
    EXPECT_FALSE(shows("确认")) << "nothing is asked";
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/delete") == 1; }));
    settle();
    mine = visibleTable();
    ASSERT_TRUE(mine);
    const auto left = kit::testing::allTexts(mine);
    EXPECT_EQ(std::count(left.begin(), left.end(), "湖边的三张照片"), 0);
    EXPECT_TRUE(save("13-deleted"));
    kit::PhotoPicker::setChooser(nullptr);
}

// Escape is the phone's back, one level at a time, the open overlay first: the group chooser
// closes without a choice and the feed stays; on the compose screen the picture popover closes and
// the typed text stays, then the compose screen goes; on a post's detail the share sheet closes
// without a share, then the detail goes.
TEST_F(CircleJourney, EscapeClosesTheChooserThePopoverAndTheShareSheetOneLevelAtATime) {
    using kit::testing::Key;
    using kit::testing::press;
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    auto buttons = barButtons();
    ASSERT_GE(buttons.size(), 2u);
    ASSERT_TRUE(kit::testing::tap(buttons[0]));
    kit::testing::advance(1);
    ASSERT_TRUE(shows("请选择发布类型"));
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(shows("请选择发布类型")) << kit::testing::describeScreen();
    EXPECT_TRUE(showsPart("清晨的操场"));

    ASSERT_TRUE(kit::testing::tap(buttons[0]));
    kit::testing::advance(1);
    ASSERT_TRUE(tapTopButton("摄影"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("[摄影]"); }));
    ASSERT_TRUE(kit::testing::type("湖边的三张照片"));
    auto add = kit::testing::findView<kit::Button>(window, [](const kit::Button& button) {
        return button.currentImage() && button.currentImage() == kit::Image::named("addBtn");
    });
    ASSERT_TRUE(add);
    ASSERT_TRUE(kit::testing::tap(add));
    kit::testing::advance(1);
    ASSERT_TRUE(shows("从相册选择")) << kit::testing::describeScreen();
    EXPECT_TRUE(save("escape-popover"));
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(shows("从相册选择")) << kit::testing::describeScreen();
    EXPECT_TRUE(shows("[摄影]"));
    // What was typed is still in the box.
    EXPECT_TRUE(kit::testing::findView<kit::TextView>(
        window, [](const kit::TextView& box) { return box.text() == "湖边的三张照片"; }));
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(shows("[摄影]")) << kit::testing::describeScreen();
    EXPECT_TRUE(showsPart("清晨的操场"));
    EXPECT_EQ(sentTo("circle/main/add"), 0u);

    ASSERT_TRUE(kit::testing::tapTextPart("清晨的操场，只有我和一只猫。"));
    kit::testing::advance(1);
    ASSERT_TRUE(wait([&] { return shows("详情"); }));
    settle();
    ASSERT_TRUE(kit::testing::tapImage("share"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("微信好友") && shows("取消"); }));
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(shows("微信好友")) << kit::testing::describeScreen();
    EXPECT_TRUE(shows("详情"));
    EXPECT_EQ(sentTo("share/share"), 0u);
    EXPECT_TRUE(press(Key::Escape));
    settle();
    EXPECT_FALSE(shows("详情")) << kit::testing::describeScreen();
    EXPECT_TRUE(showsPart("清晨的操场"));
}

TEST_F(CircleJourney, TheStudentReadsThePostsTheyCommentedOnAndOpensTheirOwnPageFromAComment) {
    openCircle();
    ASSERT_TRUE(wait([&] { return showsPart("清晨的操场"); }));
    settle();
    // My posts first; among them the sunset post, which the student commented on too.
    ASSERT_NO_FATAL_FAILURE(openMyCircle());

    // The commented posts: each row the student's comment over the post it was written on.
    ASSERT_TRUE(tapButton("我的评论"));
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/mycommentcircles") == 1; }));
    settle();
    ASSERT_TRUE(waitDrawn("五点四十左右，刚好日落")) << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawn("羡慕，我还在宿舍睡觉")) << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawnPart("图书馆五楼的晚霞"));
    EXPECT_TRUE(save("18-my-comments"));

    // The student's head beside their own name opens their page. The name heads the row; the
    // head stands left of it, 30 points from the name's start and 9 below its middle.
    std::optional<kit::Rect> name;
    for (const auto& drawn : kit::testing::drawnTexts()) {
        if (drawn.text == "小雨" && (!name || drawn.frame.midY() < name->midY())) {
            name = drawn.frame;
        }
    }
    ASSERT_TRUE(name) << kit::testing::describeScreen();
    kit::testing::tapAt(kit::Point(name->minX() - 30, name->midY() + 9));
    kit::testing::advance(1);
    settle();
    EXPECT_EQ(kit::testing::topTitle().value_or(""), "小雨") << kit::testing::describeScreen();
    EXPECT_TRUE(save("19-own-page"));
}

TEST_F(CircleJourney, OfflineTheCachedFeedStillReads) {
    openCircle();
    ASSERT_TRUE(
        wait([&] { return shows("摄影") && showsPart("清晨的操场") && showsPart("晚上的星空太美了"); }));
    // The first page of posts below the pinned ones has arrived too.
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/circlesinfo") == 1; }));
    settle();
    EXPECT_TRUE(save("14-read-online"));

    // The servers stop answering; the person ends the app and starts it again. Nothing tells the
    // app beforehand: its requests fail. The account is remembered: the tab bar shows without a
    // login.
    standIn.stop();
    delegate = relaunch();
    window = kit::Application::shared().keyWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitDrawn("首页")) << kit::testing::describeScreen();
    EXPECT_FALSE(kit::testing::isDrawn("欢迎登录"));
    EXPECT_TRUE(save("15-relaunched-offline"));

    // The circle tab reads the groups and the posts from the device. A finger reaches the tab: no
    // indicator holds the screen.
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    pellak::testing::settle();
    ASSERT_TRUE(waitDrawn("全部")) << kit::testing::describeScreen();
    EXPECT_TRUE(shows("摄影"));
    EXPECT_TRUE(waitDrawn("置顶")) << kit::testing::describeScreen();
    EXPECT_TRUE(showsPart("晚上的星空太美了"));
    EXPECT_TRUE(showsPart("清晨的操场"));
    EXPECT_TRUE(save("16-cached-feed"));
    // Below the pinned posts, the newest post of the page read online.
    ASSERT_TRUE(kit::testing::scrollUntilDrawn("校车时刻表改了，大家注意一下。"))
        << kit::testing::describeScreen();
    pellak::testing::settle();
    EXPECT_TRUE(save("17-cached-post"));
}

// With every request failing the circle is not left blank. Without groups kept on the device, it
// says why, the write button says it has no group to publish into, and "重新加载" brings the
// groups once the servers answer. With groups and posts kept, the feed reads them as when offline
// and says the request failed.
TEST_F(CircleJourney, WithItsRequestsFailingTheFeedSaysSoAndReadsWhatWasKept) {
    ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
    window = kit::Application::shared().keyWindow();
    ASSERT_TRUE(window);
    settleRequests();
    ASSERT_TRUE(wait([] { return !MyMBProgressHUD::isShow(); }));
    standIn.setFailingAll(true);
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    pellak::testing::settle();
    EXPECT_TRUE(toasted("请检查你的网络"));
    ASSERT_TRUE(waitDrawn("重新加载")) << kit::testing::describeScreen();
    EXPECT_FALSE(shows("全部"));
    auto buttons = barButtons();
    ASSERT_FALSE(buttons.empty());
    ASSERT_TRUE(kit::testing::tap(buttons.front()));
    pellak::testing::settle();
    EXPECT_TRUE(toasted("圈子分组加载失败，请检查网络后重试"));
    EXPECT_TRUE(save("18-no-groups"));

    standIn.setFailingAll(false);
    ASSERT_TRUE(tapOn("重新加载"));
    pellak::testing::settle();
    ASSERT_TRUE(wait([&] { return shows("摄影") && showsPart("清晨的操场"); }))
        << kit::testing::describeScreen();
    ASSERT_TRUE(wait([&] { return sentTo("circle/main/circlesinfo") >= 1; }));
    settle();

    // A group whose list fails with nothing kept says why, in words drawn whole, over 重新加载.
    standIn.setFailingAll(true);
    ASSERT_TRUE(tapOn("摄影"));
    pellak::testing::settle();
    ASSERT_TRUE(waitDrawn("重新加载")) << kit::testing::describeScreen();
    EXPECT_TRUE(kit::testing::isDrawn("加载失败，请检查你的网络是否连接正常"))
        << kit::testing::describeScreen();
    EXPECT_TRUE(save("18-group-failed"));
    standIn.setFailingAll(false);
    settle();

    // Started again with the servers failing: the kept groups and posts, and why nothing new came.
    standIn.setFailingAll(true);
    delegate = relaunch();
    window = kit::Application::shared().keyWindow();
    ASSERT_TRUE(window);
    ASSERT_TRUE(waitDrawn("首页")) << kit::testing::describeScreen();
    pellak::testing::settle();
    ASSERT_TRUE(kit::testing::tapTab("校园圈"));
    pellak::testing::settle();
    ASSERT_TRUE(waitDrawn("全部")) << kit::testing::describeScreen();
    EXPECT_TRUE(shows("摄影"));
    EXPECT_TRUE(wait([&] { return showsPart("晚上的星空太美了") && showsPart("清晨的操场"); }))
        << kit::testing::describeScreen();
    std::string told;
    for (const auto& text : kit::ToastCenter::defaultCenter().history()) {
        told += text + "|";
    }
    EXPECT_TRUE(toasted("请检查你的网络")) << told;
    EXPECT_TRUE(save("19-kept-feed-failing"));
}

} // namespace
} // namespace pellak::testing
