// The home screen: its header texts, its tiles and their badges and taps, and the tile grid's
// layout, drag and drop (the last slot included) and removal.

#include "src/app/AppFixture.h"

#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/KLTileView.h"
#include "kit/foundation/Settings.h"
#include "store/ConfigureServiceTool.h"
#include "store/ObjectStore.h"
#include "util/Common.h"

#include "Entity/ModuleVO.h"
#include "Entity/SingleRemindVO.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/net/HTTPRequestOperation.h"
#include "kit/render/Renderer.h"
#include "kit/services/ImageLoader.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/Window.h"
#include "support/Helpers.h"
#include "support/TestServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

// Exercises the home screen from its parts up to the whole. The header texts come from static
// functions and are checked without a screen. The grid tests run a bare KLTileView against
// GridSource, which serves as its data source and its delegate, so what the grid reports can be
// compared with what it shows. The icon tests load pictures from a test server, and the last group
// puts the real controller into a navigation stack in a window. Tests replace the data first, then
// call reloadData, and advance the clock where a change is animated or delayed.
const kit::Font kFont = kit::Font::systemFont(14);

// Size 40 marks an enlarged character, while the tests pass a 14 point base font. A character
// without a font counts as not enlarged. The index counts characters and not bytes: in "03月05日"
// the day's digits stand at 3 and 4, as 月 takes one place.
bool isBig(const kit::AttributedString& text, std::size_t index) {
    auto font = text.attributesAt(index).font;
    return font && font->pointSize() == 40;
}

// ---- Header texts ------------------------------------------------------------------------------

TEST(HomeHeaderTest, DateAndWeekdayWithMonthAndDayLarge) {
    struct Case {
        // Seconds since 1970. The second case is 15:59 UTC, which is 23:59 at UTC+8, so a zone
        // further east would already show the 23rd.
        double seconds;
        const char* text;
    };
    const std::vector<Case> cases = {{1772683200, "03月05日 周四"}, {1795363140, "11月22日 周天"}};
    for (const auto& c : cases) {
        auto text = AppMainObject::timeText(kit::Date(c.seconds), kFont);
        EXPECT_EQ(text.string(), c.text);
        // Places 0 and 1 are the month's digits and 3 and 4 the day's. The signs 月 at 2 and 日 at 5
        // between and after them keep the normal size.
        for (std::size_t i : {0u, 1u, 3u, 4u}) {
            EXPECT_TRUE(isBig(text, i)) << c.text << " " << i;
        }
        EXPECT_FALSE(isBig(text, 2));
        EXPECT_FALSE(isBig(text, 5));
    }
}

// No stored value gives no text at all, which differs from a stored value that is zero, negative
// or not a number: those give the holiday text. A positive week may be stored as a string or as an
// integer.
TEST(HomeHeaderTest, TeachingWeek) {
    struct Case {
        kit::Value stored;
        std::optional<std::string> text;
        // The enlarged characters are the half-open range from bigFrom to bigFrom + bigLength. In
        // "第12教学周" that is 1 and 2, the digits; a length of 0 means none is enlarged.
        std::size_t bigFrom, bigLength;
    };
    const std::vector<Case> cases = {
        {kit::Value(), std::nullopt, 0, 0},     {kit::Value("0"), "放假中", 0, 0},
        {kit::Value("-3"), "放假中", 0, 0},     {kit::Value("abc"), "放假中", 0, 0},
        {kit::Value("12"), "第12教学周", 1, 2}, {kit::Value(std::int64_t{3}), "第3教学周", 1, 1},
    };
    for (const auto& c : cases) {
        auto text = AppMainObject::teachWeekText(c.stored, kFont);
        ASSERT_EQ(text.has_value(), c.text.has_value());
        // The assertion before has made sure that both sides agree on having no text, so there is
        // nothing further to compare and text must not be dereferenced.
        if (!text) {
            continue;
        }
        EXPECT_EQ(text->string(), *c.text);
        for (std::size_t i = 0; i < text->length(); ++i) {
            EXPECT_EQ(isBig(*text, i), i >= c.bigFrom && i < c.bigFrom + c.bigLength) << *c.text << " " << i;
        }
    }
}

// A reminder lacking its content or its day falls back to the same prompt as no reminder, and day
// "0" has a wording of its own without a number.
TEST(HomeHeaderTest, NearestCountdown) {
    // Builds a reminder with just the two fields the countdown reads here. Passing nullopt leaves
    // the field unset, which differs from an empty string.
    auto remind = [](std::optional<std::string> content, std::optional<std::string> day) {
        auto vo = std::make_shared<SingleRemindVO>();
        vo->content = std::move(content);
        vo->day = std::move(day);
        return vo;
    };
    struct Case {
        std::shared_ptr<SingleRemindVO> nearest;
        const char* text;
        // The number returned along with the text depends on which of the three wordings was
        // chosen: 14 for the prompt, 0 for today and 9 for days to come.
        double constraint;
        // The number of days starts after 离, the content and 还有, so at the content's length plus
        // 3: "四级考试" has 4 characters, which puts the 5 at place 7, and "放假" has 2, which puts 12
        // at places 5 and 6.
        std::size_t bigFrom, bigLength;
    };
    const std::vector<Case> cases = {
        {nullptr, "点击添加倒计时提醒", 14, 0, 0},
        {remind("考试", "0"), "考试今天", 0, 0, 0},
        {remind("四级考试", "5"), "离四级考试还有5天", 9, 7, 1},
        {remind("放假", "12"), "离放假还有12天", 9, 5, 2},
        {remind("", "5"), "点击添加倒计时提醒", 14, 0, 0},
        {remind("考试", std::nullopt), "点击添加倒计时提醒", 14, 0, 0},
    };
    for (const auto& c : cases) {
        auto countdown = AppMainObject::countdownText(c.nearest, kFont);
        EXPECT_EQ(countdown.text.string(), c.text);
        EXPECT_EQ(countdown.constraint, c.constraint) << c.text;
        for (std::size_t i = 0; i < countdown.text.length(); ++i) {
            EXPECT_EQ(isBig(countdown.text, i), i >= c.bigFrom && i < c.bigFrom + c.bigLength) << c.text << i;
        }
    }
}

// ---- Tile grid ---------------------------------------------------------------------------------

class GridSource : public KLTileViewDataSource, public KLTileViewDelegate {
public:
    // One entry for each tile, in the order the source believes the grid to show. It must follow
    // the moves the grid reports, or the next reload would undo them.
    std::vector<std::string> types;
    // The moves as the grid reported them, as pairs of the old and the new index. An empty list
    // proves that a drag had no effect.
    std::vector<std::pair<int, int>> moves;
    std::vector<std::string> deleted;
    // Stays at -1 until the grid reports a page count, so a missing report can't pass for a real
    // number.
    int pages = -1;
    int tileViewNumberOfCells(KLTileView&) override { return static_cast<int>(types.size()); }
    // Without an image address the tile has no icon to load. The same string serves as name and
    // type, so order() can read the tile's place in the list back from cell->type.
    std::shared_ptr<MainCell> tileViewCellForIndex(KLTileView&, int index) override {
        auto cell = MainCell::getInstanceWithNib();
        cell->setCellWithImage(std::nullopt, types[static_cast<std::size_t>(index)],
                               types[static_cast<std::size_t>(index)]);
        return cell;
    }
    kit::Size tileViewSizeForCells(KLTileView&) override { return {100, 90}; }
    // The new index counts in the list after the tile has been taken out, so the erase must come
    // first. Moving 0 to 2 in m0 to m4 leaves m1 m2 m3 m4 and then gives m1 m2 m0 m3 m4. For the
    // last slot, 4, the insert falls on the end of the shortened list, which is allowed. The
    // indices aren't checked here.
    void tileViewMoveCellAtIndex(KLTileView&, int from, int to) override {
        moves.emplace_back(from, to);
        auto type = types[static_cast<std::size_t>(from)];
        types.erase(types.begin() + from);
        types.insert(types.begin() + to, type);
    }
    // Records the type but leaves types as it is, so after a removal the grid's own cells show the
    // result and a reload would bring the tile back.
    void tileViewDeleteType(KLTileView&, const std::string& type) override { deleted.push_back(type); }
    void changeSuperPageNum(int count) override { pages = count; }
};

// With cells of 100 by 90, the 300 by 270 grid holds three columns and three rows, so nine tiles
// fill a page. The positions and page counts in these tests follow from that. No window is needed
// except where touches are played.
class TileGridTest : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        source = std::make_shared<GridSource>();
        grid = kit::create<KLTileView>(kit::Rect(0, 0, 300, 270));
        grid->dataSource = source;
        grid->delegate = source;
    }
    // Replaces the whole list with m0, m1 and so on and lets the grid read it again. The recorded
    // moves and deletions are left alone, so a test that loads repeatedly clears them itself.
    void load(int count) {
        source->types.clear();
        for (int i = 0; i < count; ++i) {
            source->types.push_back("m" + std::to_string(i));
        }
        grid->reloadData();
    }
    // Reads the order from the grid's cells and not from the source, so that the two can be
    // checked against each other.
    std::vector<std::string> order() const {
        std::vector<std::string> types;
        for (const auto& cell : grid->cells) {
            types.push_back(cell->type);
        }
        return types;
    }
    // The centre of slot i of the first page.
    static kit::Point slot(int i) { return {(i % 3) * 100 + 50.0, (i / 3) * 90 + 45.0}; }
    std::shared_ptr<GridSource> source;
    std::shared_ptr<KLTileView> grid;
};

// The page count is the number of tiles divided by nine, rounded up: 9 tiles fit on one page, 10
// need a second and 19 a third.
TEST_F(TileGridTest, LaysOutRowsThenPages) {
    struct Case {
        int count;
        int pages;
    };
    for (const auto& c : std::vector<Case>{{1, 1}, {9, 1}, {10, 2}, {18, 2}, {19, 3}}) {
        load(c.count);
        EXPECT_EQ(grid->page, c.pages) << c.count;
        EXPECT_EQ(source->pages, c.pages) << c.count;
        // The dots are hidden as long as there is just one page to show.
        EXPECT_EQ(grid->pageControl->isHidden(), c.pages < 2);
    }
    load(10);
    // Tile 4 is in the second column and second row. Tile 9 opens the second page, so its x starts
    // one page width to the right while its y returns to 0. Two pages of 300 make the content 600
    // wide.
    EXPECT_EQ(grid->cells[4]->frame(), kit::Rect(100, 90, 100, 90));
    EXPECT_EQ(grid->cells[9]->frame(), kit::Rect(300, 0, 100, 90));
    EXPECT_EQ(grid->scroller->contentSize(), kit::Size(600, 270));
}

TEST_F(TileGridTest, AnEmptyGridMovesNothingAndKeepsItsPageCount) {
    // Four tiles first, so that the source has been told of one page. Emptying the grid must then
    // leave that 1 and not turn it into 0.
    load(4);
    load(0);
    EXPECT_TRUE(grid->cells.empty());
    EXPECT_EQ(source->pages, 1);
    // -1 is the answer for a point without a tile, though slot 0 lies inside the grid's bounds.
    EXPECT_EQ(grid->indexAtPoint(slot(0)), -1);
    // Edit mode is on, so it is the lack of a tile, and not the mode, that keeps the drag from
    // starting.
    grid->setEditing(true);
    grid->beginDrag(slot(0));
    grid->dragTo(slot(1));
    grid->endDrag();
    EXPECT_TRUE(source->moves.empty());
}

// The three drag calls may come in at any time; outside edit mode they must pass without a report
// to the delegate. The same calls in edit mode would move the tile.
TEST_F(TileGridTest, DragsOnlyInEditMode) {
    load(5);
    grid->beginDrag(slot(0));
    grid->dragTo(slot(2));
    grid->endDrag();
    EXPECT_TRUE(source->moves.empty());
}

TEST_F(TileGridTest, DropsIntoEverySlotTheLastIncluded) {
    struct Case {
        int from;
        // A point under the finger and not an index, because the grid has to work out the slot
        // itself, even for a point where no tile lies.
        kit::Point to;
        std::vector<std::string> order;
    };
    // With five tiles the last index is 4. slot(8) is the point (250, 225), past the last tile,
    // and the drop there is taken as index 4. Dropping tile 4 on its own slot leaves the order as
    // it was.
    const std::vector<Case> cases = {
        {0, slot(2), {"m1", "m2", "m0", "m3", "m4"}},
        {3, slot(0), {"m3", "m0", "m1", "m2", "m4"}},
        // The last slot, and a finger beyond the last tile, both take the tile there.
        {0, slot(4), {"m1", "m2", "m3", "m4", "m0"}},
        {1, slot(8), {"m0", "m2", "m3", "m4", "m1"}},
        {4, slot(4), {"m0", "m1", "m2", "m3", "m4"}},
    };
    for (const auto& c : cases) {
        // The previous case has reordered both the grid and the source, so each case starts from a
        // fresh list of five.
        load(5);
        source->moves.clear();
        grid->setEditing(true);
        grid->beginDrag(slot(c.from));
        grid->dragTo(c.to);
        grid->endDrag();
        // Gives the tiles time to glide to their slots; the order and the centres are compared
        // after that.
        kit::testing::advance(1);
        EXPECT_EQ(order(), c.order) << c.from;
        // The data source was kept in step from the grid's own indices.
        EXPECT_EQ(source->types, c.order) << c.from;
        // -1 means that no tile is being held, so the next drag starts afresh.
        EXPECT_EQ(grid->activeCellIndex, -1);
        // Each tile settles in its slot (wobbling about its centre).
        for (std::size_t i = 0; i < grid->cells.size(); ++i) {
            EXPECT_EQ(grid->cells[i]->center(), kit::Point((i % 3) * 100.0 + 50, (i / 3) * 90.0 + 45)) << i;
        }
    }
}

TEST_F(TileGridTest, ALongPressOnATileStartsEditModeWithTheWobble) {
    load(5);
    // The touches are played on views, so here the grid is put into a key window and laid out
    // before the first one.
    auto window = kit::create<kit::Window>(kit::Rect(0, 0, 320, 480));
    window->addSubview(grid);
    window->makeKeyAndVisible();
    kit::Application::shared().layoutWindows();
    ASSERT_FALSE(grid->editing);
    // A short press is no long press.
    ASSERT_TRUE(kit::testing::tap(grid->cells[1]->tapView));
    EXPECT_FALSE(grid->editing);

    // Pressing one tile changes the whole grid: the loop below expects every tile, and not just
    // the pressed one, to be in edit mode.
    ASSERT_TRUE(kit::testing::longPress(grid->cells[1]->tapView, 1));
    kit::testing::advance(1);
    EXPECT_TRUE(grid->editing);
    for (const auto& cell : grid->cells) {
        EXPECT_EQ(cell->state(), 1);
        EXPECT_FALSE(cell->deleteButton->isHidden());
        // With the content button disabled a tap on a tile being edited doesn't open it.
        EXPECT_FALSE(cell->contentButton->isEnabled());
        // Turning to and fro for ever.
        EXPECT_FALSE(cell->transform().isIdentity());
        // Asserted, because at() on the next line throws when the animation is missing.
        ASSERT_TRUE(cell->propertyAnimations().count("transform"));
        EXPECT_TRUE(std::isinf(cell->propertyAnimations().at("transform").repeatCount));
    }
    // Leaving edit mode stops the wobble and takes the delete buttons away.
    grid->setEditing(false);
    kit::testing::advance(1);
    for (const auto& cell : grid->cells) {
        EXPECT_EQ(cell->state(), 0);
        EXPECT_TRUE(cell->deleteButton->isHidden());
        EXPECT_TRUE(cell->transform().isIdentity());
    }
}

TEST_F(TileGridTest, ThePageDotsFollowTheScroller) {
    // Adds a record of the current page, which GridSource doesn't keep.
    struct Listener : GridSource {
        std::vector<int> current;
        void changeSuperPageConPoint(int page) override { current.push_back(page); }
    };
    auto listener = std::make_shared<Listener>();
    // The listener takes the place of the fixture's source, so load() can't be used here: it fills
    // the fixture's source. Nineteen tiles make three pages of nine, nine and one.
    grid->dataSource = listener;
    grid->delegate = listener;
    for (int i = 0; i < 19; ++i) {
        listener->types.push_back("m" + std::to_string(i));
    }
    grid->reloadData();
    ASSERT_EQ(grid->page, 3);
    // The dot follows the nearest page, with the turn at half a page, 150: an offset of 140 still
    // belongs to page 0 and 160 to page 1. Each step lands on another page than the one before, so
    // a dot that failed to move would show.
    for (const auto& [x, page] :
         std::vector<std::pair<double, int>>{{300, 1}, {600, 2}, {140, 0}, {160, 1}}) {
        grid->scroller->setContentOffset({x, 0});
        EXPECT_EQ(grid->pageControl->currentPage(), page) << x;
        ASSERT_FALSE(listener->current.empty());
        EXPECT_EQ(listener->current.back(), page) << x;
    }
}

TEST_F(TileGridTest, RemovalTellsTheTypeAndClosesTheGap) {
    load(4);
    // Holding the tile here keeps it alive after the grid lets go of it, so that its superview can
    // be read and its button pressed once more.
    auto removed = grid->cells[1];
    removed->clickDeleteButton();
    kit::testing::advance(1);
    EXPECT_EQ(source->deleted, std::vector<std::string>{"m1"});
    EXPECT_EQ(order(), (std::vector<std::string>{"m0", "m2", "m3"}));
    // The tile m2 has moved from x 200 into the gap at x 100.
    EXPECT_EQ(grid->cells[1]->frame().origin, kit::Point(100, 0));
    EXPECT_EQ(removed->superview(), nullptr);
    // A tile no longer in the grid is ignored.
    removed->clickDeleteButton();
    EXPECT_EQ(source->deleted.size(), 1u);
}

// ---- Tile icons ----------------------------------------------------------------------------------

class TileIconTest : public kit::testing::ServerTest {
protected:
    // Waits for the network's answers first and then lets the work they set off run out. False
    // means that one of the two didn't finish, and after the first failure the second isn't tried.
    static bool drained() {
        return kit::net::HTTPRequestOperation::waitForPendingDeliveries(10) && kit::testing::runUntilIdle();
    }
    // The load starts at once and ends when the tile is destroyed, so the caller must keep the
    // returned tile for as long as it wants the icon.
    std::shared_ptr<MainCell> tile(const std::string& path) {
        auto cell = MainCell::getInstanceWithNib();
        cell->setCellWithImage(server.url(path), "模块", "202");
        return cell;
    }
};

TEST_F(TileIconTest, TheIconShowsWhenItArrivesAndAFailedOneLeavesNone) {
    server.route(
        "GET", "/icon.png",
        kit::testing::ServerReply::text(kit::testing::pngBytes(kit::Color::blueColor()), "image/png"));
    // The reply succeeds and calls itself a PNG, so it is the decoding that fails here and not the
    // request, unlike /missing.png, which has no route.
    server.route("GET", "/broken.png", kit::testing::ServerReply::text("not a picture", "image/png"));
    auto good = tile("/icon.png");
    auto missing = tile("/missing.png");
    auto broken = tile("/broken.png");
    // The two tiles without an icon prove something only once their loads are over; before that
    // they would be bare anyway.
    ASSERT_TRUE(drained());
    EXPECT_TRUE(good->imageButton->imageForState(kit::ControlStateNormal));
    EXPECT_FALSE(missing->imageButton->imageForState(kit::ControlStateNormal));
    EXPECT_FALSE(broken->imageButton->imageForState(kit::ControlStateNormal));
    // A cached icon shows at once on a new tile.
    auto again = tile("/icon.png");
    EXPECT_TRUE(again->imageButton->imageForState(kit::ControlStateNormal));
}

TEST_F(TileIconTest, ALoadStillRunningEndsWithItsTileOrItsNextIcon) {
    // The server never finishes these replies: only a cancel ends the exchanges.
    server.routeRaw("/slow.png",
                    kit::testing::RawReply::bytes("HTTP/1.1 200 OK\r\n", kit::testing::RawReply::End::Stall));
    auto cell = MainCell::getInstanceWithNib();
    cell->setCellWithImage(server.rawURL("/slow.png"), "模块", "202");
    // Waits until the first download is really under way, so that the next call has something to
    // replace.
    ASSERT_TRUE(kit::testing::runUntil([&] { return kit::ImageLoader::shared().downloadCount() == 1; }, 20));
    // The query makes this another address. One download and not two must remain after the change,
    // so the tile's earlier load has to give way to the new one.
    cell->setCellWithImage(server.rawURL("/slow.png?2"), "模块", "202");
    ASSERT_TRUE(kit::testing::runUntil([&] { return kit::ImageLoader::shared().downloadCount() == 1; }, 20));
    // Drops the last reference to the tile. As the server stalls, the exchange can end just by
    // being cancelled, and drained() would otherwise run into its time limit.
    cell.reset();
    EXPECT_TRUE(drained());
    EXPECT_EQ(kit::ImageLoader::shared().downloadCount(), 0u);
}

// ---- The home screen ---------------------------------------------------------------------------

// The home screen asks its server for the countdowns as it loads: the app fixture's loopback
// server answers (and the fixture waits for the answer).
class HomeScreenTest : public testing::AppTest {
protected:
    // The fixture's server must be up before the controller loads, as loading sends a request.
    // Making the stack the window's root shows the home screen, which is why the tests find it
    // loaded and already counted as having appeared.
    void SetUp() override {
        testing::AppTest::SetUp();
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        home = kit::create<AppMainController>();
        stack = kit::create<BSNavigationController>(home);
        window->setRootViewController(stack);
        kit::testing::runUntilIdle();
        // As when the guide run has ended: the indicator shown at load is down.
        MyMBProgressHUD::hidden();
    }
    std::shared_ptr<kit::Window> window;
    // Builds a module whose tap action has type "in" and carries the event. The code identifies
    // the tile when it is stored or deleted, and the event is what the tap hands on; the two may
    // differ, as in the test of the smallest screen.
    static std::shared_ptr<ModuleVO> module(const std::string& code, const std::string& event,
                                            const std::string& isnew = "0") {
        auto vo = std::make_shared<ModuleVO>();
        vo->module_code = code;
        vo->name = "模块" + code;
        vo->data = event;
        vo->isnew = isnew;
        vo->clickIos = ClickIOSVO::createByType("in", event, "");
        return vo;
    }
    std::shared_ptr<AppMainController> home;
    std::shared_ptr<BSNavigationController> stack;
};

TEST_F(HomeScreenTest, TilesShowNewAndRecruitmentLabelsAndTheNoticeBadge) {
    defaults().setInteger(1, "userVisible");
    defaults().setInteger(3, "noSeeSchoolMessage");
    // One module for each kind of mark: the notice tile with its unread count, the recruitment
    // label, a module flagged as new, and a plain one that shows neither label nor badge.
    home->contentArray = {module("100", "100"), module("109", "109"), module("202", "202", "1"),
                          module("203", "203")};
    home->tileView()->reloadData();
    const auto& cells = home->tileView()->cells;
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells[0]->tag, AppMainController::kNoticeTileTag);
    EXPECT_FALSE(cells[0]->schoolNumberLable->isHidden());
    EXPECT_EQ(cells[0]->schoolNumberLable->text(), "3");
    EXPECT_FALSE(cells[1]->myNewLable->isHidden());
    EXPECT_EQ(cells[1]->myNewLable->text(), "招新季");
    EXPECT_FALSE(cells[2]->myNewLable->isHidden());
    EXPECT_TRUE(cells[3]->myNewLable->isHidden());
    EXPECT_TRUE(cells[3]->schoolNumberLable->isHidden());

    // The badge is brought up to date on the tiles already there, without a reload. A count of 0
    // hides it instead of showing "0".
    defaults().setInteger(0, "noSeeSchoolMessage");
    home->refreshNoticeBadge();
    EXPECT_TRUE(cells[0]->schoolNumberLable->isHidden());
}

// The notice tile's badge goes as the tile is tapped, and shows what remains unread once the home
// screen shows again: one notice read of two leaves "1", not nothing.
TEST_F(HomeScreenTest, TheNoticeTileTappedShowsWhatRemainsUnreadOnReturn) {
    defaults().setInteger(2, "noSeeSchoolMessage");
    home->contentArray = {module("100", "100")};
    home->tileView()->reloadData();
    kit::testing::runUntilIdle();
    // Keeps hold of the label itself, so that the same badge is looked at before the tap and after
    // the return.
    const auto badge = home->tileView()->cells[0]->schoolNumberLable;
    ASSERT_TRUE(kit::testing::tap(home->tileView()->cells[0]->tapView));
    kit::testing::advance(1);
    // The stored count is still 2 at this point, so it is the tap and not a changed number that
    // hides the badge.
    EXPECT_TRUE(badge->isHidden());

    // The notices' page, where one notice of the two is read.
    stack->pushViewController(kit::create<kit::ViewController>(), false);
    kit::testing::advance(1);
    // Changed while another page covers the home screen. Nothing tells the home screen directly;
    // it has to read the number again when it returns.
    defaults().setInteger(1, "noSeeSchoolMessage");
    stack->popToRootViewController(false);
    kit::testing::advance(1);
    EXPECT_FALSE(badge->isHidden());
    EXPECT_EQ(badge->text(), "1");
}

TEST_F(HomeScreenTest, TappingATileOpensWhatTheRouterSays) {
    defaults().removeObjectForKey("userType");
    home->contentArray = {module("202", "202"), module("203", "203")};
    home->tileView()->reloadData();
    kit::testing::runUntilIdle();
    ASSERT_TRUE(kit::testing::tap(home->tileView()->cells[0]->tapView));
    kit::testing::advance(1);
    EXPECT_EQ(stack->topViewController()->className(), "MarketMainCon");
    EXPECT_FALSE(home->isTOfind);
    // Back to the home screen, so that the second tap reaches a tile and the top controller
    // checked after it is a new one.
    stack->popToRootViewController(false);
    kit::testing::advance(1);

    ASSERT_TRUE(kit::testing::tap(home->tileView()->cells[1]->tapView));
    kit::testing::advance(1);
    EXPECT_EQ(stack->topViewController()->className(), "FindLostMainCon");
    EXPECT_TRUE(home->isTOfind);
}

// On the smallest screen the grid takes two rows a page: nine tiles make two pages, and the
// indicator under the grid draws a dot for each, on the screen's white.
TEST_F(HomeScreenTest, OnTheSmallestScreenTheDotsShowEveryPage) {
    kit::Screen::main().setSize({320, 480});
    // The fixture made the window for the earlier screen size, so it has to be resized by hand
    // before the grid is laid out.
    window->setFrame(kit::Screen::main().bounds());
    for (int i = 0; i < 9; ++i) {
        home->contentArray.push_back(module(std::to_string(100 + i), "100"));
    }
    home->tileView()->reloadData();
    home->viewWillAppear(false); // lays the grid out for the screen
    kit::Application::shared().layoutWindows();
    ASSERT_EQ(home->tileView()->page, 2);
    ASSERT_EQ(home->pageCon()->numberOfPages(), 2);
    auto picture = kit::render::snapshotScreen(1);
    ASSERT_TRUE(picture);
    // Converted from the indicator's own coordinates to the window's, since the picture is read by
    // places on the screen.
    const auto area = home->pageCon()->convertRectTo(home->pageCon()->bounds(), nullptr);
    int most = 0;
    // Counts the dots along each row of pixels and keeps the highest count. Rows above and below
    // the dots give 0, and a row through their middle gives one run for each dot.
    for (int y = static_cast<int>(area.minY()); y < static_cast<int>(area.maxY()); ++y) {
        int runs = 0;
        bool inDot = false;
        for (int x = static_cast<int>(area.minX()); x < static_cast<int>(area.maxX()); ++x) {
            const auto c = picture->colorAt(x, y);
            // White adds up to 3, so a pixel counts as marked once it is clearly darker: three
            // parts of 0.8 make 2.4 and are marked, while 0.95 each makes 2.85 and is not.
            const bool marked = c.red() + c.green() + c.blue() < 2.7;
            // Adds one where a marked stretch begins and not for each marked pixel, so a dot
            // counts once however wide it is.
            runs += marked && !inDot ? 1 : 0;
            inDot = marked;
        }
        most = std::max(most, runs);
    }
    EXPECT_EQ(most, 2);
}

TEST_F(HomeScreenTest, MovesAndDeletesStoreTheCodesInTheirNewOrder) {
    home->contentArray = {module("100", "100"), module("202", "202"), module("203", "203")};
    home->tileView()->reloadData();
    // Takes 100 from the front to the end, which must leave 202, 203, 100 both in memory and in
    // the defaults.
    home->tileViewMoveCellAtIndex(*home->tileView(), 0, 2);
    auto stored = defaults().arrayForKey("AppMainType");
    ASSERT_TRUE(stored);
    EXPECT_EQ(kit::Value(*stored).isEqual(
                  kit::Value(kit::Array({kit::Value("202"), kit::Value("203"), kit::Value("100")}))),
              true);
    home->tileViewMoveCellAtIndex(*home->tileView(), 0, 9); // out of range: nothing
    home->tileViewDeleteType(*home->tileView(), "203");
    // No module has this code, so nothing is removed: of three modules two remain, after the one
    // real deletion.
    home->tileViewDeleteType(*home->tileView(), "999");
    // Read again, as the array fetched before dates from before the deletions.
    stored = defaults().arrayForKey("AppMainType");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count(), 2u);
    EXPECT_EQ(home->contentArray.size(), 2u);
}

TEST_F(HomeScreenTest, EveryAppearanceIsCountedAsAPageView) {
    // The fixture has already shown the home screen once, so each of the two logs starts with one
    // entry. One names the page and the other the controller's class.
    EXPECT_EQ(kit::Analytics::analytics().log(), std::vector<std::string>{"begin PageOne"});
    EXPECT_EQ(kit::Analytics::statistics().log(), std::vector<std::string>{"begin AppMainController"});
    stack->pushViewController(kit::create<BSViewController>(), false);
    kit::testing::runUntilIdle();
    // The leaving screen is closed before the new one begins, so the entries stay in pairs.
    EXPECT_EQ(kit::Analytics::statistics().log(),
              (std::vector<std::string>{"begin AppMainController", "end AppMainController",
                                        "begin BSViewController"}));
    EXPECT_EQ(kit::Analytics::analytics().log().size(), 3u);
}

TEST_F(HomeScreenTest, SplashTimeOfTheStoredAdvert) {
    defaults().setObject(kit::Value("10"), "userSchoolId");
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::int64_t seconds;
    };
    // Writes the advert as JSON text. The school and the period vary; "keep" is 3500 milliseconds
    // throughout, which gives 3 whole seconds, the remainder being dropped.
    auto advert = [](const char* school, const char* begin, const char* end) {
        return std::string(R"({"id":"1","schoolId":")") + school + R"(","beginTime":")" + begin +
               R"(","endTime":")" + end + R"(","keep":"3500"})";
    };
    // Just an advert for the stored school, "10", whose period includes the test's present time is
    // shown. Everything else, unreadable JSON and an empty period included, gives 0 seconds and so
    // no waiting. The first case depends on the test clock standing in December 2025.
    const std::vector<Case> cases = {
        {"showing now", advert("10", "2025-12-01 00:00:00", "2025-12-31 00:00:00"), 3},
        {"another school", advert("11", "2025-12-01 00:00:00", "2025-12-31 00:00:00"), 0},
        {"over", advert("10", "2025-11-01 00:00:00", "2025-11-30 00:00:00"), 0},
        {"no period", advert("10", "", ""), 0},
        {"not an object", std::string("[1,2]"), 0},
        {"cut off", std::string(R"({"id":"1","schoolId":"10)"), 0},
        {"nothing", std::nullopt, 0},
    };
    for (const auto& c : cases) {
        if (c.stored) {
            // Stored as bytes and not as a string, which is the form the controller reads back.
            defaults().setObject(kit::Value(kit::data::fromString(*c.stored)), DefaultService::kLoadInfoData);
        } else {
            // Needed because the case before has left its advert in the defaults.
            defaults().removeObjectForKey(DefaultService::kLoadInfoData);
        }
        EXPECT_EQ(AppMainController::delayAppMainControllerTime(), c.seconds) << c.what;
    }
}

TEST_F(HomeScreenTest, TheTitleNamesTheOneConfiguredSchool) {
    const std::string name = Common::appName().value_or("");
    // With an empty name the comparisons below would hold for a title that was not set.
    ASSERT_FALSE(name.empty());
    home->setAppTitle();
    EXPECT_EQ(home->title(), name);
    // With the school's short name configured the title gets 大学 added; without it the plain app
    // name is shown.
    kit::Settings::override(AppMainController::kSchoolShortNameSetting, kit::Value(name));
    home->setAppTitle();
    EXPECT_EQ(home->title(), name + "大学");
    // The override is set through the static Settings and not through the fixture, so the test
    // puts back an empty value itself.
    kit::Settings::override(AppMainController::kSchoolShortNameSetting, kit::Value());
}

TEST_F(HomeScreenTest, TheBannersPlaceholderIsLetGoOnceTheDownloadedBannerShows) {
    server.route(
        "GET", "/banner.png",
        kit::testing::ServerReply::text(kit::testing::pngBytes(kit::Color::blueColor()), "image/png"));
    // The configuration has to be stored before setBackImage, which takes the banner's address
    // from homeImg, ios, img.
    ConfigureServiceTool::createOrUpdateConfigureData(
        kit::Value(R"({"homeImg":{"ios":{"img":")" + server.url("/banner.png") + R"("}}})"),
        ObjectStore::context());
    home->setBackImage();
    // A weak pointer, because a shared one would itself keep the placeholder alive and the last
    // check could not succeed.
    std::weak_ptr<kit::Image> placeholder = home->bannerImage->image();
    ASSERT_FALSE(placeholder.expired());
    EXPECT_EQ(kit::Image::nameOf(*placeholder.lock()), "main_back_Image");
    // The placeholder has a name and the downloaded picture has none, so an empty name tells that
    // the banner has been exchanged.
    ASSERT_TRUE(kit::testing::runUntil(
        [&] { return home->bannerImage->image() && kit::Image::nameOf(*home->bannerImage->image()).empty(); },
        20));
    kit::testing::runUntilIdle();
    // Only the downloaded banner's pixels stay decoded.
    EXPECT_TRUE(placeholder.expired());
}

TEST_F(HomeScreenTest, NoConfigurationShowsNoTiles) {
    // Starts with one module, so that an empty list afterwards shows that it was cleared and not
    // merely left unfilled.
    home->contentArray = {module("202", "202")};
    home->getIcomImageArray();
    home->tileView()->reloadData();
    home->setBackImage();
    EXPECT_TRUE(home->contentArray.empty());
    EXPECT_TRUE(home->tileView()->cells.empty());
}

} // namespace
} // namespace pellak
