// The bars of the participant lists as they are drawn: the cross that leaves edit mode and the
// pictures of the batch bar, per list; and which lists keep the table's highlight on a touched row.

#include "OfficerScreenFixture.h"

#include "CoreLib/String+XTSize.h"

#include "activitymanage/ParticipantCells.h"
#include "activitymanage/ParticipantListScreen.h"
#include "kit/testing/UI.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

// Each test walks a table of lists: it opens a screen by its name through the base fixture, acts
// on it, checks what is drawn, and calls close() before the next entry. A failed ASSERT returns
// from the test body at once, so the entries after it are not tried, while a failed EXPECT lets
// the loop go on.
class ListBars : public OfficerScreenTest {
protected:
    void close() {
        // Both navigation steps run without animation, and settle() comes between them. The bar is
        // shown again last, so the next list starts with a visible bar whatever the closed screen
        // did to it.
        navigation->popToRootViewController(false);
        settle();
        navigation->setNavigationBarHidden(false, false);
    }
    // The picture views a button holds besides its own image.
    static std::vector<std::shared_ptr<kit::ImageView>> pictures(const std::shared_ptr<kit::Button>& button) {
        std::vector<std::shared_ptr<kit::ImageView>> found;
        for (const auto& view : button->subviews()) {
            auto picture = std::dynamic_pointer_cast<kit::ImageView>(view);
            // Only direct subviews count. The button's own image view is left out by comparing
            // pointers, and an image view without an image is skipped, so an empty result means
            // that no separate picture is drawn.
            if (picture && picture != button->imageView() && picture->image()) {
                found.push_back(picture);
            }
        }
        return found;
    }
};

// The width is checked twice: the label must have exactly the tabled size, and the tabled width
// must be enough for the text as measured.
TEST_F(ListBars, EachStarredTitleIsAsWideAsItsDesignAndHoldsItsText) {
    const struct {
        const char* name;
        const char* title;
        double width;
    } lists[] = {
        {"InUseCheckManager", "报名审核*", 77},
        // "入选人管理*" and "签到人管理*" do not fit in 77 points.
        {"TestSignManager", "入选人管理*", 120},
        {"InUseSignUpManager", "签到人管理*", 120},
    };
    for (const auto& entry : lists) {
        SCOPED_TRACE(entry.name);
        auto screen = open(entry.name);
        ASSERT_TRUE(screen);
        // The flag has to be set before configTitleView(), since the title view is read right
        // after that call and is expected to end in the star.
        screen->needShowRedStar = true;
        screen->configTitleView();
        auto title = std::dynamic_pointer_cast<kit::Label>(screen->navigationItem()->titleView());
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), std::optional<std::string>(entry.title));
        EXPECT_EQ(title->frame().size, kit::Size(entry.width, 44));
        // The text is measured in bold 17 at the label's height of 44, and may exceed the label by
        // up to one point: for a width of 77, a text of 77.6 passes and one of 78.5 fails.
        EXPECT_LE(XTSize::sizeWithFontByHeight(entry.title, kit::Font::boldSystemFont(17), 44).width - 1,
                  entry.width);
        close();
    }
}

TEST_F(ListBars, EachListDrawsItsCrossAndBatchPicturesWhereItsDesignPutsThem) {
    // Picture positions are derived from the screen's width. On a screen 320 wide, the three
    // formulas below give 20 for a quarter less 60, 28 for a quarter less 52 and 108 for half less
    // 52.
    const double width = kit::Screen::main().bounds().width();
    const struct {
        const char* name;
        // Relative to the cross button, which is 40 by 30 for every list; only the picture inside
        // it differs in place and size.
        kit::Rect cross;
        // The x of each batch button's picture inside its button; none: the button's own image
        // beside its title.
        std::optional<double> pictureX;
        // The back arrow of edit mode and the left inset of its picture.
        kit::Size back;
        double backInset;
    } lists[] = {
        {"TestSignManager", {5, 8, 15, 15}, width * 0.25 - 60, {12, 18}, -10},
        {"InUseCheckManager", {5, 8, 15, 15}, width * 0.25 - 52, {12, 18}, -10},
        {"InUseSignUpManager", {5, 8, 15, 15}, width * 0.5 - 52, {12, 18}, -10},
        {"InUseExceptionManager", {5, 8, 15, 15}, width * 0.25 - 52, {12, 18}, -10},
        {"AdminSignManager", {10, 5, 20, 20}, std::nullopt, {30, 40}, -10},
        {"AdminSignUpManager", {10, 5, 20, 20}, std::nullopt, {30, 40}, -10},
        {"AdminExceptionController", {10, 5, 20, 20}, std::nullopt, {30, 40}, -10},
    };
    for (const auto& entry : lists) {
        SCOPED_TRACE(entry.name);
        auto screen = open(entry.name);
        ASSERT_TRUE(screen);
        ASSERT_FALSE(screen->list()->rows().empty());
        // Edit mode is entered as a user would do it, by a tap on the right bar item's view, so
        // the item and its custom view must both exist first.
        auto edit = screen->navigationItem()->rightBarButtonItem();
        ASSERT_TRUE(edit && edit->customView());
        ASSERT_TRUE(kit::testing::tap(edit->customView()));
        settle();
        ASSERT_TRUE(screen->inEditMode());

        const auto left = screen->navigationItem()->leftBarButtonItems();
        // Edit mode puts the back arrow, a separator and the cross on the left, in this order. The
        // count is asserted first because left[1] and back() below rely on it.
        ASSERT_EQ(left.size(), 3U);
        auto cross = std::dynamic_pointer_cast<kit::Button>(left.back()->customView());
        ASSERT_TRUE(cross);
        EXPECT_EQ(cross->frame().width(), 40);
        EXPECT_EQ(cross->frame().height(), 30);
        const auto crossPictures = pictures(cross);
        ASSERT_EQ(crossPictures.size(), 1U);
        EXPECT_EQ(crossPictures[0]->frame(), entry.cross);
        // pictures() leaves out the button's own image, so this check is needed as well to show
        // that the cross is drawn only once.
        EXPECT_FALSE(cross->currentImage());
        auto back = std::dynamic_pointer_cast<kit::Button>(left.front()->customView());
        ASSERT_TRUE(back);
        EXPECT_EQ(back->frame().size, entry.back);
        EXPECT_EQ(back->contentEdgeInsets().left, entry.backInset);
        EXPECT_TRUE(back->currentImage());
        auto separator = left[1]->customView();
        ASSERT_TRUE(separator);
        // The separator follows the back button's height: a back button 40 high goes with a
        // separator of 40, one 18 high with a separator of 30.
        EXPECT_EQ(separator->frame().height(), entry.back.height == 40 ? 40 : 30);

        ASSERT_TRUE(kit::testing::isVisible(*screen->bottomView));
        const auto buttons = kit::testing::findViews<kit::Button>(screen->bottomView);
        ASSERT_FALSE(buttons.empty());
        for (const auto& button : buttons) {
            SCOPED_TRACE(button->currentTitle().value_or(""));
            const auto placed = pictures(button);
            // This tests whether a position is given, not its value: an x of 0 would still take
            // this branch.
            if (entry.pictureX) {
                ASSERT_EQ(placed.size(), 1U);
                EXPECT_EQ(placed[0]->frame(), kit::Rect(*entry.pictureX, 10, 21.5, 21.5));
                EXPECT_FALSE(button->currentImage());
            } else {
                EXPECT_TRUE(placed.empty());
                ASSERT_TRUE(button->currentImage());
                EXPECT_EQ(button->currentImage()->size(), kit::Size(21.5, 21.5));
                // Beside the title, not over it.
                button->layoutIfNeeded();
                EXPECT_LE(button->imageView()->frame().maxX(), button->titleLabel()->frame().x());
            }
        }

        // The cross leaves edit mode.
        ASSERT_TRUE(kit::testing::tap(cross));
        settle();
        EXPECT_FALSE(screen->inEditMode());
        close();
    }
}

// A row's buttons centre their titles and hold their pictures at a fixed place: a quarter of the
// screen's width less 52 in a half button, half of it less 52 in the wide one.
TEST_F(ListBars, RowButtonsHoldTheirPicturesAtTheirFixedPlace) {
    const double width = kit::Screen::main().bounds().width();
    // The flag chooses both the number of visible buttons and the fraction of the width used for
    // the picture's place.
    for (const auto& [name, wide] :
         {std::pair{"TestSignManager", false}, std::pair{"InUseSignUpManager", true}}) {
        SCOPED_TRACE(name);
        auto screen = open(name);
        ASSERT_TRUE(screen);
        ASSERT_FALSE(screen->list()->rows().empty());
        // Layout is forced before the search so that the table has its row cells in place when
        // they are looked up.
        screen->tableView->layoutIfNeeded();
        auto cells = kit::testing::findViews<ActivityManagersBaseViewCell>(screen->tableView);
        ASSERT_FALSE(cells.empty());
        const auto& cell = cells.front();
        std::vector<std::shared_ptr<kit::Button>> shown;
        // A cell holds all three buttons whichever layout it uses, so only the visible ones are
        // kept: the big one alone in a wide row, two of them otherwise.
        for (const auto& button : {cell->leftButton, cell->rightButton, cell->bigButton}) {
            if (kit::testing::isVisible(*button)) {
                shown.push_back(button);
            }
        }
        ASSERT_EQ(shown.size(), wide ? 1U : 2U);
        for (const auto& button : shown) {
            SCOPED_TRACE(button->currentTitle().value_or(""));
            const auto placed = pictures(button);
            ASSERT_EQ(placed.size(), 1U);
            // On a screen 400 wide this expects x at 48 in a half button and at 148 in the wide
            // one.
            EXPECT_EQ(placed[0]->frame(), kit::Rect(width * (wide ? 0.5 : 0.25) - 52, 10, 21.5, 21.5));
            EXPECT_FALSE(button->currentImage());
        }
        close();
    }
}

// A touched row of the header's exception review keeps the table's highlight; the other lists'
// rows show none.
TEST_F(ListBars, OnlyTheHeadersExceptionReviewHighlightsATouchedRow) {
    for (const auto& [name, highlights] :
         {std::pair{"AdminExceptionController", true}, std::pair{"AdminSignUpManager", false},
          std::pair{"InUseExceptionManager", false}}) {
        SCOPED_TRACE(name);
        auto screen = open(name);
        ASSERT_TRUE(screen);
        ASSERT_FALSE(screen->list()->rows().empty());
        screen->tableView->layoutIfNeeded();
        auto cells = kit::testing::findViews<ActivityManagersBaseViewCell>(screen->tableView);
        ASSERT_FALSE(cells.empty());
        // The order in which cells are found need not be their order on screen, so the topmost is
        // picked by the smallest y; on a tie the earlier one stays.
        std::shared_ptr<ActivityManagersBaseViewCell> top = cells.front();
        for (const auto& cell : cells) {
            if (cell->frame().y() < top->frame().y()) {
                top = cell;
            }
        }
        // The count has to be taken before the tap, as the highlight is recognised by exactly one
        // added subview.
        const auto before = top->subviews().size();
        ASSERT_TRUE(kit::testing::tap(top->info));
        settle();
        EXPECT_EQ(navigation->topViewController(), screen) << "a touch beside the picture opens nothing";
        // The highlight is a grey background drawn under the row's content.
        EXPECT_EQ(top->subviews().size(), before + (highlights ? 1 : 0));
        // Being selected is not enough: a row whose selection style is None may be selected and
        // still show nothing, so both conditions together must match the expected flag.
        EXPECT_EQ(top->isSelected() && top->selectionStyle != kit::TableViewCellSelectionStyle::None,
                  highlights);
        close();
    }
}

} // namespace
} // namespace pellak
