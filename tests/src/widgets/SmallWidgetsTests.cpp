/*
 * Checks a set of small widgets that do not depend on each other: a text view with a hint, panels
 * for a date or an option, a hint bar, a rating bar, a gradient colour and a few controls. Widgets
 * that must take touches are put in the window first. Where a widget reports to a delegate, a
 * recorder owned by the test collects the calls in order, so the test can check both what was
 * reported and how often.
 */
#include "WidgetTestSupport.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/RatingBar.h"
#include "widgets/SelectBirthday.h"
#include "widgets/YYPlaceholderTextView.h"

#include "kit/foundation/Date.h"

#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationBar.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include <cmath>

namespace {

using namespace pellak;

using SmallWidgetsTest = widgettest::WidgetTest;

// ---- Placeholder text view ------------------------------------------------------------------------

TEST_F(SmallWidgetsTest, PlaceholderShowsWhileEmpty) {
    auto view = kit::create<YYPlaceholderTextView>(kit::Rect(10, 100, 300, 100));
    window()->addSubview(view);
    EXPECT_FALSE(view->shouldDrawPlaceholder()); // no hint yet
    view->setPlaceholder(std::string("说点什么"));
    EXPECT_TRUE(view->shouldDrawPlaceholder());
    EXPECT_EQ(view->placeholderTextColor, kit::Color::colorWithWhite(0.702));
    // The hint is inset by 4 at the sides and by 8 at top and bottom: 300 - 8 = 292 and 100 - 16 =
    // 84. The rectangle is in the view's own coordinates, so the frame's origin does not appear in
    // it.
    EXPECT_EQ(view->placeholderRect(), kit::Rect(4, 8, 292, 84));
    widgettest::writeGallery("YYPlaceholderTextView", view);

    // Text can change by typing, by deleting or by setText, and the hint has to follow on each of
    // these paths.
    ASSERT_TRUE(kit::testing::typeText(std::static_pointer_cast<kit::TextView>(view), "a"));
    EXPECT_FALSE(view->shouldDrawPlaceholder());
    ASSERT_TRUE(view->deleteBackward());
    EXPECT_TRUE(view->shouldDrawPlaceholder());
    view->setText("x");
    EXPECT_FALSE(view->shouldDrawPlaceholder());
    view->setText("");
    EXPECT_TRUE(view->shouldDrawPlaceholder());

    // An unchanged generation shows that setting an equal hint asks for no redraw.
    const auto generation = view->displayGeneration();
    view->setPlaceholder(std::string("说点什么")); // the same hint again: nothing
    EXPECT_EQ(view->displayGeneration(), generation);
    // Without a colour the hint is not drawn, even though the view is empty and the hint is new.
    view->placeholderTextColor = std::nullopt;
    view->setPlaceholder(std::string("别的"));
    EXPECT_FALSE(view->shouldDrawPlaceholder());
}

// ---- Date and option pickers ----------------------------------------------------------------------

class DateRecorder : public SelectBirthdayDelegate {
public:
    std::vector<std::string> texts;
    void successToSelectDateString(const std::string& text) override { texts.push_back(text); }
};
class RowRecorder : public SelectViewDelegate {
public:
    // Each report is a pair of row and tag, in that order.
    std::vector<std::pair<std::int64_t, std::int64_t>> rows;
    void successToSelectView(std::int64_t row, std::int64_t tag) override { rows.emplace_back(row, tag); }
};

TEST_F(SmallWidgetsTest, DatePanelReportsTextAndGoes) {
    // Both passes use the same moment and the same picker mode; only the time flag differs, so the
    // text must depend on that flag and not on the mode.
    for (bool withTime : {false, true}) {
        auto panel = SelectBirthday::initWithFrame({0, 300, 320, 216}, kit::DatePickerMode::DateAndTime);
        auto delegate = std::make_shared<DateRecorder>();
        panel->del = delegate;
        panel->time = withTime;
        window()->addSubview(panel);
        // 2016-05-09 14:30 in Asia/Shanghai.
        panel->datePicker->setDate(kit::Date(1462775400));
        if (!withTime) {
            widgettest::writeGallery("SelectBirthday", panel);
        }
        // One tap does both: the text goes to the delegate and the panel leaves the window.
        kit::testing::tap(kit::testing::findButton(panel, "选择"));
        ASSERT_EQ(delegate->texts.size(), 1u);
        // 1462775400 is 06:30 UTC, which is 14:30 eight hours further east. Formatting in another
        // zone would change the digits.
        EXPECT_EQ(delegate->texts[0], withTime ? "2016/05/09 14:30" : "2016/05/09");
        EXPECT_EQ(panel->superview(), nullptr);
    }
    auto quiet = SelectBirthday::initWithFrame({0, 300, 320, 216}, kit::DatePickerMode::Date);
    window()->addSubview(quiet);
    kit::testing::tap(kit::testing::findButton(quiet, "选择")); // no delegate: still goes
    EXPECT_EQ(quiet->superview(), nullptr);
}

TEST_F(SmallWidgetsTest, OptionPanelReportsRowAndTag) {
    // The test holds the list for as long as this panel is used, because the panel does not keep
    // it alive; the last part of the test shows what happens without that.
    auto list = std::make_shared<std::vector<std::string>>(std::vector<std::string>{"男", "女", "保密"});
    auto panel = SelectView::initWithFrame({0, 300, 320, 216}, list);
    auto delegate = std::make_shared<RowRecorder>();
    panel->del = delegate;
    // The tag comes back unchanged with each report, so one delegate can tell several panels
    // apart.
    panel->tagSelect = 7;
    window()->addSubview(panel);
    widgettest::writeGallery("SelectView", panel);
    kit::testing::tap(kit::testing::findButton(panel, "选择"));
    // Nothing has been picked yet, so the wheel stands on row 0.
    EXPECT_EQ(delegate->rows, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 7}}));

    window()->addSubview(panel);
    // The row comes first, then the component: this is the third option, reported as 2.
    panel->datePicker->pickRow(2, 0);
    kit::testing::tap(kit::testing::findButton(panel, "选择"));
    EXPECT_EQ(delegate->rows.back(), std::make_pair(std::int64_t{2}, std::int64_t{7}));

    // The list released: an empty wheel, and cancel just removes the panel.
    auto gone =
        SelectView::initWithFrame({0, 300, 320, 216}, std::make_shared<std::vector<std::string>>(1, "x"));
    // The temporary list died at the end of the statement that built the panel. It had one entry,
    // so the 0 rows below come from the list being gone and not from an empty list.
    gone->datePicker->reloadAllComponents();
    EXPECT_EQ(gone->datePicker->numberOfRowsInComponent(0), 0);
    window()->addSubview(gone);
    kit::testing::tap(kit::testing::findButton(gone, "取消"));
    EXPECT_EQ(gone->superview(), nullptr);
}

// ---- Hint bar and rating bar ----------------------------------------------------------------------

class HintRecorder : public TableViewTopHintViewDelegate {
public:
    int closes = 0;
    void hintCancelBtnAction() override { ++closes; }
};
class RatingRecorder : public RatingBarDelegate {
public:
    std::vector<float> ratings;
    void ratingChanged(float rating) override { ratings.push_back(rating); }
};

TEST_F(SmallWidgetsTest, HintBarTellsItsDelegateOnce) {
    auto strip = TableViewTopHintView::tableViewTopHintView();
    ASSERT_TRUE(strip);
    strip->setFrame({0, 100, 320, 17});
    // The label and the close button are held by weak pointers, so they have to be locked for each
    // use and the strip must still be alive.
    strip->hintLabel.lock()->setText(std::string("发布社团活动请在电脑上进行登录操作"));
    auto delegate = std::make_shared<HintRecorder>();
    strip->delegate = delegate;
    window()->addSubview(strip);
    widgettest::writeGallery("TableViewTopHintView", strip);
    // The hint reads as plain text: a touch on it reaches no control, only the close button acts.
    const auto touched = kit::testing::hitViewAt(kit::testing::screenCenter(strip->hintLabel.lock()));
    EXPECT_FALSE(std::dynamic_pointer_cast<kit::Control>(touched)) << (touched ? touched->description() : "");
    kit::testing::tap(strip->cancelBtn.lock());
    EXPECT_EQ(delegate->closes, 1);
    // The strip only reports the tap. It neither hides nor removes itself; that is left to the
    // delegate.
    EXPECT_EQ(strip->superview(), window());
    EXPECT_FALSE(strip->isHidden());
}

TEST_F(SmallWidgetsTest, RatingBarShowsHalvesAndRatesByFinger) {
    // The frame starts without a size; after the images are set it is five stars wide and one star
    // high.
    auto bar = kit::create<RatingBar>(kit::Rect(10, 100, 0, 0));
    auto delegate = std::make_shared<RatingRecorder>();
    bar->setImageDeselected("courceUnSelectedStar", std::nullopt, "courceSelectedStar", delegate);
    window()->addSubview(bar);
    const auto full = bar->fullSelectedImage;
    const auto empty = bar->unSelectedImage;
    // No half picture was given, so the empty one takes its place. That is why 3.5 shows three
    // full stars below and the fourth looks empty.
    EXPECT_EQ(bar->halfSelectedImage, empty);
    EXPECT_EQ(bar->frame().size, kit::Size(5 * bar->width, bar->height));

    struct Case {
        float rating;
        int full;
    };
    for (const Case c : {Case{3.5f, 3}, Case{0.4f, 0}, Case{5, 5}}) {
        bar->displayRating(c.rating);
        const std::shared_ptr<kit::ImageView> stars[] = {bar->s1, bar->s2, bar->s3, bar->s4, bar->s5};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(stars[i]->image(), i < c.full ? full : empty) << c.rating << " star " << i;
        }
    }
    widgettest::writeGallery("RatingBar", bar);
    // displayRating reports to the delegate as well, so the ratings shown above must be cleared
    // before the finger is tested.
    delegate->ratings.clear();

    // A finger sliding over the stars: one report per new star; beyond the fifth nothing.
    const double w = bar->width;
    // Touches carry window points, so a point in the bar is converted outwards first; y 5 is just
    // some height inside the stars.
    auto move = [&](double x) {
        bar->touchesMoved({kit::Touch{bar->convertPointTo({x, 5}, nullptr), {}, 1, 0, {}}});
    };
    // With steps of a third of a star, about three moves fall on each star, yet each star may be
    // reported only once.
    for (double x = 1; x < 5 * w; x += w / 3) {
        move(x);
    }
    EXPECT_EQ(delegate->ratings, (std::vector<float>{1, 2, 3, 4, 5}));
    move(5 * w + 0.5);
    move(-3);
    // A finger left of the first star gives the rating 0.
    EXPECT_EQ(delegate->ratings.back(), 0);
    // As an indicator the bar ignores the finger: the move to 2.5 stars would otherwise report 3.
    // displayRating still works and still reports.
    bar->isIndicator = true;
    move(w * 2.5);
    EXPECT_EQ(delegate->ratings.back(), 0);
    bar->displayRating(2);
    EXPECT_EQ(delegate->ratings.back(), 2);
}

// ---- Gradient and small controls ------------------------------------------------------------------

TEST_F(SmallWidgetsTest, GradientRunsFromBottomLeftToTopRight) {
    const std::vector<kit::Color> colors = {kit::Color(0x32 / 255.0, 0xcb / 255.0, 0xbb / 255.0, 1),
                                            kit::Color(0x42 / 255.0, 0xde / 255.0, 0x8e / 255.0, 1)};
    const auto colour = GradualColorLayerTool::BgImageFromColors(colors, {10, 20, 320, 44});
    // The gradient comes back as a colour that carries a picture, so the checks below read the
    // pixels of that picture.
    const auto image = colour.pattern();
    ASSERT_TRUE(image);
    // One pixel a point, whatever the screen's scale.
    EXPECT_EQ(image->size(), kit::Size(320, 44));
    EXPECT_EQ(image->scale(), 1);
    EXPECT_EQ(image->pixelWidth(), 320);
    EXPECT_EQ(image->pixelHeight(), 44);
    const int right = image->pixelWidth() - 1;
    const int bottom = image->pixelHeight() - 1;
    // 0.02 is about 5 of 255 steps in a channel. This leaves room for rounding and for a corner
    // pixel that lies slightly inside the gradient.
    const auto near = [](const kit::Color& a, const kit::Color& b) {
        return std::abs(a.red() - b.red()) < 0.02 && std::abs(a.green() - b.green()) < 0.02 &&
               std::abs(a.blue() - b.blue()) < 0.02;
    };
    // Pixel rows count from the top, so the first colour is expected in the last row of column 0
    // and the second in row 0 of the last column.
    EXPECT_TRUE(near(image->colorAt(0, bottom), colors[0]));
    EXPECT_TRUE(near(image->colorAt(right, 0), colors[1]));
    // Without colours or without an area there is nothing to paint, and the result is the clear
    // colour instead of a pattern.
    EXPECT_EQ(GradualColorLayerTool::BgImageFromColors({}, {0, 0, 320, 44}), kit::Color::clearColor());
    EXPECT_EQ(GradualColorLayerTool::BgImageFromColors(colors, {0, 0, 0, 44}), kit::Color::clearColor());
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, 320, 44));
    bar->setBackgroundColor(colour);
    widgettest::writeGallery("GradualColorLayerTool", bar);
}

TEST_F(SmallWidgetsTest, SmallControls) {
    auto item = YY::barItemWithImage(kit::Image::imageWithColor(kit::Color::redColor(), {40, 40}), nullptr);
    // The view in the item is 23 by 23, although the picture is 40 by 40.
    EXPECT_EQ(item->customView()->frame(), kit::Rect(0, 0, 23, 23));

    auto button = kit::create<CustomButton>(kit::ButtonType::Custom, kit::Rect(0, 0, 200, 30));
    button->setTitle(std::string("全部分类")); // 4 x 15 = 60 wide in the fixed measurer
    button->setImage(kit::Image::imageWithColor(kit::Color::redColor(), {10, 10}));
    button->layoutIfNeeded();
    // The title stands at the left edge and the picture follows where the title ends, here at 60.
    EXPECT_EQ(button->titleLabel()->frame().origin.x, 0);
    EXPECT_EQ(button->imageView()->frame().origin.x, button->titleLabel()->frame().size.width);

    auto screen = kit::create<kit::ViewController>();
    DismissKeyboard::cancleLineUnderNavgation(screen); // outside a navigation controller: nothing
    auto navigation = kit::create<kit::NavigationController>(screen);
    show(navigation);
    // The screen now sits in a navigation controller, so the same call finds a bar whose shadow it
    // can hide.
    DismissKeyboard::cancleLineUnderNavgation(screen);
    EXPECT_TRUE(navigation->navigationBar()->shadowView()->isHidden());
}

} // namespace
