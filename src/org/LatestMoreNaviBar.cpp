/*
 * Builds a two-tab navigation bar and turns its taps into delegate calls. The views are made once
 * in didCreate and placed on each layout pass. A tap runs from the button to a click method and on
 * to the delegate if it still lives; for the two tabs it ends in the indicator's slide. The
 * indicator's own centre is the record of where the line stands, so layout reads it back instead
 * of a selected index.
 */
#include "org/LatestMoreNaviBar.h"

#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "org/OrgCommon.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace pellak {

namespace {
constexpr double kLatestTabWidth = 100;
constexpr double kLatestIndicatorWidth = 40;
} // namespace

std::shared_ptr<LatestMoreNaviBar> LatestMoreNaviBar::latestMoreNaviBar() {
    return kit::create<LatestMoreNaviBar>(kit::Rect(0, 0, orgScreenWidth(), 64));
}

void LatestMoreNaviBar::didCreate() {
    kit::View::didCreate();
    backView = kit::create<kit::View>();
    addSubview(backView);
    buttonBackView = kit::create<kit::View>();
    addSubview(buttonBackView);
    // The shared pointer held here lasts only as long as didCreate. The buttons reach the bar
    // through a weak binding, since the bar owns them and a strong one would form a cycle.
    auto bind = [self = sharedAs<LatestMoreNaviBar>()](const std::shared_ptr<kit::Button>& button,
                                                       void (LatestMoreNaviBar::*action)()) {
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(self, [action](LatestMoreNaviBar& me, kit::Control&) { (me.*action)(); }));
    };
    backBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    backBtn->setImage(kit::Image::named("common_navbar_back_nor"));
    bind(backBtn, &LatestMoreNaviBar::backBtnClicked);
    addSubview(backBtn);
    auto tab = [&](const char* title, int tag) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitle(std::string(title));
        button->setTitleColor(kit::Color::whiteColor());
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->tag = tag;
        buttonBackView->addSubview(button);
        return button;
    };
    leftBtn = tab("全部社团", 0);
    rightBtn = tab("我的社团", 1);
    bind(leftBtn, &LatestMoreNaviBar::leftBtnClicked);
    bind(rightBtn, &LatestMoreNaviBar::rightBtnClicked);
    indicator = kit::create<kit::View>();
    indicator->setBackgroundColor(kit::Color::whiteColor());
    buttonBackView->addSubview(indicator);
}

void LatestMoreNaviBar::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    // The tabs take the lowest 44 points (all of a lower bar), under the status bar's room.
    const double tabsHeight = std::min(44.0, bounds().height());
    const double top = bounds().height() - tabsHeight;
    backBtn->setFrame(kit::Rect(0, top, 44, tabsHeight));
    buttonBackView->setFrame(kit::Rect(0, top, width, tabsHeight));
    // The tabs meet at the middle of the bar: at width 375 the left one spans 87.5 to 187.5 and
    // the right one 187.5 to 287.5. Their height stops 2 points short to leave room for the
    // indicator.
    leftBtn->setFrame(kit::Rect(width / 2 - kLatestTabWidth, 0, kLatestTabWidth, tabsHeight - 2));
    rightBtn->setFrame(kit::Rect(width / 2, 0, kLatestTabWidth, tabsHeight - 2));
    // The first pass starts the line under the left tab; later passes keep its present centre, so
    // a relayout after a tap does not send it back.
    const double centre = indicatorPlaced_ ? indicator->center().x : leftBtn->center().x;
    indicator->setFrame(
        kit::Rect(centre - kLatestIndicatorWidth / 2, tabsHeight - 2, kLatestIndicatorWidth, 2));
    indicatorPlaced_ = true;
}

void LatestMoreNaviBar::leftBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->leftBtnAction(*leftBtn);
    }
    indicatorAnimation(*leftBtn);
}

void LatestMoreNaviBar::rightBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->rightBtnAction(*rightBtn);
    }
    indicatorAnimation(*rightBtn);
}

void LatestMoreNaviBar::backBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->backBtnAction();
    }
}

void LatestMoreNaviBar::indicatorAnimation(const kit::Button& button) {
    // Pending layout runs first so that the button's centre is current, and so that the first
    // placement under the left tab cannot come after the slide and undo it.
    layoutIfNeeded();
    auto line = indicator;
    const double centre = button.center().x;
    kit::View::animate(0.25, [line, centre] { line->setCenter(kit::Point(centre, line->center().y)); });
}

} // namespace pellak
