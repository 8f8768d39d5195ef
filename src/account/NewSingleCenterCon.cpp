/*
 * Draws the user centre: a head, optional wallet and order panels, a rank line and a grid of
 * modules, all inside one scroll view. Elements are made on first request by their getters and
 * placed at jianjuY, the running top edge for the next element, so the order of those first
 * requests decides the layout. A record, whether the shared one or the server's answer, goes
 * through addview, which rebuilds everything below the head, and then reloadSingCenterView, which
 * fills it in. Notifications trigger a new load or refresh parts of the head, and taps on panels,
 * rank and tiles come together in dispatch.
 */
#include "account/NewSingleCenterCon.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/ModuleVO.h"
#include "Entity/NewSingleCenterConVO.h"
#include "account/AccountNotifications.h"
#include "account/AccountUI.h"
#include "app/CanBeConfigureTool.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AttributedString.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ProgressHUD.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TabBar.h"
#include "kit/ui/TabBarController.h"
#include "net/LoginSession.h"
#include "net/PortAPI+UserCentre.h"
#include "util/PellakUitlCommon.h"
#include "util/UITapGestureRecognizerLY.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

double screenW() {
    return kit::Screen::main().bounds().width();
}

double screenH() {
    return kit::Screen::main().bounds().height();
}

// Makes a tap description for targets that have no module record; the callers here pass "out" with
// an address taken from the record, or "in" with a name.
std::shared_ptr<ClickIOSVO> centreTap(const char* type, const std::string& data) {
    auto vo = std::make_shared<ClickIOSVO>();
    vo->type = type;
    vo->data = data;
    return vo;
}

} // namespace

// ---- Elements ------------------------------------------------------------------------------------

std::shared_ptr<NewSingleCenterHeadView> NewSingleCenterCon::headView() {
    // Creating the head also starts the running top edge below it: on a screen 800 high the head
    // takes 304 and jianjuY becomes 314. Later calls return the same head and leave jianjuY alone.
    if (!headView_) {
        headView_ = kit::create<NewSingleCenterHeadView>(kit::Rect(0, 0, screenW(), 0.38 * screenH()));
        headView_->headView->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<NewSingleCenterCon>(),
                        [](NewSingleCenterCon& me, kit::Control&) { me.goUserInfoCon(); }));
        headView_->settingButton->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<NewSingleCenterCon>(),
                        [](NewSingleCenterCon& me, kit::Control&) { me.goSetting(); }));
        jianjuY = headView_->frame().maxY() + 10;
    }
    return headView_;
}

// Leaves jianjuY unchanged because the order panel sits beside it at the same height; addview
// moves the edge past both at once. The width allows for three gaps of 10, so a screen 375 wide
// gives 172.5.
std::shared_ptr<NewSingleCenterWalletView> NewSingleCenterCon::walletView() {
    if (!walletView_) {
        walletView_ = kit::create<NewSingleCenterWalletView>(
            kit::Rect(10, jianjuY, (screenW() - 30) / 2, 0.2 * screenH()));
        walletView_->setBackgroundColor(kit::Color::whiteColor());
        PellakUitlCommon::setFlat(walletView_, 5);
    }
    return walletView_;
}

std::shared_ptr<NewSingleCenterOrderView> NewSingleCenterCon::orderView() {
    if (!orderView_) {
        // Asking for the wallet panel creates it if needed, but does not put it on the page. An
        // order panel without a wallet therefore still stands in the right half, at x 192.5 on a
        // screen 375 wide.
        const double x = walletView()->frame().maxX() + 10;
        orderView_ = kit::create<NewSingleCenterOrderView>(
            kit::Rect(x, jianjuY, (screenW() - 30) / 2, 0.2 * screenH()));
        orderView_->setBackgroundColor(kit::Color::whiteColor());
        PellakUitlCommon::setFlat(orderView_, 5);
    }
    return orderView_;
}

// The first call fixes the label at the current jianjuY and moves the edge below it, so it has to
// come after the panels have taken their height and before the grid is made.
std::shared_ptr<kit::Label> NewSingleCenterCon::mineLable() {
    if (!mineLable_) {
        mineLable_ = kit::create<kit::Label>(kit::Rect(10, jianjuY, 30, 30));
        mineLable_->setText(std::string("我的"));
        mineLable_->setFont(kit::Font::systemFont(17));
        mineLable_->setTextColor(Custom::colorWithHexString(kit::Value("666666")));
        // Fitting comes before the edge is moved, since the next line reads the fitted height and
        // not the 30 given at creation.
        mineLable_->sizeToFit();
        jianjuY = mineLable_->frame().maxY() + 10;
    }
    return mineLable_;
}

std::shared_ptr<kit::Label> NewSingleCenterCon::liveNessLable() {
    if (!liveNessLable_) {
        auto mine = mineLable();
        liveNessLable_ =
            kit::create<kit::Label>(kit::Rect(mine->frame().maxX() + 18, mine->frame().y(), 0, 0));
        // This rank is a placeholder that gives the label a first size; reloadSingCenterView
        // replaces it with the record's value.
        liveNessLable_->setText(kit::format(kRankFormat, "132"));
        liveNessLable_->setFont(kit::Font::systemFont(15.5));
        liveNessLable_->setTextColor(kit::Color::whiteColor());
        liveNessLable_->sizeToFit();
        // Switched on explicitly so that the label can receive the tap that opens the rank page.
        liveNessLable_->userInteractionEnabled = true;
        liveNessLable_->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
            kit::weakly(sharedAs<NewSingleCenterCon>(),
                        [](NewSingleCenterCon& me, kit::GestureRecognizer&) { me.goActive(); })));
    }
    return liveNessLable_;
}

// Needs the widths of both labels and so creates them if they are absent. The frame set here is
// provisional: reloadSingCenterView sets it again once the real rank has been measured.
std::shared_ptr<kit::ImageView> NewSingleCenterCon::liveNessBack() {
    if (!liveNessBack_) {
        auto rank = liveNessLable();
        auto mine = mineLable();
        liveNessBack_ =
            kit::create<kit::ImageView>(kit::Rect(mine->frame().maxX() + 4, mine->frame().y() - 4,
                                                  rank->frame().width() + 20, mine->frame().height() + 8));
        // A missing picture leaves the background empty instead of failing. The insets keep the
        // edges unstretched while the middle follows the width of the rank.
        if (auto picture = kit::Image::named("origeBack")) {
            liveNessBack_->setImage(picture->resizableImage(kit::EdgeInsets(5, 20, 5, 0)));
        }
    }
    return liveNessBack_;
}

std::shared_ptr<pellak::NewSingleCenterListView> NewSingleCenterCon::listView() {
    if (!listView_) {
        // The grid starts with no height. Its bottom edge is read in
        // NewSingleCenterListViewReloadDone, after the tiles have been laid out.
        listView_ = kit::create<pellak::NewSingleCenterListView>(kit::Rect(10, jianjuY, screenW() - 20, 0));
        auto self = sharedAs<NewSingleCenterCon>();
        listView_->datasource = std::static_pointer_cast<NewSingleCenterListViewDataSource>(self);
        listView_->delegate = std::static_pointer_cast<NewSingleCenterListViewDelegate>(self);
        listView_->setBackgroundColor(kit::Color::whiteColor());
        PellakUitlCommon::setFlat(listView_, 5);
    }
    return listView_;
}

// ---- Life ----------------------------------------------------------------------------------------

void NewSingleCenterCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    backScrollView = kit::create<kit::ScrollView>(view()->bounds());
    // The page's grey behind the white panels, also where the scroll view bounces.
    for (const auto& page : {view(), std::static_pointer_cast<kit::View>(backScrollView)}) {
        page->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    }
    view()->addSubview(backScrollView);
    const auto owner = sharedAs<NewSingleCenterCon>();
    auto& center = kit::NotificationCenter::defaultCenter();
    // The member pointer is copied into the stored callback because this helper and its arguments
    // are gone by the time a notification arrives.
    auto on = [&](const char* name, void (NewSingleCenterCon::*handler)()) {
        center.addObserver(owner, name, nullptr,
                           kit::weakly(owner, [handler](NewSingleCenterCon& me, const kit::Notification&) {
                               (me.*handler)();
                           }));
    };
    on(account::kUpdateUserHeadImageNotification, &NewSingleCenterCon::updateUserHeadImage);
    on(account::kUpdateNickNameStringNotification, &NewSingleCenterCon::updateNickNameString);
    on(account::kBingEduSuccessNotify, &NewSingleCenterCon::BingEduSuccess);
    on(MainTabViewController::kUpdateMineCon, &NewSingleCenterCon::getUserInfo);
    on(LoginSession::kLoginOutNotify, &NewSingleCenterCon::dropShownUser);
    backScrollView->showsVerticalScrollIndicator = false;
    backScrollView->bounces = true;
    // The head goes in before the first load and is not removed by removeSubView, so it stays on
    // the page while the elements below it are replaced.
    backScrollView->addSubview(headView());
    getUserInfo();
}

void NewSingleCenterCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // The bar is hidden while this page shows and brought back in viewWillDisappear, so that a
        // screen pushed from here has its navigation bar.
        navigation->setNavigationBarHidden(true, false);
    }
    // Runs at each appearance because updateNickNameString may have replaced the labels it
    // adjusts. Repeating it is harmless: the position is computed from the head and not from the
    // previous position.
    if (account::storedText("userSchoolId") == "23") {
        spectialHeadViewForTesmondMAX();
    }
}

void NewSingleCenterCon::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// Shows the progress display as well as returning it, which is why getUserInfo calls it and
// ignores the result. One display is kept until endLoading drops it, and a further call in between
// only resets its settings.
std::shared_ptr<kit::ProgressHUD> NewSingleCenterCon::prossesviewTemp() {
    if (!prossesviewTemp_) {
        prossesviewTemp_ = kit::ProgressHUD::showHUDAddedTo(view(), true);
    }
    prossesviewTemp_->setMode(kit::ProgressHUDMode::Indeterminate);
    prossesviewTemp_->taskInProgress = true;
    prossesviewTemp_->setDimBackground(false);
    prossesviewTemp_->setLabelText(std::nullopt);
    return prossesviewTemp_;
}

// May be called when nothing is loading. getUserInfo relies on this: with a shared record it ends
// the loading at once, and then again when the server answers. Dropping the pointer makes the next
// load create a new display.
void NewSingleCenterCon::endLoading() {
    loading_ = false;
    if (prossesviewTemp_) {
        prossesviewTemp_->hide(false);
        prossesviewTemp_->removeFromSuperview();
        prossesviewTemp_.reset();
    }
}

// Works in two stages: a shared record that already has modules is drawn immediately, then the
// server is asked for a newer one. In that case the refresh runs without the progress display, and
// its answer redraws the page.
void NewSingleCenterCon::getUserInfo() {
    loading_ = true;
    prossesviewTemp();
    auto shared = NewSingleCenterConVO::sharedConVO();
    if (shared->modules) {
        singlecentervo = shared;
        addview();
        reloadSingCenterView();
        endLoading();
    }
    if (!LoginSession::isSignedIn()) {
        // Nobody's user centre to ask for (a guest after a logout): the server would refuse it.
        endLoading();
        return;
    }
    // The callbacks hold a shared pointer, so the screen stays alive until the request lets go of
    // them, even if it has left the display by then.
    auto self = sharedAs<NewSingleCenterCon>();
    PortAPI::singleCenter(
        *this,
        [self](const std::shared_ptr<NewSingleCenterConVO>& record) {
            // An answer without a record leaves the current content in place; the loading state
            // ends either way.
            if (record) {
                self->singlecentervo = record;
                self->addview();
                self->reloadSingCenterView();
            }
            self->endLoading();
        },
        [self](const PortAPI::Failure&) { self->endLoading(); });
}

// Rebuilds everything below the head in layout order. On a screen 800 high the edge starts at 314,
// a row of panels moves it by 160 + 10 to 484, and the rank line begins there; without panels that
// line starts at 314. Without a record the page stays empty below the head.
void NewSingleCenterCon::addview() {
    removeSubView();
    if (!singlecentervo) {
        return;
    }
    // A part of the record that is not a dictionary counts as absent, and its panel is left out.
    const bool wallet = singlecentervo->wallet.isDictionary();
    const bool order = singlecentervo->order.isDictionary();
    if (wallet) {
        backScrollView->addSubview(walletView());
    }
    if (order) {
        backScrollView->addSubview(orderView());
    }
    if (wallet || order) {
        // The row of panels takes its height whichever of the two is there.
        jianjuY += 0.2 * screenH() + 10;
    }
    backScrollView->addSubview(mineLable());
    // The background is added before the rank label so that the text lies on top of it.
    backScrollView->addSubview(liveNessBack());
    backScrollView->addSubview(liveNessLable());
    backScrollView->addSubview(listView());
}

void NewSingleCenterCon::removeSubView() {
    // Every element below the head goes, whatever the record on display has: a panel made for an
    // earlier record must not stay behind.
    for (const std::shared_ptr<kit::View>& element :
         {std::static_pointer_cast<kit::View>(walletView_), std::static_pointer_cast<kit::View>(orderView_),
          std::static_pointer_cast<kit::View>(mineLable_), std::static_pointer_cast<kit::View>(liveNessBack_),
          std::static_pointer_cast<kit::View>(liveNessLable_),
          std::static_pointer_cast<kit::View>(listView_)}) {
        // Elements that were not needed for the last record are null here.
        if (element) {
            element->removeFromSuperview();
        }
    }
    // Forgetting the elements is what makes the getters build new ones. Kept ones would return
    // with their old frames and would not move jianjuY again.
    dellocView();
    // The edge goes back to just below the head, the same value headView sets at creation; without
    // this each rebuild would start further down the page.
    jianjuY = headView()->frame().maxY() + 10;
}

void NewSingleCenterCon::dellocView() {
    walletView_.reset();
    orderView_.reset();
    mineLable_.reset();
    liveNessBack_.reset();
    liveNessLable_.reset();
    listView_.reset();
}

void NewSingleCenterCon::reloadWalletViewOrOrderView() {
    // Tests the stored pointer instead of calling the getter, which would create a panel that is
    // not on the page. The record itself has to be present, which reloadSingCenterView checks
    // beforehand.
    if (singlecentervo->wallet.isDictionary() && walletView_) {
        walletView_->cashLable->setText(singlecentervo->wallet["cash"].optionalText());
        walletView_->qmBiLable->setText(singlecentervo->wallet["currency"].optionalText());
        // Adding the handler on each fill does not pile up taps, because both callers of
        // reloadSingCenterView run addview first and the panel is therefore new.
        walletView_->titleButton->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<NewSingleCenterCon>(),
                        [](NewSingleCenterCon& me, kit::Control&) { me.clickWalletTitleBtn(); }));
    }
    if (singlecentervo->order.isDictionary() && orderView_) {
        orderView_->emptyNumLable1->setText(singlecentervo->order["pendingPay"].optionalText());
        orderView_->emptyNumLable2->setText(singlecentervo->order["pendingReceive"].optionalText());
        orderView_->titleButton->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<NewSingleCenterCon>(),
                        [](NewSingleCenterCon& me, kit::Control&) { me.clickOrderTitleBtn(); }));
    }
}

// Fills the elements that addview has just placed; the getters used here then return those same
// elements. Calling it without addview would add tap handlers to the panels a second time.
void NewSingleCenterCon::reloadSingCenterView() {
    if (!singlecentervo) {
        return;
    }
    reloadWalletViewOrOrderView();
    const std::string rank = singlecentervo->activeRank.value_or("--");
    kit::AttributedString text(kit::format(kRankFormat, rank));
    kit::TextAttributes yellow;
    yellow.foregroundColor = kit::Color::yellowColor();
    // Colours just the rank inside the formatted text. The start has to equal the length of the
    // text before the rank in kRankFormat, and the length is counted in 16-bit units: 3 for "132",
    // 2 for the "--" shown when there is no rank.
    text.addAttributes(yellow, kit::Range(kRankPrefixLength, kit::text::length16(rank)));
    auto label = liveNessLable();
    label->setAttributedText(text);
    // The label is fitted first because the background takes its width from it.
    label->sizeToFit();
    auto mine = mineLable();
    // The label starts 18 after the "mine" label and the background 8 after it, with 20 added to
    // the width. That leaves 10 on both sides: a rank 60 wide gets a background of 80.
    liveNessBack()->setFrame(kit::Rect(mine->frame().maxX() + 8, mine->frame().y() - 4,
                                       label->frame().width() + 20, mine->frame().height() + 8));
    // Comes last, when the record and the grid's place are settled; the grid then asks back for
    // the count, the size and the tiles.
    listView()->relodNewSingleCenterListView();
}

// ---- Grid ----------------------------------------------------------------------------------------

std::int64_t NewSingleCenterCon::NewSingleCenterModuleViewCount() {
    // No record, or one without modules, gives an empty grid.
    return singlecentervo && singlecentervo->modules
               ? static_cast<std::int64_t>(singlecentervo->modules->size())
               : 0;
}

kit::Size NewSingleCenterCon::NewSingleCenterModuleViewSize() {
    // Three square tiles fill a row: a screen 375 wide leaves a grid of 355 and a side of about
    // 118.3. NewSingleCenterListView uses the same third, so change the two together.
    const double side = listView()->frame().width() / 3;
    return {side, side};
}

std::shared_ptr<kit::View> NewSingleCenterCon::NewSingleCenterListView(pellak::NewSingleCenterListView& grid,
                                                                       std::int64_t index) {
    // The negative check comes before the cast to an unsigned type, which would turn -1 into a
    // huge number. An index outside the modules yields no tile.
    if (!singlecentervo || !singlecentervo->modules || index < 0 ||
        static_cast<std::size_t>(index) >= singlecentervo->modules->size()) {
        return nullptr;
    }
    const auto& entry = (*singlecentervo->modules)[static_cast<std::size_t>(index)];
    const double side = grid.frame().width() / 3;
    auto tile = kit::create<NewSingleCenterModuleView>(kit::Rect(0, 0, side, side));
    tile->setBackgroundColor(kit::Color::whiteColor());
    // Either the entry or its module may be null; the tile is then still made, without icon and
    // title, so the grid keeps its places.
    auto module = entry ? entry->modulevo : nullptr;
    if (module) {
        const std::string raw = module->ic.value_or("");
        // If the escapes cannot be decoded, the address is used as it came. A part such as "a%20b"
        // turns into "a b".
        const std::string icon = kit::text::replacingPercentEscapes(raw).value_or(raw);
        WebCache::setImageWithURL(tile->moduleImageView, icon, nullptr);
        tile->titleLable->setText(module->name);
    }
    tile->mineActiveLable->setText(entry ? entry->countForModuleType : std::nullopt);
    tile->userInteractionEnabled = true;
    // The recogniser carries the tile's module, so the handler needs no index and still opens the
    // right one if the record has changed meanwhile. The cast is needed because the callback
    // receives the base type.
    auto recogniser = kit::create<UITapGestureRecognizerLY>(
        kit::weakly(sharedAs<NewSingleCenterCon>(), [](NewSingleCenterCon& me, kit::GestureRecognizer& g) {
            if (auto* tap = dynamic_cast<UITapGestureRecognizerLY*>(&g)) {
                me.tapclick(tap->modvo, tap->clickvo);
            }
        }));
    // A null module is stored as it is, and tapclick ignores it when there is no click description
    // either.
    recogniser->modvo = module;
    tile->addGestureRecognizer(recogniser);
    return tile;
}

// Sets the scrollable height once the grid knows its own. The tab bar's height is added so the
// last row can be scrolled clear of it: a grid ending at 900 with a bar of 49 gives 959. Outside a
// tab bar screen that share is zero.
void NewSingleCenterCon::NewSingleCenterListViewReloadDone() {
    double tabBarHeight = 0;
    if (auto tabs = tabBarController()) {
        tabBarHeight = tabs->tabBar()->frame().height();
    }
    backScrollView->setContentSize(kit::Size(screenW(), listView()->frame().maxY() + tabBarHeight + 10));
}

// ---- Notifications -------------------------------------------------------------------------------

void NewSingleCenterCon::updateUserHeadImage() {
    WebCache::setImageWithURL(headView()->headView, account::storedText("headImg"), kit::ControlStateNormal,
                              kit::Image::named("login_head_Image"));
    // The picture is only part of what may have changed, so the rest of the page is loaded again
    // as well.
    updateSingleCenter();
}

void NewSingleCenterCon::updateSingleCenter() {
    // Old elements go before the load, so when no shared record is ready the area below the head
    // stays empty until the server answers.
    removeSubView();
    getUserInfo();
}

void NewSingleCenterCon::dropShownUser() {
    // The screen stays in the tab bar for whoever comes next: nothing of the leaving user stays
    // on it until the next record is drawn.
    singlecentervo.reset();
    // With the record gone the elements must go too, since the panels and the rank label hold
    // copies of its values.
    removeSubView();
    headView()->showNoUser();
}

void NewSingleCenterCon::updateNickNameString() {
    auto head = headView();
    // The nickname too: after a rename, or another person's login on this device, the old one
    // would stay under the picture.
    head->nickNameLable->setText(account::storedOptional("nickName"));
    // The old labels are taken off the head while the getters still return them. After
    // dropNameLabels the getters supply new ones, which have to be added again.
    head->realNameLable()->removeFromSuperview();
    head->authonLable()->removeFromSuperview();
    head->dropNameLabels();
    head->addSubview(head->realNameLable());
    head->addSubview(head->authonLable());
}

void NewSingleCenterCon::BingEduSuccess() {
    // Reads the stored flag and not the notification, so the flag has to be saved before the
    // notification is posted.
    const bool authed = kit::UserDefaults::standard().objectForKey("authed").boolValue();
    headView()->authonLable()->setText(std::string(authed ? "已认证" : "未认证"));
}

void NewSingleCenterCon::spectialHeadViewForTesmondMAX() {
    auto head = headView();
    head->realNameLable()->setHidden(true);
    auto badge = head->authonLable();
    auto f = badge->frame();
    // Centres the badge in the head, changing only its x: a head 375 wide and a badge of 60 give
    // 187.5 - 30 = 157.5. The head starts at x 0, so its centre can be used directly as a position
    // inside it.
    badge->setFrame(kit::Rect(head->frame().center().x - f.width() / 2, f.y(), f.width(), f.height()));
}

// ---- Taps ----------------------------------------------------------------------------------------

void NewSingleCenterCon::dispatch(const std::shared_ptr<ModuleVO>& module,
                                  const std::shared_ptr<ClickIOSVO>& click, int type) {
    // The click events are fetched on the first tap and kept for the screen's life. A separate
    // flag records this, so an empty result is not fetched again.
    if (!hasModuleDic_) {
        moduleDic_ = GetClickEventsDicTool::getClickEvents();
        hasModuleDic_ = true;
    }
    // Callers here pass type 0 with a module and type 1 with a click description, leaving the
    // other one null.
    CanBeConfigureTool::addTapToView(nullptr, moduleDic_, module, click, type,
                                     sharedAs<kit::ViewController>());
}

void NewSingleCenterCon::goUserInfoCon() {
    // A guest has no profile: the login prompt instead.
    if (!isLogin()) {
        return;
    }
    // The screen is requested by name, so the text has to match the name it is known under; a
    // renamed class would not be noticed by the compiler here.
    account::pushScreenNamed(sharedAs<kit::ViewController>(), "UserInfoCon");
}

void NewSingleCenterCon::goSetting() {
    account::pushScreenNamed(sharedAs<kit::ViewController>(), "UserSettingCon");
}

std::shared_ptr<ClickIOSVO> NewSingleCenterCon::createWalletClickIOSVO() const {
    // Without a record the address is an empty text and the tap description is still created, so
    // callers need no null check.
    return centreTap("out", singlecentervo ? singlecentervo->wallet["url"].stringValue() : std::string());
}

std::shared_ptr<ClickIOSVO> NewSingleCenterCon::createOrderClickIOSVO() const {
    return centreTap("out", singlecentervo ? singlecentervo->order["url"].stringValue() : std::string());
}

std::shared_ptr<ClickIOSVO> NewSingleCenterCon::createRankClickIOSVO() {
    // The rank page needs nothing from the record, so this tap works the same before one has
    // arrived.
    return centreTap("in", "rank");
}

void NewSingleCenterCon::clickWalletTitleBtn() {
    dispatch(nullptr, createWalletClickIOSVO(), 1);
}

void NewSingleCenterCon::clickOrderTitleBtn() {
    dispatch(nullptr, createOrderClickIOSVO(), 1);
}

void NewSingleCenterCon::goActive() {
    dispatch(nullptr, createRankClickIOSVO(), 1);
}

void NewSingleCenterCon::tapclick(const std::shared_ptr<ModuleVO>& module,
                                  const std::shared_ptr<ClickIOSVO>& click) {
    // A module takes precedence over a click description, and with neither the tap does nothing.
    if (module) {
        dispatch(module, nullptr, 0);
    } else if (click) {
        dispatch(nullptr, click, 1);
    }
}

} // namespace pellak
