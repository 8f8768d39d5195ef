/*
 * Provides the visual parts of the weekly timetable: the header row with month and days, the
 * scrolling grid, the course blocks on it, a dimmed panel with a table, a list for choosing one of
 * several courses, and a title button with a drop-down mark. The grid holds no courses itself;
 * reloadView asks its delegate for cell sizes and blocks, and later taps are converted to cells
 * with those same sizes. A tap on a free cell places a "+" there, and pressing that reports the
 * cell to the delegate. Delegates are held weakly and locked at each use, so one that has gone
 * away is passed over.
 */
#include "timetable/TimetableGridViews.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Animation.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "timetable/CulumGlobal.h"
#include "util/PellakUitlCommon.h"

#include <algorithm>
#include <cmath>

namespace pellak {

namespace {

kit::Color gridHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Zero lines means no line limit, so long names wrap. Touches are off so that a tap on the text
// reaches the block underneath.
std::shared_ptr<kit::Label> gridBlockLabel(const kit::Rect& frame, const std::string& text) {
    auto label = kit::create<kit::Label>(frame);
    label->setText(text);
    label->setTextColor(kit::Color::whiteColor());
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(kit::Font::systemFont(11));
    label->setNumberOfLines(0);
    label->userInteractionEnabled = false;
    return label;
}

} // namespace

// ---- CulumDateView -----------------------------------------------------------------------------

void CulumDateView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::colorWithWhite(1, 0.85));
    monthButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, kMonthWidth, kHeight));
    addSubview(monthButton);
    // Has to run before the loop, which places the day buttons by weekWidth.
    setup();
    for (int j = 0; j < 7; ++j) {
        auto day = kit::create<kit::Button>(
            kit::ButtonType::Custom, kit::Rect(kMonthWidth + 1 + j * (weekWidth + 1), 0, weekWidth, kHeight));
        day->titleLabel()->setNumberOfLines(2);
        weeks.push_back(day);
        addSubview(day);
    }
    // The cast is unchecked and relies on the month and day buttons being the only subviews at
    // this point; add any other kind of view after this loop.
    for (const auto& subview : subviews()) {
        auto button = std::static_pointer_cast<kit::Button>(subview);
        button->titleLabel()->setFont(kit::Font::systemFont(11));
        button->titleLabel()->setTextAlignment(kit::TextAlignment::Center);
        button->setTitleColor(gridHex("666666"));
        button->userInteractionEnabled = false;
    }
}

void CulumDateView::setup() {
    // Each day column has a one-point gap before it, so seven points come off along with the month
    // column. The last day then ends exactly at the screen's right edge.
    weekWidth = (kit::Screen::main().bounds().width() - kMonthWidth - 7) / 7;
}

// ---- CourseScrollView --------------------------------------------------------------------------

void CourseScrollView::didCreate() {
    kit::ScrollView::didCreate();
    bAllowAddNew = true;
    auto recognizer = kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<CourseScrollView>(),
                    [](CourseScrollView& self, kit::GestureRecognizer& gesture) { self.tap(gesture); }));
    // Makes the view its own recognizer delegate, so shouldReceiveTouch can keep taps on blocks
    // away from tap.
    recognizer->delegate = sharedAs<CourseScrollView>();
    addGestureRecognizer(recognizer);
}

// Rebuilds the blocks from the delegate's answers. A size or start the delegate does not give
// keeps its former value.
void CourseScrollView::reloadView() {
    auto delegate = addCourseDelegate.lock();
    if (delegate) {
        if (auto size = delegate->courseCellSqureSize()) {
            squreWidth = size->width;
            squreHeight = size->height;
        }
        if (auto x = delegate->courseCellStartX()) {
            startX = *x;
        }
    }
    // Iterates over a copy, because removing a subview changes the list being walked.
    const auto current = subviews();
    for (const auto& subview : current) {
        if (subview->tag != kStaticTag) {
            subview->removeFromSuperview();
        }
    }
    // With no delegate the old blocks are still cleared, but nothing replaces them.
    if (!delegate) {
        return;
    }
    // The count is asked again before each block, so the loop follows a delegate whose answer
    // changes; no count ends it.
    for (int i = 0;; ++i) {
        const auto count = delegate->numberOfCouse();
        if (!count || i >= *count) {
            break;
        }
        // A null block is skipped, and one that is already a child of this view is not added
        // twice.
        if (auto block = delegate->courseCellWithIndex(i); block && block->superview().get() != this) {
            addSubview(block);
        }
    }
}

void CourseScrollView::tap(kit::GestureRecognizer& recognizer) {
    if (!bAllowAddNew) {
        return;
    }
    // The old "+" goes first, so a tap outside the cells also serves to dismiss it.
    if (button) {
        button->removeFromSuperview();
    }
    createAddButtonWithPoint(recognizer.locationInView(sharedAs<kit::View>()));
}

void CourseScrollView::createAddButtonWithPoint(kit::Point point) {
    // The button is created on first use and then only moved, so its target is registered once.
    if (!button) {
        button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setBackgroundColor(kit::Color::colorWithWhite(0, 0.2));
        button->setImage(kit::Image::named("ic_course_add"));
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<CourseScrollView>(),
                        [](CourseScrollView& self, kit::Control&) { self.clickAddNewCourse(); }));
    }
    const int row = searCurrentRow(point);
    const int column = searCurrentLine(point);
    // Only a cell of the grid: no "+" beside the columns or below the last period.
    if (row < 0 || row >= CourseVO::kPeriods || column < 0 || column > 6) {
        return;
    }
    // Both are zero-based and reach the delegate in that form: the first column is 0 and the first
    // period is 0.
    selectDay = column;
    selectBegin = row;
    // Cells repeat every squreHeight + 1 points, leaving a one-point line between them. With a
    // height of 50, row 2 starts at 2 * 51 + 1 = 103.
    button->setFrame(
        kit::Rect(column * (squreWidth + 1) + startX, row * (squreHeight + 1) + 1, squreWidth, squreHeight));
    addSubview(button);
}

// Divides by the cell height plus its line, the same step used to place the "+". With a height of
// 50, y = 120 gives 120 / 51 = 2.35, so row 2.
int CourseScrollView::searCurrentRow(kit::Point point) const {
    return static_cast<int>(std::trunc(point.y / (squreHeight + 1)));
}

int CourseScrollView::searCurrentLine(kit::Point point) const {
    // While there is no usable cell width, each point counts as column 0; this also keeps the
    // divisor below from being zero.
    if (squreWidth <= 0) {
        return 0;
    }
    return static_cast<int>(std::trunc((point.x - startX) / (squreWidth + 1)));
}

void CourseScrollView::clickAddNewCourse() {
    if (auto delegate = addCourseDelegate.lock()) {
        delegate->addNewCourse(selectDay, selectBegin);
    }
}

// Turns down only a recognizer that is attached to a button; the grid's own tap is attached to the
// scroll view and passes.
bool CourseScrollView::gestureRecognizerShouldBegin(kit::GestureRecognizer& recognizer) {
    return !std::dynamic_pointer_cast<kit::Button>(recognizer.view());
}

bool CourseScrollView::shouldReceiveTouch(kit::GestureRecognizer&, const kit::Touch& touch) {
    // A tap on a block (or on the "+") belongs to that button.
    for (auto view = touch.view.lock(); view && view.get() != this; view = view->superview()) {
        if (std::dynamic_pointer_cast<kit::Button>(view)) {
            return false;
        }
    }
    return true;
}

// ---- CourseView --------------------------------------------------------------------------------

void CourseView::setWithRect(const kit::Rect& rect) {
    // Lays the block out from the fields set on it, so the title, address, colour and
    // isSingleCUrriculum must be filled in before the call. It can be called again, since the
    // views added last time are removed first.
    setFrame(rect);
    setBackgroundColor(kit::Color::clearColor());
    // Copied for the same reason as in reloadView: removal alters the list.
    for (const auto& subview : std::vector(subviews())) {
        if (subview != titleLabel() && subview != imageView()) {
            subview->removeFromSuperview();
        }
    }
    // The coloured back is inset by two points on each side, which leaves a gap between
    // neighbouring blocks.
    const double w = rect.width() - 4;
    const double h = rect.height() - 4;
    auto back = kit::create<kit::View>(kit::Rect(2, 2, w, h));
    back->setBackgroundColor(CulumGlobal::colorWithHexString(backRectcolorString).withAlpha(0.8));
    back->layer.cornerRadius = 5;
    back->userInteractionEnabled = false;
    addSubview(back);
    if (isSingleCUrriculum) {
        auto cornerImage = kit::Image::named("corner");
        const kit::Size size = cornerImage ? cornerImage->size() : kit::Size(10, 10);
        // Placed in the coordinates of the back view, so that its right edge meets the back's
        // right edge.
        auto corner = kit::create<kit::ImageView>(kit::Rect(w - size.width, -0.5, size.width, size.height));
        corner->setImage(cornerImage);
        corner->userInteractionEnabled = false;
        back->addSubview(corner);
    }
    const auto font = kit::Font::systemFont(11);
    // The title is measured against the height left over by the 40-point address. A block 100 high
    // has h = 96, so the limit is 56; max keeps the limit from turning negative in blocks under
    // 44.
    const double t =
        CulumGlobal::caculateTextSize(title, kit::Size(w - 5, std::max(0.0, h - 40)), font).height;
    titleLabel_ = gridBlockLabel(kit::Rect(5, 5, w - 5, t), title);
    addSubview(titleLabel_);
    addressLabel = gridBlockLabel(kit::Rect(5, h - 40, w - 5, 40), address);
    addSubview(addressLabel);
}

// ---- WeekChanKan -------------------------------------------------------------------------------

void WeekChanKan::didCreate() {
    // The sizes are taken once from the frame given at creation, so a later frame change does not
    // resize the panel. Margins are 30 at the top and sides and 100 at the bottom: in a 320 by 480
    // frame the panel is 260 by 350.
    kit::View::didCreate();
    const auto frame = this->frame();
    bavkview = kit::create<kit::View>(kit::Rect(30, 30, frame.width() - 60, frame.height() - 130));
    bavkview->setBackgroundColor(kit::Color::whiteColor());
    tableview = kit::create<kit::TableView>(kit::Rect(0, 0, frame.width() - 60, frame.height() - 130));
    bavkview->addSubview(tableview);
    addSubview(bavkview);
    setBackgroundColor(kit::Color::colorWithWhite(0, 0.7));
}

void WeekChanKan::uploadView() {
    PellakUitlCommon::setFlat(bavkview, 4, kit::Color::whiteColor(), 0.1);
}

// ---- CourseSelectView --------------------------------------------------------------------------

std::shared_ptr<kit::View> CourseSelectView::setView() {
    // Builds the list from coursesArr, which must be filled beforehand, and returns this same view
    // for the caller to show. The backdrop is itself a full-screen button, so a press outside the
    // rows closes the list, while each row handles its own press.
    const auto screen = kit::Screen::main().bounds();
    const double s = screen.width();
    const double v = screen.height();
    const double n = static_cast<double>(coursesArr.size());
    backView = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, s, v));
    backView->setBackgroundColor(kit::Color(0.5, 0.5, 0.5, 0.3));
    backView->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<CourseSelectView>(),
                                    [](CourseSelectView& self, kit::Control&) { self.removeView(); }));
    middleView = kit::create<kit::View>(kit::Rect(5, 0, s - 10, kRowHeight * n));
    // Centres the rows 32 points above the middle of the screen.
    middleView->setCenter(kit::Point(s / 2, (v - 64) / 2));
    middleView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(middleView, 3, kit::Color::whiteColor(), 0);
    const double rowWidth = s - 10;
    for (std::size_t i = 0; i < coursesArr.size(); ++i) {
        auto row = kit::create<kit::Button>(kit::ButtonType::Custom,
                                            kit::Rect(0, kRowHeight * i, rowWidth, kRowHeight));
        row->setBackgroundColor(kit::Color::whiteColor());
        // The tag carries the row's position, which selectCourse recovers by subtracting
        // kFirstRowTag.
        row->tag = kFirstRowTag + static_cast<int>(i);
        row->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<CourseSelectView>(), [](CourseSelectView& self, kit::Control& control) {
                // The cast holds because this handler is only attached to row, which is a
                // kit::Button.
                self.selectCourse(static_cast<kit::Button&>(control));
            }));
        auto name = kit::create<kit::Label>(kit::Rect(10, 10, rowWidth - 40, 25));
        name->setFont(kit::Font::systemFont(15));
        name->setTextColor(kit::Color::blackColor());
        name->setText(coursesArr[i].courseName);
        name->userInteractionEnabled = false;
        row->addSubview(name);
        auto room = kit::create<kit::Label>(kit::Rect(10, 37, rowWidth - 40, 20));
        room->setFont(kit::Font::systemFont(13));
        room->setTextColor(kit::Color::lightGrayColor());
        room->setText(coursesArr[i].classRoom);
        room->userInteractionEnabled = false;
        row->addSubview(room);
        auto arrow = kit::create<kit::ImageView>(kit::Rect(0, 0, 12, 22));
        arrow->setImage(kit::Image::named("checkGay"));
        // The arrow's centre at 30 and the separator at 59 are fixed for rows 60 high; a different
        // kRowHeight needs them adjusted.
        arrow->setCenter(kit::Point(rowWidth - 14, 30));
        arrow->userInteractionEnabled = false;
        row->addSubview(arrow);
        // The last row gets no separator, as nothing follows it.
        if (i + 1 < coursesArr.size()) {
            auto line = kit::create<kit::View>(kit::Rect(10, 59, rowWidth - 20, 1));
            line->setBackgroundColor(kit::Color::lightGrayColor().withAlpha(0.2));
            row->addSubview(line);
        }
        middleView->addSubview(row);
    }
    backView->addSubview(middleView);
    addSubview(backView);
    return sharedAs<kit::View>();
}

// Reports the course and then closes at once, without the fade of removeView. The list also closes
// when the delegate is gone or the tag matches no course.
void CourseSelectView::selectCourse(kit::Button& row) {
    const int index = row.tag - kFirstRowTag;
    auto listener = delegate.lock();
    if (index >= 0 && static_cast<std::size_t>(index) < coursesArr.size() && listener) {
        listener->courseSelectViewDidSelectCource(coursesArr[index]);
    }
    removeFromSuperview();
}

// Needs setView to have run, since it uses backView and middleView unchecked. The views are
// detached in the completion handler; doing it right after starting the animation would make them
// vanish before the fade.
void CourseSelectView::removeView() {
    kit::View::animate(0.5, 0.1, kit::AnimationOptionCurveLinear,
                       kit::weakly(sharedAs<CourseSelectView>(),
                                   [](CourseSelectView& self) {
                                       self.backView->setAlpha(0);
                                       self.middleView->setAlpha(0);
                                       self.setAlpha(0.2);
                                   }),
                       kit::weakly(sharedAs<CourseSelectView>(), [](CourseSelectView& self, bool) {
                           self.backView->removeFromSuperview();
                           self.middleView->removeFromSuperview();
                           self.removeFromSuperview();
                       }));
}

// ---- DropDownButton ----------------------------------------------------------------------------

void DropDownButton::setDropTitle(const std::string& title) {
    // Pass the plain title each time: the mark is appended on every call, so handing back the
    // displayed title would double it. Sizing comes last because it depends on the new text.
    setTitle(title + kMark);
    sizeToFit();
}

} // namespace pellak
