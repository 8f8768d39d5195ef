/*
 * Drives the bottom picker through the calls an app makes: show it for a target view, pick a row,
 * tap OK or cancel, or dismiss it from outside. The live picker is state shared by the whole class
 * through current(), so a test that leaves one up would pass it to the next, and the fixture's
 * TearDown closes it. Slides run on the test clock, so each test advances time before it reads a
 * settled position. The expected offsets follow from a field at a known height in a scroll view
 * that the picker moves and later gives back.
 */
#include "WidgetTestSupport.h"
#include "widgets/CustomPickView.h"

#include "kit/ui/Button.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/ViewController.h"

namespace {

using namespace pellak;

class TextRow : public PickViewRow {
public:
    explicit TextRow(std::string text) : text_(std::move(text)) {}
    std::string strContent() const override { return text_; }

private:
    std::string text_;
};

class PickRecorder : public CustomPickViewDelegate {
public:
    std::vector<std::pair<kit::IndexPath, std::string>> picks;
    void pickViewSelected(const kit::IndexPath& path, const std::shared_ptr<PickViewRow>& row) override {
        // A null row is stored as an empty text, so a report without a row would still be counted.
        picks.emplace_back(path, row ? row->strContent() : "");
    }
};

// A screen whose main view is a scroll view, with a field near its bottom.
class FormScreen : public kit::ViewController {
public:
    std::shared_ptr<kit::ScrollView> scroll;
    std::shared_ptr<kit::View> field;
    void loadView() override {
        scroll = kit::create<kit::ScrollView>(kit::Rect(0, 0, 320, 568));
        // The field spans y 480 to 520 in a view 568 high, low enough for the picker to cover it
        // unless the screen scrolls.
        field = kit::create<kit::View>(kit::Rect(0, 480, 320, 40));
        scroll->addSubview(field);
        setView(scroll);
    }
};

class BottomPickerTest : public widgettest::WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        screen = kit::create<FormScreen>();
        show(screen);
    }
    void TearDown() override {
        // This comes before the base TearDown because the slide out still needs the window and the
        // clock; one second is longer than the slide.
        CustomPickView::dismiss();
        kit::testing::advance(1);
        WidgetTest::TearDown();
    }
    std::vector<std::shared_ptr<PickViewRow>> rows(std::initializer_list<const char*> texts) {
        std::vector<std::shared_ptr<PickViewRow>> out;
        for (const char* text : texts) {
            out.push_back(std::make_shared<TextRow>(text));
        }
        return out;
    }
    std::shared_ptr<FormScreen> screen;
    std::shared_ptr<PickRecorder> delegate = std::make_shared<PickRecorder>();
};

TEST_F(BottomPickerTest, OkReportsTheLastRowOnceAndCancelNever) {
    auto picker = CustomPickView::showPickViewOn(screen->field, rows({"男", "女"}), delegate);
    ASSERT_TRUE(picker);
    picker->selectIndex(kit::IndexPath(0, 0));
    EXPECT_TRUE(picker->isShowing);
    kit::testing::advance(0.5);
    const double h = window()->bounds().height();
    // At rest the picker's bottom edge meets the window's, so its top is the window height less
    // its own height.
    EXPECT_EQ(picker->frame().origin.y, h - picker->frame().size.height);
    widgettest::writeGallery("CustomPickView", window());

    // The wheel moves to row 1 of component 0 after selectIndex had set row 0. OK must report the
    // later choice, which comes back as section 0, row 1.
    picker->pickV.lock()->pickRow(1, 0);
    kit::testing::tap(picker->okButton.lock());
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(delegate->picks[0].first, kit::IndexPath(0, 1));
    EXPECT_EQ(delegate->picks[0].second, "女");
    EXPECT_EQ(picker->frame().origin.y, h); // the slide down starts after the report
    kit::testing::advance(0.5);
    EXPECT_FALSE(CustomPickView::current());
    EXPECT_EQ(picker->superview(), nullptr);

    auto again = CustomPickView::showPickViewOn(screen->field, rows({"男"}), delegate);
    EXPECT_NE(again, picker); // made anew after a close
    kit::testing::advance(0.5);
    kit::testing::tap(again->cancleButton.lock());
    kit::testing::advance(0.5);
    // The count is still the one from the first picker, so the cancel added no report.
    EXPECT_EQ(delegate->picks.size(), 1u);
}

TEST_F(BottomPickerTest, TheScreenScrollsTheTargetAboveThePickerAndBack) {
    auto picker = CustomPickView::showPickViewOn(screen->field, rows({"a", "b"}), delegate);
    kit::testing::advance(0.5);
    const double h = window()->bounds().height();
    const double ph = picker->frame().size.height;
    EXPECT_EQ(screen->scroll->contentSize().height, ph + 568);
    // The gap is the free space below the field, whose bottom is at 520. Scrolling by ph - gap +
    // 20 puts that bottom at h - ph - 20, which is 20 points above the picker's top edge.
    const double gap = h - 480 - 40;
    EXPECT_NEAR(screen->scroll->contentOffset().y, ph - gap + 20, 1e-4);

    CustomPickView::dismiss(); // scrolls back, keeps the content size
    kit::testing::advance(0.5);
    EXPECT_EQ(screen->scroll->contentOffset().y, 0);
    EXPECT_EQ(screen->scroll->contentSize().height, ph + 568);

    picker = CustomPickView::showPickViewOn(screen->field, rows({"a"}), delegate);
    kit::testing::advance(0.5);
    kit::testing::tap(picker->cancleButton.lock());
    kit::testing::advance(0.5);
    // Cancel also resets the content size, which dismiss() above left enlarged.
    EXPECT_EQ(screen->scroll->contentSize(), kit::Size(0, 0));
    CustomPickView::dismiss(); // none live: nothing
}

// Cancelled and shown again while it slides out: the end of the old slide leaves the new picker's
// room, and the field stays above it.
TEST_F(BottomPickerTest, ACancelledPickerShownAgainMidSlideKeepsTheFieldAboveTheNewOne) {
    auto first = CustomPickView::showPickViewOn(screen->field, rows({"男", "女"}), delegate);
    kit::testing::advance(0.5);
    const double h = window()->bounds().height();
    const double ph = first->frame().size.height;
    kit::testing::tap(first->cancleButton.lock());
    // A quarter second is too short for the slide out to end, so both pickers exist at once and
    // the first one's completion runs after the second has made its room.
    kit::testing::advance(0.25);
    auto second = CustomPickView::showPickViewOn(screen->field, rows({"男", "女"}), delegate);
    kit::testing::advance(0.5);
    ASSERT_EQ(first->superview(), nullptr);
    EXPECT_EQ(screen->scroll->contentSize().height, ph + 568);
    EXPECT_NEAR(screen->scroll->contentOffset().y, ph - (h - 480 - 40) + 20, 1e-4);
    // With no target view the rectangle comes out in window coordinates, the same space as the
    // picker's frame, so the two can be compared.
    const auto field = screen->field->convertRectTo(screen->field->bounds(), nullptr);
    EXPECT_LE(field.maxY(), second->frame().origin.y - 20 + 1e-4);

    // Its own cancel gives the screen back whole.
    kit::testing::tap(second->cancleButton.lock());
    kit::testing::advance(0.5);
    EXPECT_EQ(screen->scroll->contentSize(), kit::Size(0, 0));
    EXPECT_EQ(screen->scroll->contentOffset().y, 0);
}

TEST_F(BottomPickerTest, ShowingAgainWhileShownOrClosing) {
    auto first = CustomPickView::showPickViewOn(screen->field, rows({"a", "b"}), delegate);
    kit::testing::advance(0.5);
    auto same = CustomPickView::showPickViewOn(screen->field, rows({"c"}), delegate);
    EXPECT_EQ(same, first);
    // The picker already on screen takes the new list in place: its two rows become one.
    EXPECT_EQ(first->dataArray.size(), 1u);

    // While the first slides out, a new request gets a picker of its own that stays.
    CustomPickView::dismiss();
    kit::testing::advance(0.2);
    auto second = CustomPickView::showPickViewOn(screen->field, rows({"d", "e"}), delegate);
    EXPECT_NE(second, first);
    kit::testing::advance(0.5);
    EXPECT_EQ(first->superview(), nullptr);
    // The end of the first slide must clear only its own picker; if it cleared the shared one, the
    // second would be on screen but no longer current.
    EXPECT_EQ(CustomPickView::current(), second);
    EXPECT_TRUE(second->isShowing);
    EXPECT_EQ(second->superview(), window());

    // An empty list: OK reports nothing and closes.
    CustomPickView::dismiss();
    kit::testing::advance(0.5);
    auto empty = CustomPickView::showPickViewOn(screen->field, {}, delegate);
    kit::testing::advance(0.5);
    kit::testing::tap(empty->okButton.lock());
    kit::testing::advance(0.5);
    EXPECT_TRUE(delegate->picks.empty());
    EXPECT_FALSE(CustomPickView::current());
}

} // namespace
