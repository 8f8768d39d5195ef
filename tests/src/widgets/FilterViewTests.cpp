/*
 * Exercises the drop-down filter in its two modes: one mark per section, confirmed by a button, or
 * a single choice that is reported at once. The fixture builds a filter with three sections, opens
 * it and waits for the slide; tests then call the table's callbacks directly and read the marks
 * back through isMarked(). The recorder separates row reports from completions, which is how the
 * modes differ to a caller. The last test covers the closing paths, where hiding and the callback
 * wait for the animation.
 */
#include "WidgetTestSupport.h"
#include "widgets/FilterView.h"

#include "Entity/CategoryEntity.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

namespace {

using namespace pellak;

class ChoiceRecorder : public FilterViewSelectDelegate {
public:
    // An entry without a path is what the single-choice cancel sends, so it is kept as its own
    // value and not dropped.
    std::vector<std::optional<kit::IndexPath>> rows;
    int completes = 0;
    void selectRow(const std::optional<kit::IndexPath>& path) override { rows.push_back(path); }
    void selectRows() override { ++completes; }
};

class FilterTest : public widgettest::WidgetTest {
protected:
    std::shared_ptr<FilterView> make(bool perSection) {
        // The filter starts with no height; showFilter(400) below gives it one.
        auto filter = kit::create<FilterView>(kit::Rect(0, 64, window()->bounds().width(), 0));
        // The mode is set before the table is built and before any marks are given, so the whole
        // setup runs in one mode.
        filter->isMutilClick = perSection;
        filter->initTabelView();
        window()->addSubview(filter);
        if (perSection) {
            // In this mode the list is indexed by section: entry n holds the marked row of section
            // n.
            filter->selectIndexPaths = {kit::IndexPath(0, 0), kit::IndexPath(1, 0), kit::IndexPath(2, 0)};
        }
        filter->del = delegate;
        auto category = std::make_shared<CategoryEntity>();
        category->name = "数码";
        // A category object sits among plain texts on purpose, since rows may be either and both
        // must give a name to the cell.
        filter->rowDatas = {{std::string("全部"), category, std::string("图书")},
                            {std::string("东区"), std::string("西区"), std::string("南区")},
                            {std::string("今天"), std::string("本周")}};
        filter->sectionDatas = {"全部分类", "活动地点", "活动时间"};
        filter->showFilter(400);
        kit::testing::advance(0.5);
        return filter;
    }
    static std::vector<kit::IndexPath> marks(const std::shared_ptr<FilterView>& filter) {
        // Every row is asked, section by section, so the result is in a fixed order and also
        // reveals marks that should not be there.
        std::vector<kit::IndexPath> out;
        for (std::size_t s = 0; s < filter->rowDatas.size(); ++s) {
            for (std::size_t r = 0; r < filter->rowDatas[s].size(); ++r) {
                if (filter->isMarked(kit::IndexPath(s, r))) {
                    out.emplace_back(s, r);
                }
            }
        }
        return out;
    }
    std::shared_ptr<ChoiceRecorder> delegate = std::make_shared<ChoiceRecorder>();
};

TEST_F(FilterTest, PerSectionMarksMoveWithinTheirSectionAndTellNobody) {
    auto filter = make(true);
    EXPECT_EQ(filter->frame().size.height, 400);
    EXPECT_FALSE(filter->isHidden());
    widgettest::writeGallery("FilterView", window());
    // Row 2 of section 1 takes over from row 0 there, while the marks of sections 0 and 2 stay.
    filter->didSelectRowAtIndexPath(*filter->table, kit::IndexPath(1, 2));
    EXPECT_EQ(marks(filter), (std::vector<kit::IndexPath>{{0, 0}, {1, 2}, {2, 0}}));
    EXPECT_TRUE(delegate->rows.empty());
    filter->doButtonClick();
    EXPECT_EQ(delegate->completes, 1);
    // A section without an index path shows no mark there.
    filter->selectIndexPaths[2] = std::nullopt;
    EXPECT_EQ(marks(filter), (std::vector<kit::IndexPath>{{0, 0}, {1, 2}}));
}

TEST_F(FilterTest, SingleChoiceMarksOneRowEverywhereAndTellsOnce) {
    auto filter = make(false);
    filter->selectIndexPaths = {kit::IndexPath(0, 0)}; // ignored once a row is chosen
    filter->didSelectRowAtIndexPath(*filter->table, kit::IndexPath(2, 1));
    EXPECT_EQ(marks(filter), (std::vector<kit::IndexPath>{{2, 1}}));
    ASSERT_EQ(delegate->rows.size(), 1u);
    EXPECT_EQ(delegate->rows[0], std::optional<kit::IndexPath>(kit::IndexPath(2, 1)));
    // Texts and categories both show their names; headers are 300 wide with the line at y 29.
    auto cell = std::dynamic_pointer_cast<FilterCell>(
        filter->cellForRowAtIndexPath(*filter->table, kit::IndexPath(0, 1)));
    EXPECT_EQ(cell->nameLabel.lock()->text(), std::optional<std::string>("数码"));
    auto header = filter->viewForHeaderInSection(*filter->table, 0);
    EXPECT_EQ(header->frame(), kit::Rect(0, 0, 300, 30));
    EXPECT_EQ(header->subviews().back()->frame(), kit::Rect(10, 29, 300, 1));
    filter->cancelButtonClick();
    // Cancel reports too, as a choice without a path, so a delegate must handle the empty value.
    EXPECT_EQ(delegate->rows.back(), std::nullopt);
}

TEST_F(FilterTest, CoverClosesOnATapAndCompletionRunsOnceWhenHidden) {
    auto filter = make(false);
    filter->showFilter2(500);
    filter->hiddenTableView();
    kit::testing::advance(0.5);
    EXPECT_TRUE(filter->isTapSpace);
    // The filter starts at y 64 and was shown 500 high, so y 300 falls inside it.
    kit::testing::tapAt(window(), {100, 300});
    EXPECT_FALSE(filter->isHidden()); // hidden when the 0.5 s slide ends
    kit::testing::advance(0.5);
    EXPECT_TRUE(filter->isHidden());
    filter->showFilter(300); // the table again, without the tap
    kit::testing::advance(0.5);
    EXPECT_FALSE(filter->table->isHidden());
    // The tap that closes the cover has to go when the table returns, or it would still be
    // listening over the rows.
    EXPECT_TRUE(filter->gestureRecognizers().empty());

    int done = 0;
    filter->hiddenFilter([&] { ++done; });
    // At 0.4 s the slide is still running and at 0.6 s it has ended, which places the callback at
    // the end and shows that it runs once.
    kit::testing::advance(0.4);
    EXPECT_EQ(done, 0);
    kit::testing::advance(0.2);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(filter->isHidden());
    // Rows beyond the lists are ignored.
    EXPECT_EQ(filter->numberOfRowsInSection(*filter->table, 9), 0u);
}

} // namespace
