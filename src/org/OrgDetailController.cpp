/*
 * Runs a club's page: a header, a bar of tab buttons and a paged scroll view with posts,
 * activities and information, plus the code card laid over it. One record, fetched by loadPageData
 * and handed round by applyRecord, decides which actions the viewer gets; an accepted application
 * or picture upload fetches it again. Bar taps and finished swipes both go through
 * buttonBarClicked to showPage, which places the tab and reloads it. The views are built in
 * viewDidLoad, and viewWillAppear relies on them. The newest handle in changeParams_ tells a
 * deletion's answer whether a later request has overtaken it.
 */
#include "org/OrgDetailController.h"

#include "CoreLib/ViewController+HUD.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/UploadPhotoService.h"
#include "org/OrgCommon.h"
#include "org/OrgInfoViews.h"
#include "org/OrgModels.h"
#include "widgets/BackViewViewController.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

constexpr const char* kDetailLoadFailed = "数据请求失败";
constexpr const char* kDetailUploadFailed = "上传失败,请重新上传！";
constexpr const char* kDetailUploaded = "上传成功";
constexpr const char* kDetailActionFailed = "操作失败";
// These two heights fix the vertical layout: the bar starts at 200 and the tabs at 239. On a
// screen 667 points high the tabs therefore get 667 - 200 - 39 = 428 points. A change to the
// header needs no other edit here, since initButtonBar and initScrollView both derive their frames
// from these values.
constexpr double kDetailHeaderHeight = 200;
constexpr double kDetailBarHeight = 39;

std::shared_ptr<kit::ViewController> detailScreenNamed(const char* name) {
    return makeScreen(name);
}

} // namespace

// One set of hooks serves the whole process, built on the first call. Callers in this page test a
// hook before using it; an unset one usually leads to a screen looked up by name, while
// infoSecondCellChoseLevelAction then does nothing.
OrgAdminHooks& OrgAdminHooks::shared() {
    static OrgAdminHooks hooks;
    return hooks;
}

// ---- Building ----------------------------------------------------------------------------------

void OrgDetailController::viewDidLoad() {
    // clubId has to be set before the view loads: the first showPage and loadLabelData both read
    // it during this method.
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    automaticallyAdjustsScrollViewInsets = false;
    view()->setBackgroundColor(orgHex("#E7E7E7"));
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    auto self = sharedAs<OrgDetailController>();
    topView = OrgDetailTopView::orgDetailTopView();
    topView->setFrame(kit::Rect(0, 0, orgScreenWidth(), kDetailHeaderHeight));
    topView->delegate = std::static_pointer_cast<OrgDetailTopViewDelegate>(self);
    view()->addSubview(topView);
    initButtonBar();
    // Ends in showPage(0), which calls updatePublishButton while publishBtn does not exist yet.
    // The null test there is what allows this order.
    initScrollView();
    publishBtn = kit::create<kit::Button>(kit::ButtonType::Custom,
                                          kit::Rect(orgScreenWidth() - 50, orgScreenHeight() - 100, 40, 40));
    publishBtn->setBackgroundImage(kit::Image::named("xuanfuanniu@2x.png"));
    publishBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(self, [](OrgDetailController& me, kit::Control&) { me.publishDisplay(); }));
    // Hidden until the club's record says the viewer may publish.
    publishBtn->setHidden(true);
    // Added after the header, the bar and the scroll view, so the button floats above the tab it
    // belongs to.
    view()->addSubview(publishBtn);
    loadLabelData();
    kit::NotificationCenter::defaultCenter().addObserver(
        std::weak_ptr<const void>(self), kOrgDetailInfoRefresh, nullptr,
        kit::weakly(self, [](const std::shared_ptr<OrgDetailController>& me, const kit::Notification&) {
            me->loadPageData();
            // The two seconds give the record's request time to answer before the tab is loaded
            // again. page_ is read when the delay ends, so the tab open at that moment is
            // reloaded, not the one open when the notification came. The closure holds the page
            // strongly until then.
            kit::dispatch::after(2.0, [me] { me->showPage(me->page_); });
        }));
}

// Builds the tab buttons, separators and indicator. The order of the titles is the page order used
// by showPage: 0 posts, 1 activities, 2 information.
void OrgDetailController::initButtonBar() {
    const double width = orgScreenWidth();
    auto bar = kit::create<kit::View>(kit::Rect(0, kDetailHeaderHeight, width, kDetailBarHeight));
    bar->setBackgroundColor(kit::Color::whiteColor());
    const double third = width / 3;
    const char* titles[] = {"风采展示", "活动", "信息"};
    // The gaps leave room for one-point separators. At width 375 a third is 125: the buttons cover
    // 0-125, 127-250 and 252-375, and the separators sit at 126 and 251. Positions and widths have
    // to change together with the separator positions below.
    const double xs[] = {0, third + 2, 2 * third + 2};
    const double widths[] = {third, third - 2, third - 2};
    for (std::size_t i = 0; i < 3; ++i) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(xs[i], 0, widths[i], 36));
        button->setTitle(std::string(titles[i]));
        button->setTitleColor(kit::Color::blackColor());
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->tag = static_cast<int>(i);
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<OrgDetailController>(),
                        [i](OrgDetailController& me, kit::Control&) { me.buttonBarClicked(i); }));
        bar->addSubview(button);
        // The index in btnArray is the page number: buttonBarClicked uses the same value to find
        // the button, the scroll offset and the tab.
        btnArray.push_back(button);
    }
    for (double x : {third + 1, 2 * third + 1}) {
        auto separator = kit::create<kit::View>(kit::Rect(x, 1, 1, 34));
        separator->setBackgroundColor(orgHex("F2F2F2"));
        bar->addSubview(separator);
    }
    // The bar's 39 points stack as buttons from 0 to 36, this indicator from 36 to 38 and the
    // bottom line from 38 to 39. It starts under the first button, matching the showPage(0) that
    // follows.
    indicator = kit::create<kit::View>(kit::Rect(0, 36, third, 2));
    indicator->setBackgroundColor(orgHex("#30CBB9"));
    bar->addSubview(indicator);
    auto line = kit::create<kit::View>(kit::Rect(0, 38, width, 1));
    line->setBackgroundColor(orgHex("#F2F2F2"));
    bar->addSubview(line);
    view()->addSubview(bar);
}

void OrgDetailController::initScrollView() {
    const double width = orgScreenWidth();
    const double height = orgScreenHeight() - kDetailHeaderHeight - kDetailBarHeight;
    contentView =
        kit::create<kit::ScrollView>(kit::Rect(0, kDetailHeaderHeight + kDetailBarHeight, width, height));
    // Three pages side by side, so page n begins at n * width; showPage places its tab and
    // buttonBarClicked scrolls by the same formula.
    contentView->setContentSize(kit::Size(3 * width, height));
    contentView->pagingEnabled = true;
    contentView->showsHorizontalScrollIndicator = false;
    contentView->setBackgroundColor(kit::Color::lightGrayColor());
    auto self = sharedAs<OrgDetailController>();
    contentView->setDelegate(std::static_pointer_cast<kit::ScrollViewDelegate>(self));
    // Inserted at the bottom of the stack, so the header and the bar added earlier stay in front.
    view()->insertSubview(contentView, 0);
    displayTableView = DisplayTableView::displayTableView();
    displayTableView->delegate = std::static_pointer_cast<DisplayTableViewDelegate>(self);
    activityTableView = ActivityTableView::activityTableView();
    activityTableView->delegate = std::static_pointer_cast<ActivityTableViewDelegate>(self);
    if (auto make = OrgAdminHooks::shared().infoTableView) {
        infoTableView = make();
    }
    // Covers both an unset hook and a hook that returned null. The rest of the page uses
    // infoTableView without testing it, so it has to be set from here on.
    if (!infoTableView) {
        infoTableView = kit::create<OrgPlainInfoTab>();
    }
    infoTableView->setModel(model_);
    // The tabs get their size here but no parent. showPage moves each one to its own page and adds
    // it when that page is opened.
    const std::shared_ptr<kit::View> tabs[] = {displayTableView, activityTableView, infoTableView};
    for (const auto& tab : tabs) {
        tab->setFrame(kit::Rect(0, 0, width, height));
    }
    showPage(0);
}

// Runs at each appearance, so coming back from a pushed screen refreshes both the posts and the
// record, and with them the viewer's role.
void OrgDetailController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        // Screens pushed from here share this navigation controller and its bar, so hiding the bar
        // once in viewDidLoad would not be enough if one of them shows it.
        navigation->setNavigationBarHidden(true, false);
    }
    displayTableView->clubId = clubId;
    displayTableView->loadCellData();
    loadPageData();
}

// ---- The record --------------------------------------------------------------------------------

void OrgDetailController::loadPageData() {
    // Fetches the club's record and passes it to applyRecord. A failed answer leaves the former
    // record in place, so the page goes on showing what it had.
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    orgSetStored(params, "userId", "userIdNumber");
    orgSetStored(params, "level", "userLevel");
    // Returns before the handle is replaced and the indicator shown. Without a connection no
    // answer would come to take the indicator down, and a deletion under way would be marked late
    // for nothing.
    if (!isConnectNet(false)) {
        return;
    }
    // Every request of the page makes an activity deletion's answer late.
    changeParams_ = std::make_shared<int>(0);
    MyMBProgressHUD::show(std::string(kOrgWait));
    // The callbacks hold the page strongly, so it lives until the answer comes even if the viewer
    // has left it.
    auto me = sharedAs<OrgDetailController>();
    orgGet(
        OrgRoutes::kClubContent, params,
        [me](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            // A reply without an error code can still lack a usable record; anything but a
            // dictionary counts as a failed load and never reaches fromDictionary.
            if (orgErrorOf(reply) != 0 || !reply["data"].isDictionary()) {
                HUD::showToast(me, std::string(kDetailLoadFailed));
                return;
            }
            me->applyRecord(OrgDetailVCModel::fromDictionary(reply["data"]));
        },
        [me](const kit::Error&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(me, std::string(kDetailLoadFailed));
        });
}

// Hands one record to the header and to all tabs, so that they agree on the club and the viewer's
// role. The order matters: model_ is set before updatePublishButton reads the role from it, and
// the tabs hold the record before their tables redraw.
void OrgDetailController::applyRecord(const std::shared_ptr<OrgDetailVCModel>& record) {
    model_ = record;
    topView->setOrgModel(record);
    infoTableView->setModel(record);
    activityTableView->orgModel = record;
    displayTableView->orgModel = record;
    // Kept for the screens that still read it; this page and its tabs take the role from the record.
    kit::UserDefaults::standard().setObject(kit::Value(record->roleText()), "UserRole");
    kit::UserDefaults::standard().synchronize();
    updatePublishButton();
    displayTableView->tableView->reloadData();
    activityTableView->tableView->reloadData();
}

// The button shows only on the posts page and only to a viewer who is not an outsider. Both
// conditions can change on their own, so applyRecord calls this for a new role and the tab methods
// call it for a new page. On page 1 even an officer does not see it.
void OrgDetailController::updatePublishButton() {
    if (!publishBtn) {
        return;
    }
    publishBtn->setHidden(page_ != 0 || orgRoleOf(model_) == OrgRole::Outsider);
}

// ---- Tabs --------------------------------------------------------------------------------------

void OrgDetailController::buttonBarClicked(std::size_t tag) {
    // The common path for a tapped button and a finished swipe: it moves the indicator, aligns the
    // scroll view and loads the tab. Tapping the tab that is already open therefore reloads it.
    if (tag >= btnArray.size()) {
        return;
    }
    page_ = tag;
    updatePublishButton();
    auto button = btnArray[tag];
    auto line = indicator;
    kit::View::animate(0.25, [line, button] {
        auto frame = line->frame();
        // The width comes first, because changing it shifts the centre. At width 375, moving to
        // page 1 sets the width to 123 and then the centre to 188.5, so the line covers 127-250,
        // exactly the button's span.
        frame.size.width = button->frame().width();
        line->setFrame(frame);
        line->setCenter(kit::Point(button->center().x, line->center().y));
    });
    // After a tap this jumps to the page, for example to 2 * 375 = 750 for the last one. After a
    // swipe the view already rests there.
    contentView->setContentOffset(
        kit::Point(static_cast<double>(tag) * contentView->bounds().width(), contentView->contentOffset().y),
        false);
    showPage(tag);
}

void OrgDetailController::scrollViewDidEndDecelerating(kit::ScrollView& scrollView) {
    const double width = scrollView.bounds().width();
    // An unsized view would make the division below meaningless, so it leaves the current page
    // alone.
    if (width <= 0) {
        return;
    }
    // The lower bound is applied before the cast, since a negative value cannot be converted to an
    // unsigned page number: an offset of -20 becomes page 0. The fraction is dropped, so at width
    // 375 an offset of 750 gives page 2, and the min below keeps anything further right on page 2
    // as well.
    const auto page = static_cast<std::size_t>(std::max(0.0, scrollView.contentOffset().x / width));
    buttonBarClicked(std::min<std::size_t>(page, 2));
}

// Makes a page current: it hands the tab the club and the record, moves it to its slot, starts its
// load and attaches it to the scroll view. It does not scroll, so a caller that changes pages has
// to set the offset itself, as buttonBarClicked does.
void OrgDetailController::showPage(std::size_t page) {
    page_ = page;
    const double width = contentView->bounds().width();
    const double height = contentView->bounds().height();
    const double x = static_cast<double>(page) * width;
    std::shared_ptr<kit::View> tab;
    if (page == 0) {
        // Club and record are assigned before the refresh starts, so that the load it sets off
        // works with the current values.
        displayTableView->clubId = clubId;
        displayTableView->orgModel = model_;
        displayTableView->setFrame(kit::Rect(x, 0, width, height));
        displayTableView->tableView->beginRefreshing();
        tab = displayTableView;
    } else if (page == 1) {
        activityTableView->clubId = clubId;
        activityTableView->orgModel = model_;
        activityTableView->setFrame(kit::Rect(x, 0, width, height));
        activityTableView->tableView->beginRefreshing();
        tab = activityTableView;
    } else {
        // Any page other than 0 and 1 lands here. Callers stay within 0-2: buttonBarClicked
        // rejects a tag beyond the buttons and the swipe handler clamps its page.
        infoTableView->clubId = clubId;
        infoTableView->setFrame(kit::Rect(x, 0, width, height));
        infoTableView->setModel(model_);
        infoTableView->loadData();
        // The other tabs get their delegate in initScrollView; this one gets it here, each time
        // its page is opened.
        infoTableView->delegate =
            std::static_pointer_cast<InfoTableViewDelegate>(sharedAs<OrgDetailController>());
        tab = infoTableView;
    }
    updatePublishButton();
    contentView->addSubview(tab);
}

void OrgDetailController::publishDisplay() {
    // The role is tested again at the tap, against the record held now. Hiding the button is only
    // the visible half of the rule.
    if (orgRoleOf(model_) == OrgRole::Outsider) {
        return;
    }
    auto publish = detailScreenNamed("OrgDetailPublishController");
    publish->attach("clubId", kit::Value(clubId));
    // The publish screen is presented, not pushed, so it gets a navigation controller of its own
    // for its bar and any further screens.
    auto navigation = kit::create<BSNavigationController>(publish);
    presentViewController(navigation, true);
}

// Asks before a deletion. The action runs only from the confirm button; the cancel button carries
// no handler, so cancelling sends nothing.
void OrgDetailController::confirm(const std::string& title, std::function<void()> action) {
    auto alert = kit::AlertController::alertController(title, std::nullopt, kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("确定"), kit::AlertActionStyle::Default,
                                                       [action](kit::AlertAction&) { action(); }));
    presentViewController(alert, true);
}

void OrgDetailController::deleteDisplayInfo(const std::shared_ptr<DisplayCell>& cell) {
    if (!cell || !cell->displayModel() || !cell->displayModel()->cellId) {
        return;
    }
    // The id is copied before the dialog opens. Cells are reused, so by the time the viewer
    // confirms, the same cell may show another post.
    const std::string postId = *cell->displayModel()->cellId;
    confirm("你确定要删除?",
            kit::weakly(sharedAs<OrgDetailController>(),
                        [postId](const std::shared_ptr<OrgDetailController>& me) {
                            MyMBProgressHUD::show(std::string(kOrgWait));
                            kit::Dictionary params;
                            params.set("elegantId", kit::Value(postId));
                            orgGet(
                                OrgRoutes::kElegantDel, params,
                                [me, postId](const kit::Value& reply) {
                                    MyMBProgressHUD::hidden();
                                    // The server has to report no error and also a non-zero
                                    // result; an error code of 0 with data 0 counts as a failed
                                    // deletion.
                                    if (orgErrorOf(reply) == 0 && reply["data"].integerValue() != 0) {
                                        // The row goes at once, and the reload then brings the
                                        // list in line with the server.
                                        me->displayTableView->removePost(postId);
                                        me->displayTableView->loadCellData();
                                        return;
                                    }
                                    HUD::showToast(me, std::string(kOrgDeleteFailed));
                                },
                                [me](const kit::Error&) {
                                    MyMBProgressHUD::hidden();
                                    HUD::showToast(me, std::string(kOrgDeleteFailed));
                                });
                        }));
}

void OrgDetailController::deleteActivity(const std::shared_ptr<ActivityCell>& cell) {
    if (!cell || !cell->model()) {
        return;
    }
    // Copied for the same reason as a post's id: the cell may carry another activity once the
    // dialog is answered.
    const std::string activityId = cell->model()->activityId.value_or("");
    confirm("你确定要删除?",
            kit::weakly(sharedAs<OrgDetailController>(),
                        [activityId](const std::shared_ptr<OrgDetailController>& me) {
                            kit::Dictionary params;
                            params.set("activityId", kit::Value(activityId));
                            // The handle's number is not read; its address is its identity. If
                            // this deletion stores handle A and loadPageData then stores B, the
                            // answer compares A with B, finds them different and knows that it is
                            // late. Comparing the numbers would not work, as both are 0.
                            auto handle = std::make_shared<int>(0);
                            me->changeParams_ = handle;
                            orgGet(
                                OrgRoutes::kClubActDel, params,
                                [me, handle](const kit::Value& reply) {
                                    if (me->changeParams_ != handle) {
                                        // A later request went out: no word on this one, but the list shows
                                        // what the server holds, so a deleted activity does not stay listed.
                                        me->activityTableView->loadCellData();
                                        return;
                                    }
                                    if (auto message = orgMessageOf(reply)) {
                                        HUD::showToast(me, *message);
                                    }
                                    // Only a count of at least 1 reloads the list. Otherwise the
                                    // rows stay as they are and just the refresh state ends.
                                    if (orgErrorOf(reply) == 0 && reply["data"].integerValue() >= 1) {
                                        me->activityTableView->loadCellData();
                                    } else {
                                        me->activityTableView->tableView->endRefreshing();
                                    }
                                },
                                [me, handle](const kit::Error&) {
                                    // The refresh state is ended for a late failure too, or the
                                    // table could stay in it; only the message depends on the
                                    // handle still being the newest.
                                    me->activityTableView->tableView->endRefreshing();
                                    if (me->changeParams_ == handle) {
                                        HUD::showToast(me, std::string(kDetailActionFailed));
                                    }
                                });
                        }));
}

void OrgDetailController::infoSecondCellDeleteAction(const std::string& userId, const std::string& userName) {
    // Only officers may remove a member. The test runs before the dialog, so others are not even
    // asked.
    if (!orgRoleIsOfficer(orgRoleOf(model_))) {
        return;
    }
    confirm(kit::format("确定要删除\"%@\"同学吗？", kit::Value(userName)),
            kit::weakly(sharedAs<OrgDetailController>(),
                        [userId](const std::shared_ptr<OrgDetailController>& me) {
                            kit::Dictionary params;
                            orgSetStored(params, "schoolId", "userSchoolId");
                            params.set("clubId", kit::Value(me->clubId));
                            params.set("userId", kit::Value(userId));
                            params.set("push", kit::Value(5));
                            // Storing a new handle marks an activity deletion still under way as
                            // late, so its answer does not put a message over this one's.
                            me->changeParams_ = std::make_shared<int>(0);
                            MyMBProgressHUD::show(std::string(kOrgWait));
                            orgGet(
                                OrgRoutes::kClubJoinerDel, params,
                                [me](const kit::Value& reply) {
                                    // The information tab's reload takes the indicator down when its own
                                    // answer comes.
                                    if (orgErrorOf(reply) == 0) {
                                        me->infoTableView->loadData();
                                    } else {
                                        MyMBProgressHUD::hidden();
                                    }
                                    if (auto message = orgMessageOf(reply)) {
                                        HUD::showToast(me, *message);
                                    }
                                },
                                [me](const kit::Error&) {
                                    MyMBProgressHUD::hidden();
                                    HUD::showToast(me, std::string(kDetailActionFailed));
                                });
                        }));
}

void OrgDetailController::infoFirstCellEditBtnClicked() {
    // Shares the header's edit path, including its test for a record and an officer's role.
    editNameBtnAction();
}

void OrgDetailController::infoSecondCellChoseLevelAction(const kit::Value& member,
                                                         const kit::Value& positions) {
    auto self = sharedAs<OrgDetailController>();
    // The chooser exists only as a hook; without one the tap has no effect.
    if (auto open = OrgAdminHooks::shared().openPositionChooser) {
        open(self, model_, member, positions);
    }
}

void OrgDetailController::showUserInfoWith(const std::string& userId, const std::string& header,
                                           const std::string& name, const std::string& sex) {
    auto self = sharedAs<OrgDetailController>();
    // The member's card, for every viewer: the servers say whose card they show.
    if (auto open = OrgAdminHooks::shared().openUserCard) {
        open(self, userId, header, name, sex);
        return;
    }
    orgPush(self, detailScreenNamed("ShowUserDetailCon"));
}

// ---- Header ------------------------------------------------------------------------------------

void OrgDetailController::backBtnAction() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

void OrgDetailController::editNameBtnAction() {
    if (!model_ || !orgRoleIsOfficer(orgRoleOf(model_))) {
        return;
    }
    auto self = sharedAs<OrgDetailController>();
    // The hook comes first because it receives the record itself; the screen looked up by name is
    // the fallback. The return keeps both from opening.
    if (auto open = OrgAdminHooks::shared().openInfoEdit) {
        open(self, model_);
        return;
    }
    orgPush(self, detailScreenNamed("OrgDetialInfoEditController"));
}

void OrgDetailController::applyManageBtnAction(const std::string& category) {
    if (!model_ || !orgRoleIsOfficer(orgRoleOf(model_))) {
        return;
    }
    auto self = sharedAs<OrgDetailController>();
    if (auto open = OrgAdminHooks::shared().openApplicantManagement) {
        open(self, model_);
        return;
    }
    // The category matters only for the fallback: "2" opens OrgDetailApplyCont, any other value
    // OrgDetailCommunityApply. The hook gets the whole record and can read the category from
    // there.
    orgPush(self, detailScreenNamed(category == "2" ? "OrgDetailApplyCont" : "OrgDetailCommunityApply"));
}

void OrgDetailController::queryCodeBtnAction() {
    if (!model_) {
        return;
    }
    auto card = kit::create<QueryCodeController>();
    card->queryCodeUrl = model_->qrcode.value_or("");
    card->schoolName = orgStored("userSchoolName").value_or("");
    card->orgName = model_->name.value_or("");
    card->orgId = model_->number.value_or("");
    // Called after the texts are assigned, because it copies them into the labels at once; a field
    // set later would not show.
    card->setupQueryCodeView();
    // Keeps the club's page visible behind the card, whose own background is partly transparent.
    card->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    if (auto navigation = navigationController()) {
        navigation->presentViewController(card, true);
    } else {
        presentViewController(card, true);
    }
}

void OrgDetailController::clickBackImageAction() {
    auto viewer = kit::create<BackViewViewController>();
    // Shows the picture the header holds at this moment; nothing is fetched again.
    viewer->setImage(topView->backImage->image());
    presentViewController(viewer, true);
}

// ---- Joining -----------------------------------------------------------------------------------

void OrgDetailController::loadLabelData() {
    MyMBProgressHUD::show(std::string(kOrgWait));
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    orgSetStored(params, "schoolId", "userSchoolId");
    auto me = sharedAs<OrgDetailController>();
    orgGet(
        OrgRoutes::kClubLabel, params,
        [me](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            if (orgErrorOf(reply) != 0) {
                if (auto message = orgMessageOf(reply)) {
                    HUD::showToast(me, *message);
                }
                return;
            }
            me->labelModel_ = OrgDetailApplyLabelModel::listFromArray(reply["data"]);
        },
        [me](const kit::Error&) {
            MyMBProgressHUD::hidden();
            HUD::showToast(me, std::string(kOrgLabelsFailed));
        });
}

// One header button serves several states, and its title selects the action: applied does nothing,
// apply starts an application, and any other title lets an officer replace the club's picture. The
// titles must stay the constants of OrgDetailTopView, since the comparison is on the text itself.
void OrgDetailController::changePicBtnAction(const std::shared_ptr<kit::Button>& button) {
    const std::string title = button ? button->titleForState(kit::ControlStateNormal).value_or("") : "";
    if (title == OrgDetailTopView::kAppliedTitle || !model_) {
        return;
    }
    if (title == OrgDetailTopView::kApplyTitle) {
        // Three ways to apply: a category other than "2" sends at once as a single stage; category
        // "2" without labels sends at once but reports the server's message; category "2" with
        // labels opens the chooser, and labelConfirmAction sends the application later.
        if (model_->category.value_or("") != "2") {
            apply(false, "", true, nullptr);
        } else if (labelModel_.empty()) {
            apply(false, "", false, nullptr);
        } else {
            auto chooser = kit::create<OrgDetailApplyLabelChoseController>();
            chooser->clubId = clubId;
            chooser->delegate = std::static_pointer_cast<OrgDetailApplyLabelChoseControllerDelegate>(
                sharedAs<OrgDetailController>());
            chooser->setTitle(std::string(OrgDetailApplyLabelChoseController::kTitle));
            orgPush(sharedAs<OrgDetailController>(), chooser);
        }
        return;
    }
    if (!orgRoleIsOfficer(orgRoleOf(model_))) {
        return;
    }
    // Remembers what the picture is for while the sheet and the picker are open: 1 is the club's
    // picture, 2 the head picture set by editHeaderImageBtnAction. The picker's callback turns it
    // into the upload type and the field name.
    uploadImageType = 1;
    selectedTopImage();
}

void OrgDetailController::labelConfirmAction(
    const std::vector<std::string>& ids, const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) {
    std::string labels;
    for (const auto& id : ids) {
        // A comma goes before each id except the first, so 12, 5 and 9 become "12,5,9", in the
        // order they were lit. With no label lit the text is empty, and the labels parameter is
        // still sent.
        labels += (labels.empty() ? "" : ",") + id;
    }
    apply(true, labels, false, chooser);
}

// Sends the application. withLabels decides whether the labels parameter is present at all,
// singleStage decides which message is shown, and chooser is the screen to close on success, or
// null when none was opened.
void OrgDetailController::apply(bool withLabels, const std::string& labels, bool singleStage,
                                const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) {
    // One application at a time: a second tap while one is under way sends nothing.
    if (applying_) {
        return;
    }
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    orgSetStored(params, "userId", "userIdNumber");
    if (withLabels) {
        params.set("labels", kit::Value(labels));
    }
    orgSetStored(params, "schoolId", "userSchoolId");
    // Both callbacks clear this flag first. A path that left it set would block each later
    // application from this page.
    applying_ = true;
    auto me = sharedAs<OrgDetailController>();
    // Held weakly, so the request does not keep a chooser alive that the viewer has already left.
    // For a null chooser the lock below simply yields nothing to close.
    std::weak_ptr<OrgDetailApplyLabelChoseController> weakChooser = chooser;
    orgGet(
        OrgRoutes::kClubApply, params,
        [me, singleStage, weakChooser](const kit::Value& reply) {
            me->applying_ = false;
            const bool accepted = orgErrorOf(reply) == 0;
            // A single-stage application has fixed texts. Otherwise the server's message is
            // preferred, whether accepted or refused, and the general failure text steps in only
            // for a refusal without a message.
            if (singleStage) {
                HUD::showToast(me, std::string(accepted ? "申请成功" : kOrgApplyFailed));
            } else if (auto message = orgMessageOf(reply)) {
                HUD::showToast(me, *message);
            } else if (!accepted) {
                HUD::showToast(me, std::string(kOrgApplyFailed));
            }
            if (!accepted) {
                return;
            }
            me->loadPageData();
            // Reached only when accepted, so after a refusal the chooser stays open with its
            // choice for another try.
            if (auto chooserScreen = weakChooser.lock()) {
                if (auto navigation = chooserScreen->navigationController()) {
                    navigation->popViewController(true);
                }
            }
        },
        [me](const kit::Error&) {
            me->applying_ = false;
            HUD::showToast(me, std::string(kOrgApplyFailed));
        });
}

// ---- Pictures ----------------------------------------------------------------------------------

void OrgDetailController::editHeaderImageBtnAction() {
    if (!orgRoleIsOfficer(orgRoleOf(model_))) {
        return;
    }
    uploadImageType = 2;
    selectedTopImage();
}

void OrgDetailController::selectedTopImage() {
    // The two source titles are matched as text in clickedButtonAtIndex, so a change here has to
    // be made there as well.
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<OrgDetailController>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->actionSheetStyle = kit::ActionSheetStyle::BlackOpaque;
    sheet->showInView(view());
}

void OrgDetailController::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    // The choice is recognised by its title, not by its index. Cancel, or an index without a
    // title, matches neither source and ends here.
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (title != "拍照" && title != "从相册中选择") {
        return;
    }
    auto picker = kit::create<ImagePickerController>();
    picker->allowsEditing = true;
    picker->sourceType =
        title == "拍照" ? ImagePickerSourceType::Camera : ImagePickerSourceType::PhotoLibrary;
    picker->imagePickerDelegate =
        std::static_pointer_cast<ImagePickerControllerDelegate>(sharedAs<OrgDetailController>());
    presentViewController(picker, true);
}

void OrgDetailController::imagePickerController(ImagePickerController& picker, const kit::Dictionary& info) {
    // Editing is allowed in the picker, so the edited picture is preferred and the original serves
    // when there is none. With neither, nothing is uploaded, but the picker still closes.
    kit::ImagePtr image = info[PlatformImagePicker::kEditedImage].objectAs<kit::Image>();
    if (!image) {
        image = info[PlatformImagePicker::kOriginalImage].objectAs<kit::Image>();
    }
    if (image) {
        uploadImageSelectImage(image, uploadImageType == 1 ? UploadPhotoService::kPostPicture
                                                           : UploadPhotoService::kHeadPicture);
    }
    picker.dismissViewController(true);
}

void OrgDetailController::imagePickerControllerDidCancel(ImagePickerController& picker) {
    picker.dismissViewController(true);
}

// Works in two steps: the picture is uploaded first, then the address it received is written to
// the club by an edit request. Only when both succeed is the record fetched again. Without a
// stored user id or a picture nothing starts.
void OrgDetailController::uploadImageSelectImage(const kit::ImagePtr& image, int type) {
    if (!orgStored("userIdNumber") || !image) {
        return;
    }
    // The field is the one chosen when the upload starts, whatever is chosen while it runs.
    const char* field = uploadImageType == 1 ? "image" : "headPic";
    MyMBProgressHUD::showView(std::string("图片上传中..."), view());
    auto me = sharedAs<OrgDetailController>();
    // Shared by a failed upload, an empty address, a refused edit and a failed edit request, so
    // each of them takes the indicator down and shows the same message.
    auto failed = [me] {
        MyMBProgressHUD::hidden();
        HUD::showToast(me, std::string(kDetailUploadFailed));
    };
    UploadPhotoService::uploadImage(
        image, type, nullptr,
        [me, field, failed](const std::string& imageURL, std::int64_t) {
            // Without an uploaded address nothing is sent: the club keeps its picture.
            if (imageURL.empty()) {
                failed();
                return;
            }
            kit::Dictionary params;
            params.set("clubId", kit::Value(me->clubId));
            params.set(field, kit::Value(imageURL));
            orgGet(
                OrgRoutes::kClubEdit, params,
                [me, failed](const kit::Value& reply) {
                    if (orgErrorOf(reply) != 0) {
                        failed();
                        return;
                    }
                    // Taken down before loadPageData, which puts up an indicator of its own; in
                    // the opposite order this call would hide that one.
                    MyMBProgressHUD::hidden();
                    HUD::showToast(me, std::string(kDetailUploaded));
                    me->loadPageData();
                },
                [failed](const kit::Error&) { failed(); });
        },
        failed);
}

// ---- The code card -----------------------------------------------------------------------------

void QueryCodeController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::colorWithWhite(1, 0.6));
    setupQueryCodeView();
    // The recognizer sits on the whole view, so a tap anywhere closes the card.
    view()->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<QueryCodeController>(), [](QueryCodeController& me, kit::GestureRecognizer&) {
            me.dismissViewController(true);
        })));
}

bool QueryCodeController::goBackByKey() {
    // The card is presented and not pushed, so leaving it means dismissing it, just as a tap does.
    dismissViewController(true);
    return true;
}

// Can run more than once, from queryCodeBtnAction and from viewDidLoad. The view is created only
// the first time; later runs fill the same one again, so no second card appears.
void QueryCodeController::setupQueryCodeView() {
    if (!queryCodeView) {
        queryCodeView = QueryCodeView::queryCodeView();
        queryCodeView->setFrame(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight()));
    }
    view()->addSubview(queryCodeView);
    WebCache::setImageWithURL(queryCodeView->queryCodeImage, queryCodeUrl, nullptr);
    queryCodeView->schoolNameLabel->setText(schoolName);
    queryCodeView->orgIdLabel->setText(kit::format("社团ID:%@", kit::Value(orgId)));
    queryCodeView->activityTitleLabel->setText(orgName);
}

// Prefers the registered layout and otherwise builds the view directly at full screen size, so the
// caller gets a view either way.
std::shared_ptr<QueryCodeView> QueryCodeView::queryCodeView() {
    auto loaded = kit::Layouts::loadFirst<QueryCodeView>("QueryCodeView");
    return loaded ? loaded : kit::create<QueryCodeView>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight()));
}

void QueryCodeView::didCreate() {
    kit::View::didCreate();
    const double width = orgScreenWidth();
    const double height = orgScreenHeight();
    // The card keeps 30 points free on each side and starts 200 points above the middle. On a
    // screen of 375 by 667 it is 315 wide and starts at 133.5.
    auto card = kit::create<kit::View>(kit::Rect(30, height / 2 - 200, width - 60, 360));
    card->setBackgroundColor(kit::Color::whiteColor());
    card->layer.cornerRadius = 8;
    card->layer.borderWidth = 1;
    card->layer.borderColor = orgHex("#E7E7E7");
    const double cardWidth = width - 60;
    activityTitleLabel = kit::create<kit::Label>(kit::Rect(10, 20, cardWidth - 20, 24));
    activityTitleLabel->setFont(kit::Font::boldSystemFont(18));
    orgFitLabel(activityTitleLabel);
    schoolNameLabel = kit::create<kit::Label>(kit::Rect(10, 48, cardWidth - 20, 18));
    orgIdLabel = kit::create<kit::Label>(kit::Rect(10, 70, cardWidth - 20, 18));
    for (const auto& label : {activityTitleLabel, schoolNameLabel, orgIdLabel}) {
        label->setTextAlignment(kit::TextAlignment::Center);
        card->addSubview(label);
    }
    // Only the school and the id are small and grey; the title keeps the bold font set above.
    for (const auto& label : {schoolNameLabel, orgIdLabel}) {
        label->setFont(kit::Font::systemFont(13));
        label->setTextColor(orgHex("#999999"));
    }
    // Centred in the card: with a card width of 315 it starts at (315 - 240) / 2 = 37.5. It ends
    // at 340, which leaves 20 points below it in the card's 360.
    queryCodeImage = kit::create<kit::ImageView>(kit::Rect((cardWidth - 240) / 2, 100, 240, 240));
    queryCodeImage->contentMode = kit::ContentMode::ScaleAspectFit;
    card->addSubview(queryCodeImage);
    addSubview(card);
}

// Has to run before the first card is opened for the layout to be found; until then queryCodeView
// takes its fallback, which uses the same frame.
void registerQueryCodeViewLayout() {
    kit::Layouts::registerLayout("QueryCodeView", [](const std::shared_ptr<kit::Object>&) {
        return kit::Layouts::Objects{
            kit::create<QueryCodeView>(kit::Rect(0, 0, orgScreenWidth(), orgScreenHeight()))};
    });
}

} // namespace pellak
