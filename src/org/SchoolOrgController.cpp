/*
 * Builds the clubs main page: a search bar in place of the hidden navigation bar, above a table
 * with the banner, the top clubs, the user's own clubs and the latest activities. The page sends
 * the requests, keeps the replies in its lists and reloads the table, whose cells report taps back
 * through callbacks or a delegate. Two tokens renewed by a reload, refresh_ and savedParams_, let
 * the reply handlers see whether a newer request has replaced theirs. Replies can arrive before
 * the views exist, so the handlers test the view they want to update.
 */
#include "org/SchoolOrgController.h"

#include "CoreLib/CommonTools.h"

#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/PageControl.h"
#include "kit/ui/ScreenRegistry.h"
#include "org/ActivityTableView.h"
#include "org/OrgCommon.h"
#include "org/OrgDetailController.h"
#include "org/OrgModels.h"
#include "org/SchoolOrgLists.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr const char* kMainListFailed = "数据请求失败";
// A cell is asked for and created under the same identifier in cellForRowAtIndexPath; if the two
// differed, finished cells would not be found again and new ones would be made instead.
constexpr const char* kTopImageCellId = "topImageViewCellId";
constexpr const char* kOriginizationCellId = "originizationCellId";
constexpr const char* kJoinedOrgCellId = "joinedOrgCellId";
constexpr const char* kLatestNewsCellId = "latestNewsCellId";
// The most banner pictures read from one reply.
constexpr int kMainMostBanners = 20;

} // namespace

// ---- Bar ---------------------------------------------------------------------------------------

std::shared_ptr<NaviBar> NaviBar::naviBar() {
    // The page's table starts at y 64 and is 64 points shorter than the screen, so a new bar
    // height has to be carried over to viewDidLoad.
    return kit::create<NaviBar>(kit::Rect(0, 0, orgScreenWidth(), 64));
}

std::shared_ptr<SchoolSearchNaviBar> SchoolSearchNaviBar::schoolSearchNaviBar() {
    auto bar = kit::create<SchoolSearchNaviBar>(kit::Rect(0, 0, orgScreenWidth(), 64));
    // Any value other than 1 makes textFieldShouldBeginEditing accept typing; 100 therefore gives
    // a bar that can be typed in, unlike the main page's bar, which is set to 1.
    bar->searchType = 100;
    return bar;
}

void NaviBar::didCreate() {
    kit::View::didCreate();
    backButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    backButton->setImage(kit::Image::named("common_navbar_back_nor"));
    // The callback is looked up at the time of the tap, so the owner can set backAction after the
    // bar is created, as viewDidLoad does. While it is unset the tap does nothing.
    backButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<NaviBar>(), [](NaviBar& me, kit::Control&) {
                              if (me.backAction) {
                                  me.backAction();
                              }
                          }));
    addSubview(backButton);
    searchView = kit::create<kit::View>();
    searchView->setBackgroundColor(orgHex("#F2F2F2"));
    searchView->layer.cornerRadius = 4;
    searchView->setClipsToBounds(true);
    addSubview(searchView);
    searchTextField = kit::create<kit::TextField>();
    searchTextField->setPlaceholder(std::string("搜索社团"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->setTextColor(orgHex("#333333"));
    searchTextField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<NaviBar>());
    searchTextField->addTarget(kit::ControlEventEditingChanged,
                               kit::weakly(sharedAs<NaviBar>(), [](NaviBar& me, kit::Control&) {
                                   if (me.textChanged) {
                                       me.textChanged(me.searchTextField->text());
                                   }
                               }));
    searchView->addSubview(searchTextField);
    searchButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    searchButton->setImage(kit::Image::named("ic_search"));
    addSubview(searchButton);
}

void SchoolSearchNaviBar::didCreate() {
    // The base class creates the field and the box, so it has to run before their colours are
    // replaced.
    NaviBar::didCreate();
    // The light grey of the typed text would be lost on the main page's light box: here the box
    // darkens the bar behind it instead.
    searchTextField->setTextColor(orgHex("#D9D9D9"));
    searchView->setBackgroundColor(kit::Color(0, 0, 0, 0.25));
}

void NaviBar::layoutSubviews() {
    kit::View::layoutSubviews();
    // The gradient is made from the current bounds, so it is renewed with each layout pass instead
    // of being set once in didCreate.
    setBackgroundColor(orgGradient(bounds()));
    const double width = bounds().width();
    backButton->setFrame(kit::Rect(0, 20, 44, 44));
    // At a width of 375 the box runs from x 50 to 359 and the search button from 331 to 361, so
    // the button lies over the box's right end. It is added after the box for that reason.
    searchView->setFrame(kit::Rect(50, 27, width - 66, 30));
    searchTextField->setFrame(kit::Rect(8, 0, width - 82, 30));
    searchButton->setFrame(kit::Rect(width - 44, 27, 30, 30));
}

// Lets the field double as a button: with searchType 1 the attempt to edit is refused and
// textFiledAction runs instead, which on the main page opens the quick search. The refusal holds
// even when no action is set.
bool NaviBar::textFieldShouldBeginEditing(kit::TextField&) {
    if (searchType == 1) {
        if (textFiledAction) {
            textFiledAction();
        }
        return false;
    }
    return true;
}

// ---- Banner ------------------------------------------------------------------------------------

void ScrollingTopImages::didCreate() {
    kit::View::didCreate();
    image_ = kit::create<kit::ImageView>();
    image_->contentMode = kit::ContentMode::ScaleAspectFill;
    image_->setClipsToBounds(true);
    image_->setImage(kit::Image::named(kOrgDefaultPicture));
    addSubview(image_);
    dots_ = kit::create<kit::PageControl>();
    dots_->currentPageIndicatorTintColor = kit::Color::whiteColor();
    addSubview(dots_);
}

void ScrollingTopImages::layoutSubviews() {
    kit::View::layoutSubviews();
    image_->setFrame(bounds());
    dots_->setFrame(kit::Rect(0, bounds().height() - 20, bounds().width(), 20));
}

// Restarts the banner with a new list of addresses, beginning at the first. An empty list falls
// back to the default picture without a timer, and a list of one hides the dots.
void ScrollingTopImages::setImageURLs(const std::vector<std::string>& urls) {
    urls_ = urls;
    current_ = 0;
    dots_->setNumberOfPages(static_cast<int>(urls_.size()));
    dots_->setHidden(urls_.size() < 2);
    // The old timer has to go before another is made; otherwise both would call showNext and the
    // pictures would change at an uneven, faster pace.
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    if (urls_.empty()) {
        image_->setImage(kit::Image::named(kOrgDefaultPicture));
        return;
    }
    showNext();
    current_ = 0;
    WebCache::setImageWithURL(image_, urls_.front(), kit::Image::named(kOrgDefaultPicture));
    dots_->setCurrentPage(0);
    if (autoScrolls()) {
        timer_ = kit::Timer::scheduledTimer(
            4.0, true,
            kit::weakly(sharedAs<ScrollingTopImages>(), [](ScrollingTopImages& me) { me.showNext(); }));
    }
}

void ScrollingTopImages::showNext() {
    // Besides having nothing to show, an empty list would make the remainder below a division by
    // zero.
    if (urls_.empty()) {
        return;
    }
    // Wraps round at the end: with three addresses, index 2 becomes (2 + 1) % 3 = 0.
    current_ = (current_ + 1) % urls_.size();
    WebCache::setImageWithURL(image_, urls_[current_], kit::Image::named(kOrgDefaultPicture));
    dots_->setCurrentPage(static_cast<int>(current_));
}

// ---- Top clubs ---------------------------------------------------------------------------------

void OriginizationCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    titleLabel = kit::create<kit::Label>();
    titleLabel->setText(std::string("社团&组织"));
    titleLabel->setTextColor(orgHex("#32CBBA"));
    titleLabel->setFont(kit::Font::systemFont(14));
    contentView()->addSubview(titleLabel);
    moreBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    moreBtn->setTitle(std::string("更多"));
    moreBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    moreBtn->setTitleColor(orgHex("#999999"));
    moreBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<OriginizationCell>(), [](OriginizationCell& me, kit::Control&) {
                           // The list behind "更多" is opened with the first top club's id, so the
                           // button stays without effect until clubs have arrived.
                           if (!me.clubs_.empty() && me.moreTapped) {
                               me.moreTapped(me.clubs_.front()->clubId.value_or(""));
                           }
                       }));
    contentView()->addSubview(moreBtn);
    // The five places are made once and reused by setModel, which fills or hides them. A button
    // and its label share an index in the two vectors, so they have to be appended in pairs.
    for (int i = 0; i < 5; ++i) {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->tag = i;
        button->setClipsToBounds(true);
        button->setBackgroundColor(kit::Color::purpleColor());
        button->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<OriginizationCell>(), [i](OriginizationCell& me, kit::Control&) {
                // The index is checked against the clubs held at the time of the tap, not those
                // held when the button was made, because setModel may since have brought a shorter
                // list.
                if (static_cast<std::size_t>(i) < me.clubs_.size() && me.clubTapped) {
                    me.clubTapped(me.clubs_[static_cast<std::size_t>(i)]->clubId.value_or(""));
                }
            }));
        contentView()->addSubview(button);
        buttons.push_back(button);
        auto label = kit::create<kit::Label>();
        label->setFont(kit::Font::systemFont(10));
        label->setTextAlignment(kit::TextAlignment::Center);
        orgFitLabel(label);
        contentView()->addSubview(label);
        labels.push_back(label);
    }
}

void OriginizationCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    titleLabel->setFrame(kit::Rect(14, 6, 120, 20));
    moreBtn->setFrame(kit::Rect(width - 60, 4, 50, 24));
    // At a width of 375 a place is 75 wide, so the 48-point picture sits 13.5 points in: the first
    // button starts at x 13.5, the second at 88.5. The radius of 24 is half the button's side and
    // makes it a circle.
    const double place = width / 5;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const double x = place * static_cast<double>(i);
        buttons[i]->setFrame(kit::Rect(x + (place - 48) / 2, 30, 48, 48));
        buttons[i]->layer.cornerRadius = 24;
        labels[i]->setFrame(kit::Rect(x + 2, 80, place - 4, 25));
        orgFitName(labels[i], 2);
    }
}

// Shows at most as many clubs as there are buttons; further ones stay in clubs_ but have no place.
// With three clubs, places 0 to 2 are filled and 3 and 4 are hidden, so a reused cell does not
// keep old clubs there.
void OriginizationCell::setModel(const std::vector<std::shared_ptr<SchoolOrgsModel>>& clubs) {
    clubs_ = clubs;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const bool shown = i < clubs.size();
        buttons[i]->setHidden(!shown);
        labels[i]->setHidden(!shown);
        if (shown) {
            WebCache::setImageWithURL(buttons[i], clubs[i]->headPic.value_or(""), kit::ControlStateNormal,
                                      nullptr);
            labels[i]->setText(clubs[i]->name.value_or(""));
        }
    }
    // The names have changed, and it is layoutSubviews that passes the labels to orgFitName again.
    setNeedsLayout();
}

// ---- My clubs ----------------------------------------------------------------------------------

double JoinedOrgCell::heightFor(std::size_t count) {
    // Rounds up to full lines of five: 5 clubs give 126, 6 give (6 + 4) / 5 = 2 lines and 252. No
    // clubs still give one line, which the join tile needs.
    return count <= 5 ? 126.0 : 126.0 * static_cast<double>((count + 4) / 5);
}

void JoinedOrgCollectionCell::didCreate() {
    kit::View::didCreate();
    headBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    headBtn->setClipsToBounds(true);
    headBtn->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<JoinedOrgCollectionCell>(), [](JoinedOrgCollectionCell& me, kit::Control&) {
            // The tile passes on its own model_, which is null for the join tile; the receiver
            // tells the two kinds of tap apart by that. If the host is gone the tap is dropped.
            if (auto host = me.joinedCellDelegate.lock()) {
                host->headImageBtnClicked(me.model_);
            }
        }));
    member = kit::create<kit::Label>();
    member->setFont(kit::Font::systemFont(11));
    member->setTextAlignment(kit::TextAlignment::Center);
    position = kit::create<kit::Label>();
    position->setTextColor(orgHex("#32CBBA"));
    position->setTextAlignment(kit::TextAlignment::Center);
    // The small phones get the smallest type for both lines.
    const std::string device = CommonTools::getDevicePlatform();
    if (device == "iPhone 5" || device == "iPhone 5S" || device == "iPhone 5C") {
        member->setFont(kit::Font::systemFont(8));
        position->setFont(kit::Font::systemFont(8));
    } else {
        position->setFont(kit::Font::systemFont(10));
    }
    orgFitLabel(member);
    orgFitLabel(position);
    redCycel = kit::create<kit::Button>(kit::ButtonType::Custom);
    redCycel->setBackgroundColor(orgHex("#FD5056"));
    redCycel->setTitleColor(kit::Color::whiteColor());
    redCycel->titleLabel()->setFont(kit::Font::systemFont(11));
    redCycel->setClipsToBounds(true);
    // The badge overlaps the picture button and has no action of its own, so it is kept from
    // taking touches.
    redCycel->userInteractionEnabled = false;
    redCycel->setHidden(true);
    for (const std::shared_ptr<kit::View>& part :
         {std::shared_ptr<kit::View>(headBtn), std::shared_ptr<kit::View>(member),
          std::shared_ptr<kit::View>(position), std::shared_ptr<kit::View>(redCycel)}) {
        addSubview(part);
    }
}

// Fills the tile for a club. A null club is stored, so a tap then reports null, but what the tile
// shows is left as it was.
void JoinedOrgCollectionCell::setModel(const std::shared_ptr<SchoolMyOrgsModel>& club) {
    model_ = club;
    if (!club) {
        return;
    }
    // Takes away the grey background and the picture that setJoinTile puts on the same button,
    // before the club's picture is asked for.
    headBtn->setBackgroundColor(kit::Color::clearColor());
    headBtn->setImage(nullptr);
    WebCache::setImageWithURL(headBtn, club->headPic.value_or(""), kit::ControlStateNormal, nullptr);
    member->setText(club->name.value_or(""));
    position->setText(club->position.value_or(""));
    // The count is compared as text: unset or "0" hides the badge, while "3" shows it with that
    // title.
    const bool badge = club->msgCount && *club->msgCount != "0";
    redCycel->setTitle(club->msgCount.value_or(""));
    redCycel->setHidden(!badge);
    setNeedsLayout();
}

// Turns the tile into the invitation to join. Clearing model_ matters as much as the looks, since
// firstBtnAction opens a club when it receives one. The invitation goes into the position line and
// the name line is emptied.
void JoinedOrgCollectionCell::setJoinTile() {
    model_ = nullptr;
    headBtn->setImage(kit::Image::named("jiaruzuzhi@2x.png"));
    headBtn->setBackgroundColor(orgHex("#F2F2F2"));
    position->setText(std::string("加入社团&组织"));
    member->setText(std::string());
    redCycel->setHidden(true);
    setNeedsLayout();
}

void JoinedOrgCollectionCell::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    headBtn->setFrame(kit::Rect((width - 50) / 2, 2, 50, 50));
    headBtn->layer.cornerRadius = 25;
    member->setFrame(kit::Rect(0, 54, width, 27));
    orgFitName(member, 2);
    position->setFrame(kit::Rect(0, 80, width, 16));
    // At a width of 70 the picture covers x 10 to 60 and the badge 49 to 69, so the badge sits
    // across the picture's upper right edge.
    redCycel->setFrame(kit::Rect(width / 2 + 14, 0, 20, 20));
    redCycel->layer.cornerRadius = 10;
}

void JoinedOrgCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    contentView()->setBackgroundColor(kit::Color::whiteColor());
    setBackgroundColor(kit::Color::whiteColor());
    // For level -1 the cell stays an empty shell. The labels and lines below are then never
    // created, which is why setModel and layoutSubviews test setUp_ before they go on.
    if (orgStoredInteger("userLevel") == -1) {
        return;
    }
    setUp_ = true;
    titleLabel_ = kit::create<kit::Label>();
    titleLabel_->setText(std::string("我加入的"));
    titleLabel_->setTextColor(orgHex("#32CBBA"));
    titleLabel_->setFont(kit::Font::systemFont(14));
    contentView()->addSubview(titleLabel_);
    spaceLine_ = kit::create<kit::View>();
    spaceLine_->setBackgroundColor(orgHex("#F2F2F2"));
    contentView()->addSubview(spaceLine_);
    leftHView_ = kit::create<kit::View>();
    leftHView_->setBackgroundColor(orgHex("#32CBBA"));
    contentView()->addSubview(leftHView_);
    // The tile layout has to be registered before setModel loads tiles by this identifier.
    // Registering here puts it in place as soon as a cell that can show tiles exists.
    kit::Layouts::registerLayout(JoinedOrgCollectionCell::kReuseId, [](const std::shared_ptr<kit::Object>&) {
        return kit::Layouts::Objects{kit::create<JoinedOrgCollectionCell>()};
    });
}

// Replaces the tiles instead of updating them: the old ones leave the view and the vector, then
// one is made per club, or a single join tile when there are none. The removal comes before the
// setUp_ test, so it happens in either case.
void JoinedOrgCell::setModel(const std::vector<std::shared_ptr<SchoolMyOrgsModel>>& clubs) {
    clubs_ = clubs;
    for (const auto& item : items_) {
        item->removeFromSuperview();
    }
    items_.clear();
    if (!setUp_) {
        return;
    }
    needJoinOrg = clubs.empty();
    auto self = std::static_pointer_cast<JoinedOrgCollectionCellDelegate>(sharedAs<JoinedOrgCell>());
    const std::size_t count = needJoinOrg ? 1 : clubs.size();
    for (std::size_t i = 0; i < count; ++i) {
        auto item = kit::Layouts::loadFirst<JoinedOrgCollectionCell>(JoinedOrgCollectionCell::kReuseId);
        // A tile that cannot be loaded is left out, so items_ can be shorter than the club list.
        // Layout goes by position in items_, which closes the gap; taps stay right because a tile
        // carries its own club.
        if (!item) {
            continue;
        }
        needJoinOrg ? item->setJoinTile() : item->setModel(clubs[i]);
        item->joinedCellDelegate = self;
        contentView()->addSubview(item);
        items_.push_back(item);
    }
    setNeedsLayout();
}

// Hands the tile's tap on to the page unchanged, with null still standing for the join tile.
void JoinedOrgCell::headImageBtnClicked(const std::shared_ptr<SchoolMyOrgsModel>& club) {
    if (auto host = delegate.lock()) {
        host->firstBtnAction(club);
    }
}

void JoinedOrgCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    if (!setUp_) {
        return;
    }
    const double width = contentView()->bounds().width();
    leftHView_->setFrame(kit::Rect(8, 8, 3, 16));
    titleLabel_->setFrame(kit::Rect(14, 6, 120, 20));
    spaceLine_->setFrame(kit::Rect(0, 27, width, 1));
    // Five tiles a line, 1 point between tiles, 10 between lines, each 0.8 as wide as high.
    const double itemWidth = (width - 4) / 5;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const double x = static_cast<double>(i % 5) * (itemWidth + 1);
        const double y = 28 + static_cast<double>(i / 5) * 126;
        items_[i]->setFrame(kit::Rect(x, y, itemWidth, 96));
    }
}

// ---- Page --------------------------------------------------------------------------------------

void SchoolOrgController::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
    schoolOrgUserType = attached("schoolOrgUserType").integerValue();
    view()->setBackgroundColor(orgHex("#E7E7E7"));
    auto self = sharedAs<SchoolOrgController>();
    naviBar = NaviBar::naviBar();
    // The search field on this page is an entrance to the quick search screen, so the bar gets
    // textFiledAction and needs no textChanged.
    naviBar->searchType = 1;
    naviBar->backAction = kit::weakly(self, [](SchoolOrgController& me) {
        if (me.navigationController()) {
            me.navigationController()->popViewController(true);
        }
    });
    naviBar->textFiledAction = kit::weakly(self, [](const std::shared_ptr<SchoolOrgController>& me) {
        orgPush(me, kit::create<SchoolOrgQuickSearchCon>());
    });
    loadTopImages();
    refreshLists();
    scrollingTopView = kit::create<ScrollingTopImages>(kit::Rect(0, 0, orgScreenWidth(), 150));
    // Covers a banner reply that came before the view existed. With no addresses yet this shows
    // the default picture, and the reply's handler calls setImageURLs again later.
    scrollingTopView->setImageURLs(topImageArray);
    const auto bounds = view()->bounds();
    tableView = kit::create<kit::RefreshTableView>(kit::Rect(0, 64, orgScreenWidth(), orgScreenHeight() - 64),
                                                   kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(orgHex("#E7E7E7"));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // Pulling down asks for the clubs and the activities again; the banner addresses are left as
    // first loaded.
    tableView->refreshingBlock = kit::weakly(self, [](SchoolOrgController& me) { me.refreshLists(); });
    // The latest activities are one page.
    tableView->loadMoreBlock = kit::weakly(self, [](SchoolOrgController& me) {
        me.tableView->noticeNoMoreData();
        me.tableView->endRefreshing();
    });
    view()->addSubview(tableView);
    view()->addSubview(naviBar);
    (void)bounds;
    // Listens for the notice that asks to come back to this page. Its text is shown in an alert,
    // and the return happens when the person confirms, not when the notice arrives.
    kit::NotificationCenter::defaultCenter().addObserver(
        self, kOrgDetailPopToMe, nullptr,
        kit::weakly(self, [](const std::shared_ptr<SchoolOrgController>& me,
                             const kit::Notification& notice) {
            std::string text = notice.userInfo["text"].stringValue();
            auto alert =
                kit::AlertController::alertController(text, std::nullopt, kit::AlertControllerStyle::Alert);
            alert->addAction(kit::AlertAction::actionWithTitle(
                std::string("确定"), kit::AlertActionStyle::Default,
                kit::weakly(me, [](SchoolOrgController& page, kit::AlertAction&) { page.popToMe(); })));
            // This page may lie beneath other screens when the notice comes, so the alert is
            // presented by the screen on top of the stack. Without a navigation controller or a
            // top screen the page presents it itself.
            auto top = me->navigationController() ? me->navigationController()->topViewController() : me;
            (top ? top : me)->presentViewController(alert, true);
        }));
}

void SchoolOrgController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    hidesBottomBarWhenPushed = true;
    if (isViewLoaded() && tableView) {
        // On the first appearance too, so the lists are asked for twice on arrival: the first
        // ask is replaced by this one and says nothing of its failure.
        refreshLists();
    }
    // A screen opened from here may have shown the navigation bar, so it is hidden again at each
    // appearance; otherwise it would stand together with the page's own bar.
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(true, false);
    }
}

// Drops the screens above this one, then loads the lists again because what was done there may
// have changed the user's clubs.
void SchoolOrgController::popToMe() {
    if (auto navigation = navigationController()) {
        navigation->popToViewController(sharedAs<kit::ViewController>(), true);
    }
    refreshLists();
}

// The new token has to be in place before the two loads start, since both copy refresh_ for their
// handlers. Sharing one object lets the pair report a failure once, and its identity sets it apart
// from earlier refreshes.
void SchoolOrgController::refreshLists() {
    refresh_ = std::make_shared<ListsRefresh>();
    loadOrgsAndMyOrgs();
    loadNewsData();
}

void SchoolOrgController::sayListsFailed(const std::shared_ptr<ListsRefresh>& refresh) {
    // Both lists of a refresh fail together when the servers do: the person hears it once, and
    // not at all for a refresh a newer one has replaced (that one speaks for itself).
    if (!refresh || refresh != refresh_ || refresh->failureTold) {
        return;
    }
    refresh->failureTold = true;
    HUD::showToast(sharedAs<SchoolOrgController>(), std::string(kMainListFailed));
}

// Asks for the banner addresses and, without a connection, returns quietly with the default
// picture still showing. The wait indicator put up here is taken down by the handlers of the two
// list requests.
void SchoolOrgController::loadTopImages() {
    if (!isConnectNet(false)) {
        return;
    }
    MyMBProgressHUD::show(std::string(kOrgWait));
    auto me = sharedAs<SchoolOrgController>();
    orgGet(
        OrgRoutes::kBanners, kit::Dictionary(),
        [me](const kit::Value& reply) {
            if (orgErrorOf(reply) != 0) {
                HUD::showToast(me, std::string("获取图片失败"));
                return;
            }
            // banner1 ... bannerN, N the count of keys; a missing or empty key is skipped.
            const kit::Value data = reply["data"];
            // The count only bounds the loop, it does not select keys: 25 keys stop it at
            // banner20, and three keys with an empty banner2 give two addresses. Anything but a
            // dictionary gives 0. The explicit template argument lets the count and the int limit
            // be compared as one type.
            const int count = data.isDictionary()
                                  ? static_cast<int>(std::min<std::size_t>(data.count(), kMainMostBanners))
                                  : 0;
            for (int i = 1; i <= count; ++i) {
                const kit::Value address = data["banner" + std::to_string(i)];
                if (address.isText() && !address.text()->empty()) {
                    me->topImageArray.push_back(*address.text());
                }
            }
            if (me->scrollingTopView) {
                me->scrollingTopView->setImageURLs(me->topImageArray);
            }
        },
        [me](const kit::Error&) { HUD::showToast(me, std::string("获取图片失败")); });
}

// Loads the top clubs and the user's own clubs, which come in one reply. The token is copied into
// the handlers, so a late failure is judged by the refresh it belongs to and not by the current
// one.
void SchoolOrgController::loadOrgsAndMyOrgs() {
    kit::Dictionary params;
    orgSetStored(params, "schoolId", "userSchoolId");
    orgSetStored(params, "userId", "userIdNumber");
    orgSetStored(params, "level", "userLevel");
    savedParams_ = std::make_shared<int>(0);
    auto me = sharedAs<SchoolOrgController>();
    auto refresh = refresh_;
    orgGet(
        OrgRoutes::kClubIndex, params,
        [me, refresh](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            if (orgErrorOf(reply) != 0) {
                me->sayListsFailed(refresh);
                return;
            }
            // Both lists are replaced before the single reload, so the two sections are drawn from
            // the same reply, and the height of the user's clubs is worked out from the list the
            // cell will show.
            me->orgModel = SchoolOrgsModel::listFromArray(reply["data"]["top"]);
            me->joinedOrgModel = SchoolMyOrgsModel::listFromArray(reply["data"]["self"]);
            if (me->tableView) {
                me->tableView->reloadData();
            }
        },
        [me, refresh](const kit::Error&) {
            MyMBProgressHUD::hidden();
            me->sayListsFailed(refresh);
        });
}

// Loads the first page of activities. The handle is an object whose identity marks this request: a
// later call stores another one in savedParams_, and the earlier reply can then be recognised as
// outdated.
void SchoolOrgController::loadNewsData() {
    kit::Dictionary params;
    orgSetStored(params, "schoolId", "userSchoolId");
    orgSetStored(params, "userId", "userIdNumber");
    params.set("page", kit::Value(1));
    orgSetStored(params, "level", "userLevel");
    auto handle = std::make_shared<int>(0);
    savedParams_ = handle;
    auto me = sharedAs<SchoolOrgController>();
    auto refresh = refresh_;
    // Shared by the accepted, refused and failed outcomes, so that none of them leaves the
    // pull-down indicator turning.
    auto end = [me] {
        MyMBProgressHUD::hidden();
        if (me->tableView) {
            me->tableView->endRefreshing();
        }
    };
    orgGet(
        OrgRoutes::kDynamicList, params,
        [me, handle, refresh, end](const kit::Value& reply) {
            // When the page asks twice on arrival, the first reply finds the second request's
            // handle here and is dropped. It leaves the table's refresh state alone, since the
            // newer request will end that itself.
            if (me->savedParams_ != handle) {
                MyMBProgressHUD::hidden();
                return;
            }
            if (orgErrorOf(reply) != 0) {
                me->sayListsFailed(refresh);
                end();
                return;
            }
            me->latestNewsModel = SchoolOrgLatestNewsModel::listFromArray(reply["data"]);
            if (me->tableView) {
                me->tableView->reloadData();
            }
            end();
        },
        [me, refresh, end](const kit::Error&) {
            me->sayListsFailed(refresh);
            end();
        });
}

void SchoolOrgController::openClub(const std::string& clubId) {
    auto detail = kit::create<OrgDetailController>();
    // Set before the push, so that the detail screen has its club by the time it is shown.
    detail->clubId = clubId;
    orgPush(sharedAs<SchoolOrgController>(), detail);
}

// Picks the activities list by the stored level: 0 opens SchoolOrgLatestMoreNoramlCon, which gets
// its title here, and every other value, -1 included, opens SchoolOrgLatestMoreController.
void SchoolOrgController::NewActivityMore() {
    auto self = sharedAs<SchoolOrgController>();
    if (orgStoredInteger("userLevel") == 0) {
        auto list = kit::create<SchoolOrgLatestMoreNoramlCon>();
        list->setTitle(std::string("社团&组织活动"));
        orgPush(self, list);
    } else {
        orgPush(self, kit::create<SchoolOrgLatestMoreController>());
    }
}

// Answers a tap on one of the user's tiles. A club opens its detail; null, sent by the join tile,
// goes on to the choice below.
void SchoolOrgController::firstBtnAction(const std::shared_ptr<SchoolMyOrgsModel>& club) {
    auto self = sharedAs<SchoolOrgController>();
    if (club && !joinedOrgModel.empty()) {
        openClub(club->clubId.value_or(""));
        return;
    }
    // A stored userVisible other than 0 opens the list of clubs to join. With 0 the person is told
    // that recruiting has not begun and stays on the page.
    if (orgStoredInteger("userVisible") != 0) {
        orgPush(self, kit::create<SchoolOrgAndCmtMoreController>());
        return;
    }
    auto alert = kit::AlertController::alertController(std::string("对不起,招新还未开始哦!"), std::nullopt,
                                                       kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("确定"), kit::AlertActionStyle::Cancel));
    presentViewController(alert, true);
}

// Sections 0 to 2 are one row each, whose cell draws its whole content; section 3 has a row per
// activity.
std::size_t SchoolOrgController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section == 3 ? latestNewsModel.size() : 1;
}

std::shared_ptr<kit::TableViewCell> SchoolOrgController::cellForRowAtIndexPath(kit::TableView& table,
                                                                               const kit::IndexPath& path) {
    switch (path.section) {
    case 0: {
        auto cell = table.dequeueReusableCellWithIdentifier(kTopImageCellId);
        if (!cell) {
            cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, kTopImageCellId);
            cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
        }
        // The banner belongs to the page and is placed into the cell, not created with it. Its
        // timer, addresses and current picture thus outlast the cell, and setImageURLs reaches it
        // whether or not the row is on screen.
        scrollingTopView->setFrame(kit::Rect(0, 0, orgScreenWidth(), 150));
        cell->contentView()->addSubview(scrollingTopView);
        return cell;
    }
    case 1: {
        auto cell = std::dynamic_pointer_cast<OriginizationCell>(
            table.dequeueReusableCellWithIdentifier(kOriginizationCellId));
        if (!cell) {
            cell = kit::create<OriginizationCell>(kit::TableViewCellStyle::Default, kOriginizationCellId);
        }
        cell->setModel(orgModel);
        // Set on every pass, for reused cells as well as new ones, so the callbacks belong to this
        // page whatever the cell did before.
        cell->clubTapped =
            kit::weakly(sharedAs<SchoolOrgController>(),
                        [](SchoolOrgController& me, const std::string& clubId) { me.openClub(clubId); });
        cell->moreTapped =
            kit::weakly(sharedAs<SchoolOrgController>(),
                        [](const std::shared_ptr<SchoolOrgController>& me, const std::string& clubId) {
                            auto list = kit::create<SchoolOrgAndCmtMoreController>();
                            list->clubId = clubId;
                            orgPush(me, list);
                        });
        return cell;
    }
    case 2: {
        auto cell = std::dynamic_pointer_cast<JoinedOrgCell>(
            table.dequeueReusableCellWithIdentifier(kJoinedOrgCellId));
        if (!cell) {
            cell = kit::create<JoinedOrgCell>(kit::TableViewCellStyle::Default, kJoinedOrgCellId);
        }
        // Goes with the height of 0 in heightForRowAtIndexPath for the same level: the section
        // keeps its row, so the section numbers stay the same for everyone, but nothing of it is
        // seen.
        if (orgStoredInteger("userLevel") == -1) {
            cell->setHidden(true);
            return cell;
        }
        cell->setHidden(false);
        cell->setModel(joinedOrgModel);
        cell->delegate = std::static_pointer_cast<JoinedOrgCellDelegate>(sharedAs<SchoolOrgController>());
        return cell;
    }
    default: {
        auto cell = std::dynamic_pointer_cast<LatestNewsCell>(
            table.dequeueReusableCellWithIdentifier(kLatestNewsCellId));
        if (!cell) {
            cell = kit::create<LatestNewsCell>(kit::TableViewCellStyle::Default, kLatestNewsCellId);
        }
        // Guards the index in case the list has become shorter than the row count the table last
        // asked for; the cell is then returned without a new model.
        if (path.row < latestNewsModel.size()) {
            cell->topSpace = 5;
            cell->setLatestNewsModel(latestNewsModel[path.row]);
        }
        return cell;
    }
    }
}

std::optional<double> SchoolOrgController::heightForRowAtIndexPath(kit::TableView&,
                                                                   const kit::IndexPath& path) {
    // These heights follow the cells' own layouts: 150 is the banner's frame, and 106 leaves room
    // for the club labels, which end at 80 + 25 = 105. A change there has to be made here too.
    switch (path.section) {
    case 0:
        return 150.0;
    case 1:
        return 106.0;
    case 2:
        return orgStoredInteger("userLevel") == -1 ? 0.0 : JoinedOrgCell::heightFor(joinedOrgModel.size());
    default:
        return 174.0;
    }
}

// Has to agree with viewForHeaderInSection, which builds a header 38 points high for section 3 and
// returns null for the others.
std::optional<double> SchoolOrgController::heightForHeaderInSection(kit::TableView&, std::size_t section) {
    return section == 3 ? 38.0 : 0.0;
}

std::shared_ptr<kit::View> SchoolOrgController::viewForHeaderInSection(kit::TableView&, std::size_t section) {
    if (section != 3) {
        return nullptr;
    }
    const double width = orgScreenWidth();
    auto header = kit::create<kit::View>(kit::Rect(0, 0, width, 38));
    header->setBackgroundColor(kit::Color::whiteColor());
    auto bar = kit::create<kit::View>(kit::Rect(14, 10, 4, 16));
    bar->setBackgroundColor(orgHex("#32CBBA"));
    header->addSubview(bar);
    auto title = kit::create<kit::Label>(kit::Rect(24, 10, 80, 18));
    title->setText(std::string("最新动态"));
    title->setFont(kit::Font::systemFont(14));
    title->setTextColor(orgHex("#32CBBA"));
    header->addSubview(title);
    auto more = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 62, 7, 50, 24));
    more->setTitle(std::string("更多 "));
    more->titleLabel()->setFont(kit::Font::systemFont(14));
    more->setTitleColor(orgHex("#999999"));
    // The header is built afresh whenever the table asks for it, so the button is connected to the
    // page here each time.
    more->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<SchoolOrgController>(),
                                [](SchoolOrgController& me, kit::Control&) { me.NewActivityMore(); }));
    header->addSubview(more);
    return header;
}

// Only activity rows react as rows. Taps on clubs arrive through the cells' buttons, and the
// bounds test keeps a row that outlived its list from reading past the end.
void SchoolOrgController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.section == 3 && path.row < latestNewsModel.size()) {
        orgOpenActivityPage(sharedAs<SchoolOrgController>(),
                            latestNewsModel[path.row]->activityId.value_or(""));
    }
}

} // namespace pellak
