/*
 * Shows a club's applicants on two side-by-side pages, first screening and interview, under a
 * switcher, with a strip below the first page that counts those already screened. Tabs and swipes
 * both end in setUpPage, which creates a page on its first visit, lays everything out for it and
 * refreshes its list. Every decision, from one cell or from the batch bar, goes through
 * sendChange, which reloads the page after success. The strip's list is fetched separately, page
 * by page, and feeds both the badge and the notice panel. The views are built one main-queue turn
 * after viewDidLoad, so code that can run earlier tests for null.
 */
#include "orgadmin/OrgDetailApplyCont.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/ApplyPages.h"
#include "orgadmin/FirstChoseController.h"
#include "orgadmin/ShowUserDetailCon.h"
#include "widgets/PagedList.h"
#include "widgets/ReviewEditMode.h"
#include "widgets/RightView.h"

namespace pellak {

namespace {

// The switcher's buttons take 41 points and the indicator the next 2, which leaves one point of
// the 44 free below.
constexpr double kSwitcherHeight = 44;
constexpr double kBatchBarHeight = 42;
// Pages of first-screened applicants the count follows at most (ten rows a page on the server).
constexpr std::int64_t kCountPages = 50;

kit::Color contHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

} // namespace

// ---- The strip ---------------------------------------------------------------------------------

void ApplyFirstChoseNoraml::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    auto top = kit::create<kit::View>(kit::Rect(0, 0, 0, 1));
    top->setBackgroundColor(contHex("#E3E3E3"));
    top->autoresizingMask = kit::AutoresizingFlexibleWidth;
    addSubview(top);
    firstChoseBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 9, 32, 32));
    firstChoseBtn->setImage(kit::Image::named("user_head_defalut@2x.png"));
    firstChoseBtn->layer.cornerRadius = 16;
    firstChoseBtn->setClipsToBounds(true);
    addSubview(firstChoseBtn);
    firstChoseLabel = kit::create<kit::Label>(kit::Rect());
    firstChoseLabel->setText(std::string("已通过初次筛选"));
    firstChoseLabel->setFont(kit::Font::systemFont(14));
    firstChoseLabel->setTextColor(contHex("#32CBBA"));
    addSubview(firstChoseLabel);
    sendInformation = kit::create<kit::Button>(kit::ButtonType::Custom);
    sendInformation->setTitle(std::string("快捷通知"));
    sendInformation->setTitleColor(contHex("#59C6FF"));
    sendInformation->titleLabel()->setFont(kit::Font::systemFont(14));
    addSubview(sendInformation);
    // The badge on the picture button's top right corner, a dot without a number until the count
    // first comes; two digits shrink to fit it.
    const auto anchor = firstChoseBtn->frame();
    // The picture button spans x 15 to 47 and starts at y 9, so the badge lands at (32, 4) and
    // reaches 4 points above the picture. Its corner radius of 6.5 is half of 13, which makes it a
    // circle.
    redCycle = kit::create<kit::Button>(kit::ButtonType::Custom,
                                        kit::Rect(anchor.maxX() - 15, anchor.y() - 5, 13, 13));
    redCycle->setBackgroundColor(contHex("#FD5056"));
    redCycle->setTitleColor(contHex("#FFFFFF"));
    redCycle->titleLabel()->setFont(kit::Font::systemFont(14));
    redCycle->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    redCycle->titleLabel()->setMinimumScaleFactor(0.5);
    redCycle->layer.cornerRadius = 6.5;
    redCycle->setClipsToBounds(true);
    addSubview(redCycle);
    // Builds one handler per button: type 0 for the picture, 1 for the quick notice. The number
    // travels through the delegate to the panel. The strip is held weakly, because a button it
    // owns would otherwise keep it alive through its own handler.
    auto report = [self = sharedAs<ApplyFirstChoseNoraml>()](int type) {
        return kit::weakly(self, [type](ApplyFirstChoseNoraml& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->firstChoseBtnAction(type);
            }
        });
    };
    firstChoseBtn->addTarget(kit::ControlEventTouchUpInside, report(0));
    sendInformation->addTarget(kit::ControlEventTouchUpInside, report(1));
}

// The label takes what the fixed parts leave. On a width of 320 it runs from 57 to 220 and the
// notice button from 225 to 305.
void ApplyFirstChoseNoraml::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    firstChoseLabel->setFrame(kit::Rect(57, 14, width - 57 - 100, 21));
    sendInformation->setFrame(kit::Rect(width - 95, 9, 80, 32));
}

// A count of zero or less hides the badge; the number is still written, so a later positive count
// only has to show it again.
void ApplyFirstChoseNoraml::setCount(std::int64_t count) {
    redCycle->setHidden(count <= 0);
    redCycle->setTitle(kit::format("%ld", static_cast<long>(count)));
}

// ---- The container -----------------------------------------------------------------------------

void OrgDetailApplyCont::configureTitle(const std::string& title, const std::string& withStar, bool redStar) {
    // Keeps two texts: the plain title for the screen itself and the starred one for the title
    // view, which is used only while redStar is set. Safe to repeat, since configTitleView builds
    // or removes the view each time.
    setTitle(title);
    titleString = withStar;
    needShowRedStar = redStar;
    configTitleView();
}

void OrgDetailApplyCont::configTitleView() {
    // Without a star the custom view is taken away, so the bar falls back to the plain title.
    if (!needShowRedStar) {
        titleLabel_.reset();
        navigationItem()->setTitleView(nullptr);
        return;
    }
    kit::TextAttributes white;
    white.font = kit::Font::boldSystemFont(17);
    white.foregroundColor = kit::Color::whiteColor();
    kit::AttributedString text(titleString, white);
    // In "申请人管理*" the five characters take indexes 0 to 4, so the range (5, 1) colours just the
    // star. The length test keeps the range inside a shorter text, which then stays all white.
    if (text.length() > 5) {
        kit::TextAttributes red;
        red.foregroundColor = kit::Color::colorWithRed(1, 0.23, 0.19);
        text.addAttributes(red, kit::Range(5, 1));
    }
    titleLabel_ = kit::create<kit::Label>(kit::Rect(0, 0, 110, 44));
    titleLabel_->setTextAlignment(kit::TextAlignment::Center);
    titleLabel_->setAttributedText(text);
    navigationItem()->setTitleView(titleLabel_);
}

void OrgDetailApplyCont::viewDidLoad() {
    BSViewController::viewDidLoad();
    // A title given through configureTitle before the push is kept; the default is for a screen
    // opened without one.
    if (!title() || title()->empty()) {
        setTitle(std::string("申请人管理"));
    }
    view()->setBackgroundColor(contHex("#F2F2F2"));
    auto bind = [self = sharedAs<OrgDetailApplyCont>()](void (OrgDetailApplyCont::*member)()) {
        return kit::weakly(self, [member](OrgDetailApplyCont& me, kit::Control&) { (me.*member)(); });
    };
    // Only created here; showRightItem puts it into the bar when the first page is shown.
    filterButton_ = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 50, 30));
    filterButton_->setImage(kit::Image::named("filter_icon.png"));
    filterButton_->addTarget(kit::ControlEventTouchUpInside, bind(&OrgDetailApplyCont::filterBtnAction));
    // Built on the next turn, once the screen has its place under the bar.
    kit::dispatch::main(kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me) {
        // The order matters. The back items are saved before edit mode can replace them, and
        // setUpPage comes after the builders because layoutForPage uses the content view, the
        // indicator and both bottom views without null tests, and showRightItem uses editMode_.
        me.tempBackButton_ = me.navigationItem()->leftBarButtonItems();
        me.initEditMode();
        me.initContent();
        me.initSwitcher();
        me.initBottomViews();
        me.setUpPage(0);
        me.loadBottomFirstChoseData();
    }));
    auto& center = kit::NotificationCenter::defaultCenter();
    const auto owner = sharedAs<OrgDetailApplyCont>();
    // A refresh note reloads both the strip's count and the first page. The page may not exist
    // yet, as it is created on the turn after viewDidLoad. The second note, further down, reloads
    // the count alone and leaves the lists as they are.
    center.addObserver(
        owner, ClubNotes::kApplyRefresh, nullptr,
        kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me, const kit::Notification&) {
            me.loadBottomFirstChoseData();
            if (me.choseTableView) {
                me.choseTableView->loadCellData();
            }
        }));
    center.addObserver(
        owner, ClubNotes::kApplySendMsgRefresh, nullptr,
        kit::weakly(sharedAs<OrgDetailApplyCont>(),
                    [](OrgDetailApplyCont& me, const kit::Notification&) { me.loadBottomFirstChoseData(); }));
}

void OrgDetailApplyCont::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // Runs on every appearance, so the bar is back even if a screen shown in between had hidden
    // it.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void OrgDetailApplyCont::initSwitcher() {
    const double width = view()->bounds().width();
    auto bar = kit::create<kit::View>(kit::Rect(0, 0, width, kSwitcherHeight));
    bar->setBackgroundColor(kit::Color::whiteColor());
    // The tag is both the column and the page number: on a width of 320, tag 0 starts at x 0 and
    // tag 1 at x 160, each 160 wide.
    auto make = [&](const char* title, int tag) {
        auto button =
            kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width / 2 * tag, 0, width / 2, 41));
        button->setTitle(std::string(title));
        button->setTitleColor(kit::Color::blackColor());
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->tag = tag;
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<OrgDetailApplyCont>(),
                        [tag](OrgDetailApplyCont& me, kit::Control&) { me.buttonBarClicked(tag); }));
        bar->addSubview(button);
        return button;
    };
    firstChoseButton_ = make("初次筛选", 0);
    interviewButton_ = make("面试通过", 1);
    indicator = kit::create<kit::View>(kit::Rect(0, 41, width / 2, 2));
    indicator->setBackgroundColor(contHex("#32CBBA"));
    bar->addSubview(indicator);
    view()->addSubview(bar);
}

void OrgDetailApplyCont::initContent() {
    const auto bounds = view()->bounds();
    contentView = kit::create<kit::ScrollView>(
        kit::Rect(0, kSwitcherHeight, bounds.width(),
                  bounds.height() - kSwitcherHeight - ApplyFirstChoseNoraml::kHeight));
    // Twice the width gives one paging stop per list. The height is only a start value, which
    // layoutForPage replaces with the real one.
    contentView->setContentSize(kit::Size(bounds.width() * 2, 0));
    contentView->pagingEnabled = true;
    contentView->bounces = false;
    contentView->alwaysBounceVertical = false;
    contentView->showsHorizontalScrollIndicator = false;
    contentView->setBackgroundColor(contHex("#F2F2F2"));
    // The screen listens to the scrolling itself, because a swipe has to change the page just as a
    // tab does.
    contentView->setDelegate(
        std::static_pointer_cast<kit::ScrollViewDelegate>(sharedAs<OrgDetailApplyCont>()));
    view()->addSubview(contentView);
}

void OrgDetailApplyCont::initBottomViews() {
    const auto bounds = view()->bounds();
    bottomChoseView = kit::create<ApplyFirstChoseNoraml>();
    bottomChoseView->setFrame(kit::Rect(0, bounds.height() - ApplyFirstChoseNoraml::kHeight, bounds.width(),
                                        ApplyFirstChoseNoraml::kHeight));
    bottomChoseView->delegate =
        std::static_pointer_cast<ApplyFirstChoseNoramlDelegate>(sharedAs<OrgDetailApplyCont>());
    view()->addSubview(bottomChoseView);

    // Shares the bottom edge with the strip. layoutForPage shows at most one of the two: the strip
    // on the first page, this bar on the interview page in edit mode. Both buttons act on the
    // ticked rows through batchChange.
    bottomInterViewView =
        reviewBatchBar(kit::Rect(0, bounds.height() - kBatchBarHeight, bounds.width(), kBatchBarHeight),
                       {{"拒绝", "#FD5056", "jujue_2x_.png",
                         kit::weakly(sharedAs<OrgDetailApplyCont>(),
                                     [](OrgDetailApplyCont& me) { me.BottomLeftButtonClicked(); })},
                        {"通过", "#32CB97", "tongguo_2x_.png",
                         kit::weakly(sharedAs<OrgDetailApplyCont>(),
                                     [](OrgDetailApplyCont& me) { me.BottomRightButtonClicked(); })}});
    bottomInterViewView->setHidden(true);
    view()->addSubview(bottomInterViewView);
}

// ---- Pages -------------------------------------------------------------------------------------

void OrgDetailApplyCont::layoutForPage() {
    const auto bounds = view()->bounds();
    // The lists get what the switcher and the visible bottom view leave. On a view 600 high the
    // interview page has 556, and 514 in edit mode, when the 42 of the batch bar go off.
    double height = bounds.height() - kSwitcherHeight;
    if (page_ == 0) {
        height -= ApplyFirstChoseNoraml::kHeight;
    } else if (inEditMode()) {
        height -= kBatchBarHeight;
    }
    contentView->setFrame(kit::Rect(0, kSwitcherHeight, bounds.width(), height));
    contentView->setContentSize(kit::Size(bounds.width() * 2, height));
    bottomChoseView->setHidden(page_ != 0);
    bottomInterViewView->setHidden(page_ == 0 || !inEditMode());
    indicator->setFrame(kit::Rect(bounds.width() / 2 * page_, 41, bounds.width() / 2, 2));
    // Either page may still be null, since each is created on its first visit. cellType() is
    // multiplied by the width, so it serves as the column the page stands in.
    for (const auto& page : {std::static_pointer_cast<ApplyPageView>(choseTableView),
                             std::static_pointer_cast<ApplyPageView>(interviewTableView)}) {
        if (page) {
            page->setFrame(kit::Rect(page->cellType() * bounds.width(), 0, bounds.width(), height));
        }
    }
}

void OrgDetailApplyCont::showRightItem() {
    // The first page offers the filter, the interview page the edit button, or select-all while
    // editing. Call this after page_ or the edit state has changed, because it reads both.
    if (page_ == 0) {
        navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(filterButton_));
    } else if (inEditMode()) {
        navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(editMode_->selectAllButton));
    } else {
        navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(editMode_->editButton));
    }
}

void OrgDetailApplyCont::initEditMode() {
    // Edit mode serves the interview page only. ReviewEditMode runs the ticking and the bar
    // buttons, and reaches this screen through the callbacks set here, each bound weakly because
    // the screen owns editMode_.
    ReviewEditDesign design;
    // Refused rows cannot be ticked, so select-all and the batch buttons never pick up somebody
    // who is already refused.
    design.tickable = [](const kit::Value& row) { return !isRefusedRow(row); };
    // An interview page without anybody says what one with refused applicants only says.
    design.noDataText.reset();
    design.narrowBack = true;
    editMode_ = kit::create<ReviewEditMode>(design);
    // The list is looked up at each call instead of being passed once, because the interview page
    // does not exist until its first visit.
    editMode_->attach(
        sharedAs<kit::ViewController>(),
        kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me) -> std::shared_ptr<PagedList> {
            return me.interviewTableView ? me.interviewTableView->list() : nullptr;
        }));
    editMode_->reload = kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me) {
        if (me.interviewTableView) {
            me.interviewTableView->tableView->reloadData();
        }
    });
    // Switches the interview cells between editType 1 (normal) and 2 (editing), then lays out
    // again, so that the batch bar appears or goes and the list height follows.
    editMode_->modeChanged =
        kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me, bool editing) {
            if (!me.interviewTableView) {
                return;
            }
            me.interviewTableView->editType = editing ? 2 : 1;
            me.interviewTableView->isEditButtonClicked = editing;
            me.layoutForPage();
        });
    editMode_->back = kit::weakly(sharedAs<OrgDetailApplyCont>(), [](OrgDetailApplyCont& me) {
        if (me.navigationController()) {
            me.navigationController()->popViewController(true);
        }
    });
    // Gives edit mode the back items saved at the start, to put back when editing ends.
    editMode_->normalLeftItems = kit::weakly(sharedAs<OrgDetailApplyCont>(),
                                             [](OrgDetailApplyCont& me) { return me.tempBackButton_; });
}

// False until the deferred setup has created editMode_, so it can be asked at any time.
bool OrgDetailApplyCont::inEditMode() const {
    return editMode_ && editMode_->editing();
}

void OrgDetailApplyCont::showNormalLeftItems() {
    // Undoes what edit mode may have done to the left side of the bar; setUpPage calls it on each
    // arrival on the first page.
    navigationItem()->setLeftBarButtonItems(tempBackButton_);
    navigationItem()->setHidesBackButton(false);
}

void OrgDetailApplyCont::buttonBarClicked(int page) {
    // A tab does nothing before the content view is built.
    if (!contentView) {
        return;
    }
    // A touch on the tab of the page already shown only sets it up again, which refreshes its
    // list; the scroll position is left alone.
    if (page == page_ && (page == 0 ? choseTableView != nullptr : interviewTableView != nullptr)) {
        setUpPage(page);
        return;
    }
    // The jump is not animated and setUpPage is called directly after it, so the change of page
    // does not wait for a scroll callback.
    contentView->setContentOffset(kit::Point(contentView->bounds().width() * page, 0), false);
    setUpPage(page);
}

// The page is the one that fills at least half the width: at 320, an offset of 160 gives page 1
// and 159 gives page 0. A width of zero counts as the first page.
void OrgDetailApplyCont::scrollViewDidEndScrollingAnimation(kit::ScrollView& scroll) {
    const double width = scroll.bounds().width();
    setUpPage(width > 0 && scroll.contentOffset().x >= width / 2 ? 1 : 0);
}

// A swipe ends here, and the page is worked out from the offset in the same way.
void OrgDetailApplyCont::scrollViewDidEndDecelerating(kit::ScrollView& scroll) {
    scrollViewDidEndScrollingAnimation(scroll);
}

void OrgDetailApplyCont::setUpPage(int page) {
    // Set first, because layoutForPage and showRightItem below read page_ to choose heights, bars
    // and buttons.
    page_ = page;
    // Lets a page ask whether the network is there without knowing this screen; bound weakly, as
    // the screen owns the pages.
    auto online = kit::weakly(sharedAs<OrgDetailApplyCont>(),
                              [](OrgDetailApplyCont& me) { return me.isConnectNet(false); });
    if (page == 0) {
        if (!choseTableView) {
            choseTableView = ChoseTableView::choseTableView();
            choseTableView->online = online;
            choseTableView->delegate =
                std::static_pointer_cast<ChoseTableViewDelegate>(sharedAs<OrgDetailApplyCont>());
            contentView->addSubview(choseTableView);
        }
        // Passed on each arrival, not just at creation, so a page always works with the screen's
        // present club. It must come before the refresh below, which loads for that club.
        choseTableView->setClubId(clubId);
        showNormalLeftItems();
    } else {
        // The interview page follows the same pattern as the first: create once, wire the
        // callbacks, add to the content view. Its frame comes from layoutForPage.
        if (!interviewTableView) {
            interviewTableView = InterviewTableView::interviewTableView();
            interviewTableView->online = online;
            interviewTableView->delegate =
                std::static_pointer_cast<InterviewTableViewDelegate>(sharedAs<OrgDetailApplyCont>());
            contentView->addSubview(interviewTableView);
        }
        interviewTableView->setClubId(clubId);
    }
    layoutForPage();
    showRightItem();
    // Every arrival on a page shows its list afresh.
    auto shown = page == 0 ? std::static_pointer_cast<ApplyPageView>(choseTableView)
                           : std::static_pointer_cast<ApplyPageView>(interviewTableView);
    shown->tableView->beginRefreshing();
}

// Moving on to the interview is the one single change sent without a question. It carries no push,
// and it asks for a recount because the strip now has one more applicant.
void OrgDetailApplyCont::firstChoseBtnClicked(CommunityCell& cell) {
    sendChange(choseTableView, {cell.model["userId"].stringValue()}, ApplyState::kFirstScreened, std::nullopt,
               false, true);
}

void OrgDetailApplyCont::refuseBtnClicked(CommunityCell& cell) {
    // The id is copied before the question is asked: the cell may show another row by the time the
    // officer answers. The interview handlers below do the same.
    const std::string id = cell.model["userId"].stringValue();
    confirm("你确定要取消" + cell.model["name"].stringValue() + "的资格?",
            kit::weakly(sharedAs<OrgDetailApplyCont>(), [id](OrgDetailApplyCont& me) {
                me.sendChange(me.choseTableView, {id}, ApplyState::kRefused,
                              ApplyPush::kRefusedAtFirstScreening, false, false);
            }));
}

void OrgDetailApplyCont::interviewCellPassBtnAction(CommunityCell& cell) {
    const std::string id = cell.model["userId"].stringValue();
    confirm("你确定要通过" + cell.model["name"].stringValue() + "的面试?",
            kit::weakly(sharedAs<OrgDetailApplyCont>(), [id](OrgDetailApplyCont& me) {
                // Passing sends the accepted push along with the state; refusing, in the next
                // handler, sends the refused one. Both work on the interview page and leave the
                // strip's count alone.
                me.sendChange(me.interviewTableView, {id}, ApplyState::kPassed, ApplyPush::kAccepted, false,
                              false);
            }));
}

void OrgDetailApplyCont::interviewCellRefuseBtnAction(CommunityCell& cell) {
    const std::string id = cell.model["userId"].stringValue();
    confirm("你确定要取消" + cell.model["name"].stringValue() + "的资格?",
            kit::weakly(sharedAs<OrgDetailApplyCont>(), [id](OrgDetailApplyCont& me) {
                me.sendChange(me.interviewTableView, {id}, ApplyState::kRefused, ApplyPush::kRefused, false,
                              false);
            }));
}

// Header touches from both pages, in normal and edit cells alike, end in openUser with the row
// behind the cell.
void OrgDetailApplyCont::normalCellHeaderClicked(CommunityCell& cell) {
    openUser(cell.model);
}

void OrgDetailApplyCont::editCellHeaderClicked(CommunityEditCell& cell) {
    openUser(cell.model);
}

void OrgDetailApplyCont::interviewCellHeaderBtnAction(CommunityCell& cell) {
    openUser(cell.model);
}

void OrgDetailApplyCont::interviewEditCellHeaderBtnAction(CommunityEditCell& cell) {
    openUser(cell.model);
}

void OrgDetailApplyCont::openUser(const kit::Value& row) {
    // The row is parsed into a record so that absent fields stay optional; a missing user id
    // becomes an empty text.
    auto record = OrgDetailOrgApplyModel::fromDictionary(row);
    openUserCard(sharedAs<kit::ViewController>(), record->userId.value_or(""), record->header, record->name,
                 record->sex);
}

// ---- The label filter --------------------------------------------------------------------------

void OrgDetailApplyCont::filterBtnAction() {
    auto menu = kit::create<RightView>();
    // The index handed to the block follows the order of titles: 0 opens the label chooser, 1
    // reloads the first page's list. Nothing happens when isConnectNet says no.
    menu->init(kit::Value(), false);
    menu->titles = {"标签筛选", "显示全部"};
    menu->images = {"Timer@2x.png", "Screen@2x.png"};
    menu->TapActionBlock = kit::weakly(
        sharedAs<OrgDetailApplyCont>(), [](const std::shared_ptr<OrgDetailApplyCont>& me, long index) {
            if (!me->isConnectNet(false)) {
                return;
            }
            if (index == 0) {
                // The chooser answers through labelConfirmAction, so its club and delegate are set
                // before it is pushed. The delegate is this screen, which stays below it in the
                // navigation.
                auto chooser = kit::create<OrgDetailApplyLabelChoseController>();
                chooser->clubId = me->clubId;
                chooser->delegate = std::static_pointer_cast<OrgDetailApplyLabelChoseControllerDelegate>(me);
                chooser->setTitle(std::string(OrgDetailApplyLabelChoseController::kTitle));
                if (auto navigation = me->navigationController()) {
                    navigation->pushViewController(chooser, true);
                }
            } else if (me->choseTableView) {
                me->choseTableView->tableView->beginRefreshing();
            }
        });
    menu->creatButton();
    menu->show();
}

void OrgDetailApplyCont::labelConfirmAction(
    const std::vector<std::string>& ids, const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) {
    // The chooser is passed along with the label ids, so the page that runs the filtered load can
    // deal with it when the answer comes.
    if (choseTableView) {
        choseTableView->loadFilterCellData(ids, chooser);
    }
}

// ---- Changes -----------------------------------------------------------------------------------

void OrgDetailApplyCont::confirm(const std::string& title, std::function<void()> action) {
    // All questions of this screen go through here; the action holds the change to send and runs
    // from the dialog, not before.
    reviewConfirm(sharedAs<kit::ViewController>(), title, std::nullopt, std::move(action));
}

// The one way to change applicants, for a single id or many. A push of nullopt sends no push
// number, batch marks a change made in edit mode, and reloadCount asks for the strip to be fetched
// again. A page that was never visited is null and ends it here.
void OrgDetailApplyCont::sendChange(const std::shared_ptr<ApplyPageView>& page,
                                    const std::vector<std::string>& ids, int state, std::optional<int> push,
                                    bool batch, bool reloadCount) {
    if (!page || !page->list()) {
        return;
    }
    PagedList::Change change{
        ClubRoutes::kApplyManage, applyChangeParams(clubId, joinIds(ids), state, push), batch, {}};
    // Runs when the list reports its change as applied. Page and screen are both held weakly, so a
    // late reply after closing does nothing. A reply that applyChangeDone does not accept ends
    // here too, without a toast or reload.
    change.applied = kit::weakly(sharedAs<OrgDetailApplyCont>(),
                                 [weakPage = std::weak_ptr<ApplyPageView>(page), reloadCount, batch](
                                     const std::shared_ptr<OrgDetailApplyCont>& me, const kit::Value& reply) {
                                     auto shown = weakPage.lock();
                                     if (!shown || !applyChangeDone(reply)) {
                                         return;
                                     }
                                     HUD::showToast(me, std::string(ApplyTexts::kDone));
                                     shown->loadCellData();
                                     // The ticks belong to rows that have just been changed, so a
                                     // batch gives them up; otherwise the same ids could be sent
                                     // again.
                                     if (batch) {
                                         me->editMode_->selectionSpent();
                                     }
                                     if (reloadCount) {
                                         me->loadBottomFirstChoseData();
                                     }
                                     // Tells the club's information to reload, since the change
                                     // may have altered what it shows.
                                     kit::NotificationCenter::defaultCenter().post(ClubNotes::kInfoRefresh);
                                 });
    page->list()->change(std::move(change));
}

// ---- Edit mode of the interview page -----------------------------------------------------------

void OrgDetailApplyCont::editButtonClicked() {
    // Without an interview page there are no rows to tick, so a toast answers instead of edit
    // mode.
    if (!interviewTableView) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(ApplyTexts::kAllRefused));
        return;
    }
    // enter() may decline; the right button changes to select-all only when editing has really
    // begun.
    if (editMode_->enter()) {
        showRightItem();
    }
}

void OrgDetailApplyCont::selectAllButtonClicked() {
    editMode_->selectAll();
}

void OrgDetailApplyCont::cancelSelectAllButtonClicked() {
    editMode_->unselectAll();
}

void OrgDetailApplyCont::cancelButtonClicked() {
    // Leave first: showRightItem reads the edit state and would otherwise put select-all back.
    editMode_->leave();
    showRightItem();
}

void OrgDetailApplyCont::BottomLeftButtonClicked() {
    batchChange("你确定要取消这些学生的资格?", ApplyState::kRefused, ApplyPush::kRefused);
}

void OrgDetailApplyCont::BottomRightButtonClicked() {
    batchChange("你确定要通过这些学生的面试?", ApplyState::kPassed, ApplyPush::kAccepted);
}

void OrgDetailApplyCont::batchChange(const std::string& question, int state, int push) {
    // An empty result means nothing was ticked, and tickedOrAsk has dealt with that, so no
    // question follows.
    const auto ids = editMode_->tickedOrAsk();
    if (ids.empty()) {
        return;
    }
    // The ids are copied into the action, so the request covers the rows ticked when the question
    // was asked, even if the ticks change meanwhile.
    confirm(question, kit::weakly(sharedAs<OrgDetailApplyCont>(), [ids, state, push](OrgDetailApplyCont& me) {
                me.sendChange(me.interviewTableView, ids, state, push, true, false);
            }));
}

// ---- The first-screened applicants -------------------------------------------------------------

void OrgDetailApplyCont::loadBottomFirstChoseData() {
    // Its own guard: only the latest count is taken. The applicants gathered so far wait in the
    // handle; the strip and the panel keep the earlier list until the whole answer is in, so a
    // failed reload leaves both as they were.
    auto handle = std::make_shared<std::vector<kit::Value>>();
    // The pointer itself marks the latest load. If a second load starts while the first is
    // waiting, the first one's reply finds another handle here and is dropped. Its callback still
    // holds the old vector, so the new one cannot get the same address.
    countHandle_ = handle;
    loadCountPage(1, handle);
}

// Fetches one page, adds its rows to the handle and calls itself for the next until the list is
// complete. Start it only through loadBottomFirstChoseData, which registers the handle; with
// another handle the reply is ignored.
void OrgDetailApplyCont::loadCountPage(std::int64_t page, std::shared_ptr<std::vector<kit::Value>> handle) {
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("page", kit::Value(page));
    params.set("selected", kit::Value(ApplyState::kFirstScreened));
    params.set("initial", kit::Value(1));
    // Every page of them is fetched: the notice goes to all, and the count is the total.
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kApplyList, kit::Value(std::move(params)),
        kit::weakly(sharedAs<OrgDetailApplyCont>(),
                    [handle, page](const std::shared_ptr<OrgDetailApplyCont>& me, const kit::Value& reply) {
                        if (me->countHandle_ != handle) {
                            return;
                        }
                        // A refusal by the server on any page ends the whole load: the rows
                        // gathered so far are not shown, and the earlier list stays.
                        if (orgErrorOf(reply) != 0) {
                            const auto message = reply["message"].stringValue();
                            HUD::showToast(me, message.empty() ? std::string(kCountFailed) : message);
                            return;
                        }
                        // Counts only the usable rows of this page. A page that adds none ends the
                        // loop, even if the total promises more, so a wrong total cannot keep it
                        // asking.
                        std::size_t added = 0;
                        if (auto rows = reply["data"]["list"].array()) {
                            for (const auto& row : *rows) {
                                if (row.isDictionary()) {
                                    handle->push_back(row);
                                    ++added;
                                }
                            }
                        }
                        const auto total = reply["data"]["sum"]["sum"].integerValue();
                        // With a total of 23 and ten rows a page, the handle holds 10, then 20,
                        // then 23, and the third reply goes on to the lines below. Page 50 is the
                        // last one asked for, which at ten rows means 500 applicants.
                        if (added > 0 && static_cast<std::int64_t>(handle->size()) < total &&
                            page < kCountPages) {
                            me->loadCountPage(page + 1, handle);
                            return;
                        }
                        // The new list replaces the old one in a single step, once no further page
                        // is to come.
                        me->firstChoseModel_ = *handle;
                        if (me->bottomChoseView) {
                            // The larger number wins: a total of 620 with 500 rows fetched shows
                            // 620, while a total of 5 with 7 rows shows 7.
                            me->bottomChoseView->setCount(std::max<std::int64_t>(
                                total, static_cast<std::int64_t>(me->firstChoseModel_.size())));
                        }
                        // The same rows go out as a notification, so a notice panel that is
                        // already open can take over the new list.
                        auto list = kit::create<ApplicantList>();
                        list->rows = me->firstChoseModel_;
                        kit::NotificationCenter::defaultCenter().post(ClubNotes::kSetModelWhenSendMsg, list);
                    }),
        kit::weakly(sharedAs<OrgDetailApplyCont>(),
                    [handle](const std::shared_ptr<OrgDetailApplyCont>& me, const kit::Error&) {
                        // The failure of a load that has been replaced stays silent; only the
                        // latest one reports it.
                        if (me->countHandle_ == handle) {
                            HUD::showToast(me, std::string(kCountFailed));
                        }
                    }));
}

void OrgDetailApplyCont::firstChoseBtnAction(int type) {
    // The list is also empty before the first count has arrived, or when that load failed; the
    // same toast answers then.
    if (firstChoseModel_.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoFirstChose));
        return;
    }
    auto panel = kit::create<FirstChoseController>();
    // The rows, type and club are set before configChoseView, which builds the panel from them.
    // The panel gets the list as fetched last; later ones reach it by the notification.
    panel->setModel(firstChoseModel_);
    panel->type = type;
    panel->clubId = clubId;
    panel->configChoseView();
    // Keeps this screen visible behind the panel.
    panel->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    presentViewController(panel, true);
}

} // namespace pellak
