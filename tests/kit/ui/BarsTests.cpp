/*
 * Puts navigation bars, a tab bar and a toolbar through their item changes, layout and taps, and
 * compares the results with frames worked out by hand. Each test builds its own bar, gives it
 * items, asks for a layout pass where frames matter, and then reads back views, frames or a
 * delegate's log. The sums hold because the fixture supplies a window 320 points wide and a text
 * measurer with fixed sizes. Taps travel through the application as touches at the centre of a
 * view, so a view has to be in the window and laid out before it is tapped.
 */
#include "ControlsFixture.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/Toolbar.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

class BarsTest : public kit::testing::ControlsTest {
protected:
    // No frame is passed: the bar takes its own, which the layout test below finds to be 320 x 44
    // at the origin.
    std::shared_ptr<NavigationBar> addBar() {
        auto bar = kit::create<NavigationBar>();
        window->addSubview(bar);
        return bar;
    }
    // A bar item with a fixed-size custom view, so that layouts can be worked out by hand.
    static BarButtonItemPtr customItem(double width) {
        return kit::create<BarButtonItem>(kit::create<View>(Rect(0, 0, width, 30)));
    }
};

TEST_F(BarsTest, BackButtonTitleAndVisibility) {
    auto bar = addBar();
    auto root = kit::create<NavigationItem>(std::string("首页"));
    auto next = kit::create<NavigationItem>(std::string("详情"));
    bar->setItems({root});
    EXPECT_FALSE(bar->showsBackButton());
    bar->setItems({root, next});
    EXPECT_EQ(bar->topItem(), next);
    EXPECT_EQ(bar->backItem(), root);
    EXPECT_TRUE(bar->showsBackButton());
    EXPECT_EQ(bar->backButtonTitle(), "首页");
    EXPECT_EQ(bar->backButton()->currentTitle(), std::optional<std::string>("首页"));

    // The rows run in order on the same two items, and their changes pile up. The first row clears
    // the root's title for good, which is why the later rows still expect "Back". The title is
    // reported even while the button itself is hidden.
    struct Case {
        const char* name;
        std::function<void()> change;
        bool shows;
        const char* title;
    } cases[] = {
        {"no titles at all", [&] { root->setTitle(std::nullopt); }, true, "Back"},
        {"left item replaces it", [&] { next->setLeftBarButtonItem(customItem(40)); }, false, "Back"},
        {"hidden",
         [&] {
             // The left item of the row before has to go first, or it would hide the button by
             // itself and the flag would prove nothing.
             next->setLeftBarButtonItem(nullptr);
             next->setHidesBackButton(true);
         },
         false, "Back"},
    };
    for (const auto& c : cases) {
        c.change();
        EXPECT_EQ(bar->showsBackButton(), c.shows) << c.name;
        // The flag on the bar and the state of the real button are compared separately, so the two
        // cannot drift apart.
        EXPECT_EQ(bar->backButton()->isHidden(), !c.shows) << c.name;
        EXPECT_EQ(bar->backButtonTitle(), c.title) << c.name;
    }
}

TEST_F(BarsTest, BackTapAsksTheDelegateBeforePopping) {
    struct Delegate : NavigationBarDelegate {
        // Starts out refusing, so the first tap must leave the stack as it was.
        bool allow = false;
        std::vector<std::string> log;
        bool shouldPopItem(NavigationBar&, NavigationItem& item) override {
            // The log keeps the order of the calls as well as their number, and names the item
            // that each call was given.
            log.push_back("should " + item.title().value_or(""));
            return allow;
        }
        void didPopItem(NavigationBar&, NavigationItem& item) override {
            log.push_back("did " + item.title().value_or(""));
        }
    };
    auto bar = addBar();
    auto delegate = std::make_shared<Delegate>();
    bar->delegate = delegate;
    bar->setItems(
        {kit::create<NavigationItem>(std::string("a")), kit::create<NavigationItem>(std::string("b"))});
    // The tap aims at the centre of the button's bounds, so the button needs its frame before it
    // is touched.
    bar->layoutIfNeeded();
    tap(bar->backButton());
    EXPECT_EQ(bar->items().size(), 2u);
    delegate->allow = true;
    tap(bar->backButton());
    EXPECT_EQ(bar->items().size(), 1u);
    // Both taps ask, but only the allowed one is followed by "did". Both calls name "b", the item
    // on its way out, and not "a", which is uncovered.
    EXPECT_EQ(delegate->log, (std::vector<std::string>{"should b", "should b", "did b"}));
    EXPECT_EQ(bar->popNavigationItem(), nullptr); // the last item stays
    EXPECT_TRUE(bar->backButton()->isHidden());
}

TEST_F(BarsTest, ItemsAndTitleAreLaidOutAcrossTheBar) {
    auto bar = addBar();
    auto item = kit::create<NavigationItem>(std::string("标题"));
    item->setLeftBarButtonItem(customItem(40));
    item->setRightBarButtonItems({customItem(30), customItem(20)});
    bar->setItems({item});
    // The 10-point font fixes the measured title sizes below; the colour is checked on the label
    // afterwards.
    bar->setTitleTextAttributes({Font::boldSystemFont(10), Color::whiteColor(), {}, {}, {}, false});
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 44));
    // The left item starts at a margin of 8. The right items run inwards from the right edge: the
    // first at 320 - 8 - 30 = 282, the second at 282 - 8 - 20 = 254.
    EXPECT_EQ(item->leftBarButtonItem()->customView()->frame(), Rect(8, 7, 40, 30));
    EXPECT_EQ(item->rightBarButtonItems()[0]->customView()->frame(), Rect(282, 7, 30, 30));
    EXPECT_EQ(item->rightBarButtonItems()[1]->customView()->frame(), Rect(254, 7, 20, 30));
    // "标题" at 10 points: 20 x 12, centred on the bar.
    EXPECT_EQ(bar->titleLabel()->frame(), Rect(150, 16, 20, 12));
    EXPECT_EQ(bar->titleLabel()->textColor(), Color::whiteColor());

    // A title too long for the middle moves into the room between the items and is cut to it.
    item->setTitle(std::string("一二三四五六七八九十一二三四五六七八九十一二三四五"));
    bar->layoutIfNeeded();
    // The 25 characters would take 250 points. The left item ends at 48 and the second right item
    // starts at 254, so with 8 points kept free on both sides the room runs from 56 to 246, which
    // is 190.
    EXPECT_EQ(bar->titleLabel()->frame(), Rect(56, 16, 190, 12));

    // A title view replaces the label.
    auto titleView = kit::create<View>(Rect(0, 0, 100, 30));
    item->setTitleView(titleView);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->currentTitleView(), titleView);
    EXPECT_TRUE(bar->titleLabel()->isHidden());
    // The title view keeps its own size and is centred: (320 - 100) / 2 = 110 and (44 - 30) / 2 =
    // 7.
    EXPECT_EQ(titleView->frame(), Rect(110, 7, 100, 30));
    EXPECT_EQ(titleView->superview(), bar);

    // Changing the stack swaps the item views.
    bar->setItems({kit::create<NavigationItem>(std::string("x"))});
    // The old item still owns its custom view; what must end is the view's place in the bar, and
    // no layout pass is asked for first.
    EXPECT_EQ(item->leftBarButtonItem()->customView()->superview(), nullptr);
    EXPECT_EQ(titleView->superview(), nullptr);
}

TEST_F(BarsTest, HairlineIsANestedImageViewThatCanBeHidden) {
    auto bar = addBar();
    bar->layoutIfNeeded();
    // The background has to be the first subview, so that it lies behind the others. The cast
    // gives null for any other kind of view, and the assertion then stops the test before the
    // pointer is used.
    auto background = std::dynamic_pointer_cast<ImageView>(bar->subviews().front());
    ASSERT_TRUE(background);
    EXPECT_EQ(background, bar->backgroundView());
    EXPECT_EQ(bar->shadowView()->superview(), background);
    // The line starts at y = 44, just under the bar's own height, so it lies outside the bar's
    // bounds.
    EXPECT_EQ(bar->shadowView()->frame(), Rect(0, 44, 320, 0.5));
    // Hiding every image view nested in an image view of the bar hides the hairline.
    for (const auto& v : bar->subviews()) {
        if (std::dynamic_pointer_cast<ImageView>(v)) {
            for (const auto& inner : v->subviews()) {
                if (std::dynamic_pointer_cast<ImageView>(inner)) {
                    inner->setHidden(true);
                }
            }
        }
    }
    EXPECT_TRUE(bar->shadowView()->isHidden());

    auto background2 = Image::imageWithColor(Color::redColor(), {10, 64});
    bar->setBackgroundImage(background2);
    EXPECT_EQ(background->image(), background2);
    auto shadow = Image::imageWithColor(Color::blackColor(), {1, 1});
    bar->setShadowImage(shadow);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->shadowView()->image(), shadow);
    // The line takes its height from the image, 1 point instead of the 0.5 it has without one. The
    // layout pass above applies it.
    EXPECT_EQ(bar->shadowView()->frame().height(), 1);
}

TEST_F(BarsTest, BarButtonItemsRunTheirActionsWhileEnabled) {
    auto bar = addBar();
    int taps = 0;
    auto done = kit::create<BarButtonItem>(BarButtonSystemItem::Done, [&](BarButtonItem&) { ++taps; });
    // Title and style both come from the system item; neither was passed in.
    EXPECT_EQ(done->title(), std::optional<std::string>("Done"));
    EXPECT_EQ(done->style(), BarButtonItemStyle::Done);
    auto item = kit::create<NavigationItem>();
    item->setRightBarButtonItem(done);
    bar->setItems({item});
    bar->layoutIfNeeded();
    auto button = done->button();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->superview(), bar);
    // Only the weight is compared, so the size of the button's font is left open.
    EXPECT_EQ(button->titleLabel()->font().weight(), Font::boldSystemFont(17).weight());
    tap(button);
    EXPECT_EQ(taps, 1);
    done->setEnabled(false);
    tap(button);
    // Running the item directly must respect the disabled state just as a tap does, so the count
    // stays at 1 after both.
    done->perform();
    EXPECT_EQ(taps, 1);
    EXPECT_FALSE(button->isEnabled());

    // Enabled again before the colour is read, so that the button is back in its normal state.
    done->setEnabled(true);
    done->setTitleTextAttributes({std::nullopt, Color::redColor(), {}, {}, {}, false});
    EXPECT_EQ(button->currentTitleColor(), Color::redColor());
    // The button fetched earlier is still the one in use: later changes to the item reach it
    // without a new layout call.
    done->setTitle(std::string("完成"));
    EXPECT_EQ(button->currentTitle(), std::optional<std::string>("完成"));
    EXPECT_EQ(kit::create<BarButtonItem>(BarButtonSystemItem::FlexibleSpace)->view(), nullptr);
}

TEST_F(BarsTest, TabBarSelectsTappedItemsAndTellsTheDelegate) {
    struct Delegate : TabBarDelegate {
        std::vector<int> selected;
        // Logs tags, so the items need distinct ones for the log to tell them apart.
        void didSelectItem(TabBar&, TabBarItem& item) override { selected.push_back(item.tag); }
    };
    auto bar = kit::create<TabBar>(Rect(0, 519, 320, 49));
    window->addSubview(bar);
    auto delegate = std::make_shared<Delegate>();
    bar->delegate = delegate;
    auto icon = Image::imageWithColor(Color::grayColor(), {25, 25});
    auto iconOn = Image::imageWithColor(Color::blueColor(), {25, 25});
    std::vector<TabBarItemPtr> items;
    for (int i = 0; i < 4; ++i) {
        items.push_back(kit::create<TabBarItem>(std::string("tab") + std::to_string(i), icon, i));
    }
    // This item gets a separate image for its selected state. That constructor is given no tag, so
    // the tag is set by hand on the next line.
    items[1] = kit::create<TabBarItem>(std::string("tab1"), icon, iconOn);
    items[1]->tag = 1;
    items[3]->setEnabled(false);
    bar->setItems(items);
    bar->setSelectedItem(items[0]); // in code: nobody is told
    bar->layoutIfNeeded();
    // Four items share 320 points, 80 each, so index 2 starts at 160. The rectangle is in the
    // bar's own coordinates, hence y = 0 although the bar sits at 519.
    EXPECT_EQ(bar->itemRect(2), Rect(160, 0, 80, 49));
    EXPECT_EQ(bar->itemViews()[2]->frame(), Rect(160, 0, 80, 49));
    EXPECT_TRUE(delegate->selected.empty());

    tap(bar->itemViews()[1]);
    EXPECT_EQ(bar->selectedItem(), items[1]);
    EXPECT_EQ(bar->selectedIndex(), 1);
    EXPECT_EQ(bar->itemViews()[1]->currentImage(), iconOn);
    EXPECT_EQ(bar->itemViews()[0]->currentImage(), icon);
    tap(bar->itemViews()[1]); // again: told again
    tap(bar->itemViews()[3]); // disabled: nothing
    EXPECT_EQ(delegate->selected, (std::vector<int>{1, 1}));
    EXPECT_EQ(bar->selectedIndex(), 1);

    items[2]->setBadgeValue(std::string("3"));
    EXPECT_EQ(bar->itemViews()[2]->item()->badgeValue(), std::optional<std::string>("3"));
    // The selected item is the second of the old list and is missing from the new one, so the
    // selection becomes null and does not pass to a neighbour.
    bar->setItems({items[0], items[2]}); // the selection left with its item
    EXPECT_EQ(bar->selectedItem(), nullptr);
    EXPECT_EQ(bar->itemViews().size(), 2u);
}

TEST_F(BarsTest, ToolbarSharesSpareWidthAmongFlexibleSpaces) {
    auto toolbar = kit::create<Toolbar>();
    // Created without a frame and never added to the window: the toolbar brings its own size and
    // can be laid out alone.
    EXPECT_EQ(toolbar->frame(), Rect(0, 0, 320, 44));
    auto fixed = kit::create<BarButtonItem>(BarButtonSystemItem::FixedSpace);
    fixed->width = 12;
    auto a = customItem(40), b = customItem(30);
    toolbar->setItems({a, kit::create<BarButtonItem>(BarButtonSystemItem::FlexibleSpace), fixed, b,
                       kit::create<BarButtonItem>(BarButtonSystemItem::FlexibleSpace)});
    toolbar->layoutIfNeeded();
    // 320 - 2 x 10 margins - (40 + 12 + 30) - 4 x 8 spacing = 186, 93 a space.
    EXPECT_EQ(toolbar->itemRect(0), Rect(10, 7, 40, 30));
    EXPECT_EQ(toolbar->itemRect(1), Rect(58, 22, 93, 0));
    EXPECT_EQ(toolbar->itemRect(2), Rect(159, 22, 12, 0));
    EXPECT_EQ(b->customView()->frame(), Rect(179, 7, 30, 30));
    EXPECT_EQ(a->customView()->superview(), toolbar);
}

} // namespace
