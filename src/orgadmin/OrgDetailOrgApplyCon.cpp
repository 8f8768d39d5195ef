/*
 * A two-tab bar sits over a horizontally paging scroll view, and both a tab tap and a finished
 * scroll end in setUpPage(), which creates the page if needed and starts its reload. viewDidLoad()
 * hands the building of these views to the main queue, so naviBar and contentView are null until
 * that block has run. The current page is not stored: it comes from the tapped button's tag or
 * from the scroll offset. OrgApplyNaviBar is a separate bar with its own delegate; the screen
 * takes just its height from it.
 */
#include "orgadmin/OrgDetailOrgApplyCon.h"

#include "CoreLib/Color+Custom.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "orgadmin/ApplyPages.h"

namespace pellak {

namespace {

kit::Color twoPageHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

std::shared_ptr<OrgApplyNaviBar> OrgApplyNaviBar::orgApplyNaviBar() {
    return kit::create<OrgApplyNaviBar>();
}

void OrgApplyNaviBar::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(twoPageHex("#32CBBA"));
    backBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    backBtn->setHidden(true);
    addSubview(backBtn);
    // The strong self lives no longer than this method. The handlers go through kit::weakly, so
    // the buttons the bar owns do not keep the bar alive in turn.
    auto bind = [self = sharedAs<OrgApplyNaviBar>()](const std::shared_ptr<kit::Button>& button,
                                                     void (OrgApplyNaviBar::*action)()) {
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(self, [action](OrgApplyNaviBar& me, kit::Control&) { (me.*action)(); }));
    };
    bind(backBtn, &OrgApplyNaviBar::backBtnClicked);
    // The tag is the tab's position as well as its identity: moveIndicator() stores it and
    // layoutSubviews() multiplies by it, so the tags must stay 0 and 1 from left to right.
    auto tab = [&](const char* title, int tag) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitle(std::string(title));
        button->setTitleColor(kit::Color::whiteColor());
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->tag = tag;
        addSubview(button);
        return button;
    };
    leftBtn = tab("初次筛选", 0);
    rightBtn = tab("面试通过", 1);
    bind(leftBtn, &OrgApplyNaviBar::leftBtnClicked);
    bind(rightBtn, &OrgApplyNaviBar::rightBtnClicked);
    indicator = kit::create<kit::View>(kit::Rect());
    indicator->setBackgroundColor(kit::Color::whiteColor());
    addSubview(indicator);
}

// The indicator is half a tab wide and centred under the current tab. With a width of 320, half is
// 160, so tab 1 puts it at x = 160 + 40 = 200, 80 wide, in the bottom 2 points that the buttons
// leave free.
void OrgApplyNaviBar::layoutSubviews() {
    kit::View::layoutSubviews();
    const double half = bounds().width() / 2;
    leftBtn->setFrame(kit::Rect(0, 0, half, kHeight - 2));
    rightBtn->setFrame(kit::Rect(half, 0, half, kHeight - 2));
    indicator->setFrame(kit::Rect(half * current_ + half / 4, kHeight - 2, half / 2, 2));
}

// The indicator moves even when no delegate is left; the locked pointer keeps the owner alive
// during the call.
void OrgApplyNaviBar::leftBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->leftBtnAction(*leftBtn);
    }
    moveIndicator(leftBtn->tag);
}

void OrgApplyNaviBar::rightBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->rightBtnAction(*rightBtn);
    }
    moveIndicator(rightBtn->tag);
}

void OrgApplyNaviBar::backBtnClicked() {
    if (auto owner = delegate.lock()) {
        owner->backBtnAction();
    }
}

// The frame is derived from current_ in layoutSubviews(), so current_ is set first and the layout
// is forced inside the animation block. Left to a later layout pass, the indicator would jump
// instead of sliding.
void OrgApplyNaviBar::moveIndicator(int tag) {
    current_ = tag;
    kit::View::animate(0.25, kit::weakly(sharedAs<OrgApplyNaviBar>(), [](OrgApplyNaviBar& me) {
                           me.setNeedsLayout();
                           me.layoutIfNeeded();
                       }));
}

void OrgDetailOrgApplyCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(twoPageHex("#F2F2F2"));
    automaticallyAdjustsScrollViewInsets = false;
    // The block holds the screen weakly, so nothing is built if the screen is gone by then. The
    // bounds are read when the block runs, not when the view loads.
    kit::dispatch::main(
        kit::weakly(sharedAs<OrgDetailOrgApplyCon>(), [](const std::shared_ptr<OrgDetailOrgApplyCon>& me) {
            const auto bounds = me->view()->bounds();
            me->naviBar = LatestMoreNaviBar::latestMoreNaviBar();
            me->naviBar->setFrame(kit::Rect(0, 0, bounds.width(), OrgApplyNaviBar::kHeight));
            me->naviBar->setBackgroundColor(twoPageHex("#32CBBA"));
            me->naviBar->leftBtn->setTitle(std::string("初次筛选"));
            me->naviBar->rightBtn->setTitle(std::string("面试通过"));
            me->naviBar->backBtn->setHidden(true);
            me->naviBar->delegate = std::static_pointer_cast<LatestMoreNaviBarDelegate>(me);
            me->view()->addSubview(me->naviBar);
            me->contentView = kit::create<kit::ScrollView>(kit::Rect(
                0, OrgApplyNaviBar::kHeight, bounds.width(), bounds.height() - OrgApplyNaviBar::kHeight));
            // Two pages wide but exactly as tall as the scroll view, so there is room to scroll
            // sideways only. Bounds of 320 by 480 give a content size of 640 by 446.
            me->contentView->setContentSize(
                kit::Size(bounds.width() * 2, bounds.height() - OrgApplyNaviBar::kHeight));
            me->contentView->pagingEnabled = true;
            me->contentView->setBackgroundColor(kit::Color::purpleColor());
            me->contentView->alwaysBounceVertical = false;
            me->contentView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(me));
            me->view()->addSubview(me->contentView);
            // Needs contentView, so it comes last. The second page is not created until it is
            // first visited.
            me->setUpPage(0);
        }));
}

void OrgDetailOrgApplyCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// A call before the deferred building is ignored. Testing contentView covers naviBar too, because
// the block sets naviBar first. The jump is not animated, so the page is set up here directly
// rather than at the end of a scroll.
void OrgDetailOrgApplyCon::buttonBarClicked(int tag) {
    if (!contentView) {
        return;
    }
    naviBar->indicatorAnimation(tag == 0 ? *naviBar->leftBtn : *naviBar->rightBtn);
    contentView->setContentOffset(kit::Point(contentView->bounds().width() * tag, 0), false);
    setUpPage(tag);
}

void OrgDetailOrgApplyCon::leftBtnAction(kit::Button& button) {
    buttonBarClicked(static_cast<int>(button.tag));
}

void OrgDetailOrgApplyCon::rightBtnAction(kit::Button& button) {
    buttonBarClicked(static_cast<int>(button.tag));
}

void OrgDetailOrgApplyCon::backBtnAction() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// The page changes at half a width: with a width of 320, an offset of 159 is page 0 and 160 is
// page 1. A width of zero counts as page 0. A drag that settles back on the same page reloads it
// too.
void OrgDetailOrgApplyCon::scrollViewDidEndScrollingAnimation(kit::ScrollView& scroll) {
    const double width = scroll.bounds().width();
    const int page = width > 0 && scroll.contentOffset().x >= width / 2 ? 1 : 0;
    naviBar->indicatorAnimation(page == 0 ? *naviBar->leftBtn : *naviBar->rightBtn);
    setUpPage(page);
}

void OrgDetailOrgApplyCon::scrollViewDidEndDecelerating(kit::ScrollView& scroll) {
    scrollViewDidEndScrollingAnimation(scroll);
}

// Expects 0 or 1: another value would pick the interview page but place it beyond the content. The
// views are kept in members, so a later visit reuses them.
void OrgDetailOrgApplyCon::setUpPage(int page) {
    const auto area = contentView->bounds();
    std::shared_ptr<ApplyPageView> shown;
    if (page == 0) {
        if (!choseTableView) {
            choseTableView = ChoseTableView::choseTableView();
            contentView->addSubview(choseTableView);
        }
        shown = choseTableView;
    } else {
        if (!intervTableView) {
            intervTableView = InterviewTableView::interviewTableView();
            contentView->addSubview(intervTableView);
        }
        shown = intervTableView;
    }
    // The club and the frame are set again on each arrival, and the club goes in before
    // beginRefreshing() so that the reload asks for the right one.
    shown->setClubId(clubId);
    shown->setFrame(kit::Rect(area.width() * page, 0, area.width(), area.height()));
    shown->tableView->beginRefreshing();
}

} // namespace pellak
