/*
 * Fills one table with a school discovery page, taking the data from a single page record,
 * findMain, plus configured modules. Loading shows a cached record first if there is one, then
 * asks the server, and both answers pass through show(), which stores the record, rebuilds the
 * banner carousel and the tag layout, and reloads the table. The row callbacks read that shared
 * state again on every call, so the row count, heights, cells and selection must agree on the same
 * row numbers. Touches end in small navigation methods that push a native screen or call a hook
 * for a typed page.
 */
#include "board/FindMainController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+OAURLEncodingAdditions.h"
#include "Entity/FindMainEntity.h"
#include "Entity/ModuleVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "app/CanBeConfigureTool.h"
#include "board/AutomaticText.h"
#include "board/BoardCarousel.h"
#include "board/BoardCommon.h"
#include "board/FindLostDetailCon.h"
#include "board/FindLostLists.h"
#include "board/MarketDetailCon.h"
#include "board/MarketLists.h"
#include "board/findMainFourNavView.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/BannerView.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/ScrollView.h"
#include "net/PortAPI+Discover.h"
#include "store/ConfigureServiceTool.h"
#include "util/UITapGestureRecognizerLY.h"
#include "widgets/DownImageView.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

// Wraps the text in a kit::Value because the colour parser takes one, which lets the rest of the
// code pass plain hex literals.
kit::Color findHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Builds a new cell on each call and never asks the table for a reusable one, so the row builders
// can add subviews without first clearing old ones. Selection highlighting is off, yet a touch on
// a row still reaches didSelectRowAtIndexPath.
std::shared_ptr<kit::TableViewCell> findCell(const std::string& identifier) {
    auto cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, identifier);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    cell->setBackgroundColor(kit::Color::whiteColor());
    return cell;
}

std::shared_ptr<kit::Label> findLabel(const kit::Rect& frame, double size, const char* colour) {
    auto label = kit::create<kit::Label>(frame);
    label->setFont(kit::Font::systemFont(size));
    label->setTextColor(findHex(colour));
    return label;
}

// A section title with its "更多" button.
void findHeader(const std::shared_ptr<kit::View>& content, const std::string& title, double width,
                std::function<void()> more) {
    // Title and button stand at fixed heights, 8 and 4, measured from the top of the content view.
    // A row that puts something above its header has to move both down afterwards, as
    // activitiesCell does.
    auto label = findLabel(kit::Rect(15, 8, 150, 20), 15, "#333333");
    label->setText(title);
    content->addSubview(label);
    // Placed from the right edge: with a width of 375 the button starts at 310 and ends at 365,
    // leaving a margin of 10.
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 65, 4, 55, 28));
    button->setTitle(std::string("更多"));
    button->setTitleColor(findHex("#999999"));
    button->titleLabel()->setFont(kit::Font::systemFont(13));
    // The callback arrives by value and is moved into the button's handler, so it lives as long as
    // the handler does and not just for this call.
    button->addTarget(kit::ControlEventTouchUpInside, [more = std::move(more)](kit::Control&) { more(); });
    content->addSubview(button);
}

} // namespace

void FindMainController::viewDidLoad() {
    BSViewController::viewDidLoad();
    clearNav();
    setTitle(std::string(kTitle));
    // The title is a button that takes the page back to its top.
    auto titleButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    titleButton->setTitle(std::string(kTitle));
    titleButton->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    titleButton->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<FindMainController>(),
                                       [](FindMainController& me, kit::Control&) { me.scroToTOP(); }));
    navigationItem()->setTitleView(titleButton);
    // The table takes the view's present size and then follows it through the autoresizing mask.
    // The banner, modules and other rows instead read the width when they are built, so they
    // change only with a reload.
    const auto bounds = view()->bounds();
    tableVIew = kit::create<kit::TableView>(bounds, kit::TableViewStyle::Plain);
    tableVIew->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleHeight;
    tableVIew->setBackgroundColor(findHex("#f0eff5"));
    tableVIew->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    auto self = sharedAs<FindMainController>();
    tableVIew->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    tableVIew->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    view()->addSubview(tableVIew);
    // Comes last because a cached page is shown from inside this call, and its reload needs the
    // table to exist with its data source and delegate set.
    initDatas();
}

// Runs on each appearance, so a bar hidden by another screen comes back without animation and the
// title button picks up the bar's current text colour. White stands in when the bar sets no
// foreground colour.
void FindMainController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
        // The title button reads as the bar's own title.
        if (auto button = std::dynamic_pointer_cast<kit::Button>(navigationItem()->titleView())) {
            const auto& title = navigation->navigationBar()->titleTextAttributes();
            button->setTitleColor(title.foregroundColor.value_or(kit::Color::whiteColor()));
        }
    }
}

// Row 0 exists even without a record, since the row count is then 1. The call therefore needs just
// the table, and does nothing before viewDidLoad has made it.
void FindMainController::scroToTOP() {
    if (tableVIew && numberOfRowsInSection(*tableVIew, 0) > 0) {
        tableVIew->scrollToRowAtIndexPath(kit::IndexPath::forRow(0, 0), kit::TableViewScrollPosition::Middle,
                                          true);
    }
}

// The one place where a page record is taken over. findMain has to be set first, because the
// banner and tag builders read it, and the reload comes last so that the new cells find both
// results ready. The table check leaves the state updated even when there is no table to reload.
void FindMainController::show(const std::shared_ptr<FindMainEntity>& page) {
    findMain = page;
    initAdverScorllView();
    layoutTags();
    if (tableVIew) {
        tableVIew->reloadData();
    }
}

// Runs at first load and again after a touch on the retry row, so it must bear repetition. The
// cached record, if any, is shown before the request goes out, and the server's record later
// replaces it. An answer without a record changes nothing on the page.
void FindMainController::initDatas() {
    if (auto cached = FindMainEntity::createWithDefultCache()) {
        show(cached);
    }
    PortAPI::getMainPage(
        *this,
        kit::weakly(sharedAs<FindMainController>(),
                    [](FindMainController& me, const std::shared_ptr<FindMainEntity>& page) {
                        if (!page) {
                            return;
                        }
                        // Clears the retry state left by an earlier failure before the new record
                        // goes on display.
                        me.baseMoreLoad = false;
                        me.show(page);
                    }),
        kit::weakly(sharedAs<FindMainController>(), [](FindMainController& me, const PortAPI::Failure&) {
            // The page on display, if any, stays; without one the row offers a retry.

            me.baseMoreLoad = true;
            me.tableVIew->reloadData();
        }));
    // Emptied before filling, since a retry would otherwise append the same modules again: four
    // modules would become eight entries, each half as wide. Values that hold no ModuleVO are left
    // out, so the entries share the width among usable modules alone.
    navArray.clear();
    for (const auto& module : GetConfigureInfoTool::getConfigureByType(4).array().value_or(kit::Array())) {
        if (auto vo = module.objectAs<ModuleVO>()) {
            navArray.push_back(vo);
        }
    }
    // Kept for the taps: tapclick hands this dictionary to the router together with the touched
    // module.
    moduleDic = GetClickEventsDicTool::getClickEvents();
    // Null when the configuration holds no such module. The activities row then drops its top
    // picture, and both its height and its layout depend on that same test.
    mobilevo = GetConfigureInfoTool::getConfigureByType(3).objectAs<ModuleVO>();
}

// Common path for the native screens. The bottom bar flag is set before the push because the
// navigation controller reads it while pushing. Outside a navigation controller the new screen is
// simply dropped.
void FindMainController::push(const std::shared_ptr<kit::ViewController>& screen) {
    if (auto navigation = navigationController()) {
        screen->hidesBottomBarWhenPushed = true;
        navigation->pushViewController(screen, true);
    }
}

void FindMainController::showMarket() {
    push(kit::create<MarketMainCon>());
}

// The id is stored twice: on this controller, where it records the last item opened, and on the
// new screen, which must have it before the push because its loading starts from it.
void FindMainController::showDetailMarkt(const std::string& id) {
    idNumber = id;
    auto detail = kit::create<MarketDetailCon>();
    detail->idNumber = id;
    push(detail);
}

void FindMainController::showLostAndFind() {
    push(kit::create<FindLostMainCon>());
}

void FindMainController::showDetailFindLost(const std::string& id) {
    idNumber = id;
    auto detail = kit::create<FindLostDetailCon>();
    detail->idNumber = id;
    push(detail);
}

// The page is opened by a hook installed elsewhere. When the hook is not set, the touch has no
// effect. The overall list passes 4 with an empty id, while showDetailActivity passes 5 with the
// id of one activity.
void FindMainController::showActivity() {
    if (auto& open = baseHooks().openTypedPage) {
        open(sharedAs<kit::ViewController>(), 4, std::string());
    }
}

void FindMainController::showDetailActivity(const std::string& id) {
    idNumber = id;
    if (auto& open = baseHooks().openTypedPage) {
        open(sharedAs<kit::ViewController>(), 5, id);
    }
}

// The carousel reports a signed index that is cast to an unsigned one, so a negative value turns
// into a huge number and is refused by the same range test as one past the end. Types other than
// the two handled here, a missing type included, open nothing.
void FindMainController::bannerTapped(std::size_t index) {
    if (!findMain || index >= findMain->discoverTopDTOList.size()) {
        return;
    }
    const auto& banner = findMain->discoverTopDTOList[index];
    const std::string id = banner->idNumber.value_or("");
    const std::string type = banner->type.value_or("");
    if (type == "ACTIVITY") {
        showDetailActivity(id);
    } else if (type == "SCHOOL_MARKET") {
        showDetailMarkt(id);
    }
}

// Modules travel on the recognizer itself, so one handler serves the module entries and the mobile
// banner. Another kind of recognizer is ignored. modvo wins when both fields are set, and the
// number passed on, 0 or 1, tells the router which of the two arguments is filled.
void FindMainController::tapclick(kit::GestureRecognizer& recognizer) {
    auto* tap = dynamic_cast<UITapGestureRecognizerLY*>(&recognizer);
    if (!tap) {
        return;
    }
    auto self = sharedAs<FindMainController>();
    if (tap->modvo) {
        CanBeConfigureTool::addTapToView(nullptr, moduleDic, tap->modvo, nullptr, 0, self);
    } else if (tap->clickvo) {
        CanBeConfigureTool::addTapToView(nullptr, moduleDic, nullptr, tap->clickvo, 1, self);
    }
}

// Computes the tag buttons once per record, for the view's width at that moment. tagsCell then
// only attaches them, so a plain reload reuses the same button views. Without a record the
// dictionary is emptied, which leaves tagsCell with nothing to add.
void FindMainController::layoutTags() {
    textDic = findMain ? AutomaticText::sharedInstance()->biaoQianToCell(
                             findMain->interestClassDTOList, kTagHeight,
                             kit::Font::fontWithName("Helvetica-Bold", 13), kTagTop, 0, kTagGap, kTagRows,
                             view()->bounds().width())
                       : kit::Dictionary();
}

// ---- Rows --------------------------------------------------------------------------------------

std::size_t FindMainController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    // Six fixed rows come before the notices, and they are counted even when their section is
    // empty, because an empty section shrinks to height 0 instead of vanishing. Three notices give
    // 9 rows, with row 6 showing notice 0 and row 8 notice 2. Without a record a single row stands
    // in for the page.
    return findMain ? findMain->lostFundDTOList.size() + 6 : 1;
}

// The heights are fixed sums that match the frames set in the cell builders, so a change to either
// side needs the same change in the other. Empty sections return 0 and thereby keep the row
// numbers of those after them.
std::optional<double> FindMainController::heightForRowAtIndexPath(kit::TableView&,
                                                                  const kit::IndexPath& path) {
    if (!findMain) {
        return 44.0;
    }
    switch (path.row) {
    case 0:
        return findMain->discoverTopDTOList.empty() ? 0.0 : 213.0;
    case 1:
        return findMainFourNavView::kHeight;
    case 2: {
        const std::size_t count = findMain->activityDTOList.size();
        if (count == 0) {
            return 0.0;
        }
        // Two activities need 36 for the header and 2 × 100 for the entries, plus 3 spare, which
        // is 239. The mobile banner adds 68 and makes it 307. A single activity takes off 100,
        // giving 139 or 207. More than two still give the full height, as the cell draws no more
        // than two.
        return (mobilevo ? 307.0 : 239.0) - (count == 1 ? 100.0 : 0.0);
    }
    case 3:
        return 0.0;
    case 4:
        // The header takes 36 and the picks 170, so 3 remain below them.
        return findMain->schoolMarketDTOList.empty() ? 0.0 : 209.0;
    case 5:
        return findMain->lostFundDTOList.empty() ? 0.0 : 35.0;
    default:
        // A notice is 21 high with 10 above and 10 below.
        return 41.0;
    }
}

// The row numbers must match those in heightForRowAtIndexPath. The builders for rows 2, 4, 5 and
// the notices read findMain without testing it, so the early return for a missing record protects
// them.
std::shared_ptr<kit::TableViewCell> FindMainController::cellForRowAtIndexPath(kit::TableView&,
                                                                              const kit::IndexPath& path) {
    if (!findMain) {
        return createMoreCell(tableVIew, findHex("#f0eff5"));
    }
    switch (path.row) {
    case 0:
        return bannerCell();
    case 1:
        return modulesCell();
    case 2:
        return activitiesCell();
    case 3:
        return tagsCell();
    case 4:
        return marketCell();
    case 5:
        return lostHeaderCell();
    default:
        return noticeCell(path.row - 6);
    }
}

// Without a record, a touch matters only after a failed load. The flag is cleared at once, so
// further touches during the wait of one second cannot start a second load. With a record, just
// the notice rows react here, since the other sections carry their own buttons and recognizers,
// and a notice without an id opens nothing.
void FindMainController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (!findMain) {
        if (baseMoreLoad) {
            baseMoreLoad = false;
            tableVIew->reloadData();
            kit::dispatch::after(1.0, kit::weakly(sharedAs<FindMainController>(),
                                                  [](FindMainController& me) { me.initDatas(); }));
        }
        return;
    }
    if (path.row >= 6 && path.row - 6 < findMain->lostFundDTOList.size()) {
        if (const auto& id = findMain->lostFundDTOList[path.row - 6]->idNumber) {
            showDetailFindLost(*id);
        }
    }
}

std::shared_ptr<kit::TableViewCell> FindMainController::bannerCell() {
    auto cell = findCell("FindMainCell0");
    cell->setClipsToBounds(true);
    // The carousel belongs to the controller and not to the cell. A reload therefore moves the
    // same view into the new cell, and it is rebuilt only when show() brings another record.
    if (adverScorllView) {
        cell->contentView()->addSubview(adverScorllView);
    }
    return cell;
}

// The old carousel has to leave its cell before the pointer is dropped, because the cell would
// otherwise keep showing it. With no banners the pointer stays null, which matches the height of 0
// for row 0.
void FindMainController::initAdverScorllView() {
    if (adverScorllView) {
        adverScorllView->removeFromSuperview();
        adverScorllView.reset();
    }
    if (!findMain || findMain->discoverTopDTOList.empty()) {
        return;
    }
    const double width = view()->bounds().width();
    // Addresses and guides are filled in the same loop, so one index fits both lists as well as
    // discoverTopDTOList in bannerTapped. A missing picture address is kept as an empty optional,
    // since skipping it would shift the later indexes.
    std::vector<std::optional<std::string>> addresses;
    std::vector<std::string> guides;
    for (const auto& banner : findMain->discoverTopDTOList) {
        addresses.emplace_back(banner->imgPath);
        guides.push_back(banner->guide);
    }
    adverScorllView = board::carousel(
        width, std::move(addresses),
        kit::weakly(
            sharedAs<FindMainController>(),
            [](FindMainController& me, long index) { me.bannerTapped(static_cast<std::size_t>(index)); }),
        [width, guides](kit::View& page, long index) {
            const auto& guide = guides[static_cast<std::size_t>(index)];
            auto caption = kit::create<kit::Label>(kit::Rect(0, board::kCarouselHeight - 30, width, 30));
            caption->setBackgroundColor(kit::Color(0, 0, 0, 0.7));
            caption->setTextAlignment(kit::TextAlignment::Center);
            caption->setTextColor(kit::Color::whiteColor());
            caption->setFont(kit::Font::systemFont(14));
            caption->setText(guide);
            caption->setHidden(guide.empty());
            page.addSubview(caption);
        });
    // The page dots sit above the caption.
    adverScorllView->pageControlLift = 30;
}

std::shared_ptr<kit::TableViewCell> FindMainController::modulesCell() {
    auto cell = findCell("FindMainCell1");
    cell->setClipsToBounds(true);
    if (navArray.empty()) {
        return cell;
    }
    // The entries share the full width equally, and the test above keeps an empty list from
    // dividing by zero. Four modules on a width of 375 get 93.75 each, and the third starts at
    // 187.5.
    const double width = view()->bounds().width() / static_cast<double>(navArray.size());
    for (std::size_t i = 0; i < navArray.size(); ++i) {
        auto entry = kit::create<findMainFourNavView>(
            kit::Rect(static_cast<double>(i) * width, 0, width, findMainFourNavView::kHeight));
        entry->returnFindMainFourNavView(navArray[i]);
        auto tap = kit::create<UITapGestureRecognizerLY>(kit::weakly(
            sharedAs<FindMainController>(),
            [](FindMainController& me, kit::GestureRecognizer& recognizer) { me.tapclick(recognizer); }));
        tap->modvo = navArray[i];
        entry->addGestureRecognizer(tap);
        cell->contentView()->addSubview(entry);
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> FindMainController::activitiesCell() {
    auto cell = findCell("FindMainCell2");
    cell->setClipsToBounds(true);
    const auto& activities = findMain->activityDTOList;
    if (activities.empty()) {
        return cell;
    }
    const double width = view()->bounds().width();
    // Offset for everything below the mobile banner. It stays 0 without one, and otherwise becomes
    // 68: the picture's 58 and a gap of 10.
    double top = 0;
    if (mobilevo) {
        auto banner = kit::create<kit::ImageView>(kit::Rect(0, 0, width, 58));
        WebCache::setImageWithURL(banner, mobilevo->ic.value_or(""), nullptr);
        // Turned on so that the picture takes part in touch handling and its recognizer can fire.
        banner->userInteractionEnabled = true;
        auto tap = kit::create<UITapGestureRecognizerLY>(kit::weakly(
            sharedAs<FindMainController>(),
            [](FindMainController& me, kit::GestureRecognizer& recognizer) { me.tapclick(recognizer); }));
        tap->modvo = mobilevo;
        tap->clickInfoDic = moduleDic;
        banner->addGestureRecognizer(tap);
        cell->contentView()->addSubview(banner);
        top = 68;
    }
    findHeader(
        cell->contentView(), "校园活动", width,
        kit::weakly(sharedAs<FindMainController>(), [](FindMainController& me) { me.showActivity(); }));
    // Moves the finished header below the banner, its title from 8 to 76 and its button from 4 to
    // 72, while the banner is passed over for being an ImageView. This must run before the entries
    // are added: they already include the offset, and their labels would be shifted twice.
    if (top > 0) {
        for (const auto& sub : cell->contentView()->subviews()) {
            if (!std::dynamic_pointer_cast<kit::ImageView>(sub)) {
                auto frame = sub->frame();
                frame.origin.y += top;
                sub->setFrame(frame);
            }
        }
    }
    for (std::size_t k = 0; k < std::min<std::size_t>(2, activities.size()); ++k) {
        const auto& activity = activities[k];
        // With the mobile banner the second entry starts at 68 + 36 + 100 = 204, so its picture
        // reaches from 212 to 296.
        const double y = top + 36 + static_cast<double>(k) * 100;
        auto picture = kit::create<kit::ImageView>(kit::Rect(15, y + 8, 110, 84));
        picture->setClipsToBounds(true);
        picture->contentMode = kit::ContentMode::ScaleAspectFill;
        WebCache::setImageWithURL(
            picture, OAURLEncodingAdditions::encodeUTF8(activity->listImage.value_or("")), nullptr);
        auto name = findLabel(kit::Rect(135, y + 10, width - 150, 20), 15, "#333333");
        name->setText(activity->name.value_or(""));
        name->truncationIntended = true;
        auto guide = findLabel(kit::Rect(135, y + 36, width - 150, 18), 12, "#999999");
        guide->setText(activity->guide.value_or(""));
        guide->truncationIntended = true;
        auto when = findLabel(kit::Rect(135, y + 62, width - 150, 18), 12, "#999999");
        when->setText(activity->startTime.value_or(""));
        // A clear view over the whole entry takes the touch, so the gaps between picture and texts
        // react too. It is last in the list below, which puts it on top of the others.
        auto tap = kit::create<kit::View>(kit::Rect(0, y, width, 100));
        const std::string id = activity->idNumber.value_or("");
        tap->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
            sharedAs<FindMainController>(),
            [id](FindMainController& me, kit::GestureRecognizer&) { me.showDetailActivity(id); })));
        for (const auto& item :
             std::initializer_list<std::shared_ptr<kit::View>>{picture, name, guide, when, tap}) {
            cell->contentView()->addSubview(item);
        }
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> FindMainController::tagsCell() {
    // The row is 0 high: its tags lie below it, as the record lays them out.
    auto cell = findCell("FindMainCell3");
    // Reads what layoutTags stored. A missing list or a value that is not a view is skipped. The
    // cell is not told to clip, as a row of height 0 would cut off its tags.
    if (auto buttons = textDic[AutomaticText::kButtonListKey].array()) {
        for (const auto& button : *buttons) {
            if (auto view = button.objectAs<kit::View>()) {
                cell->contentView()->addSubview(view);
            }
        }
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> FindMainController::marketCell() {
    auto cell = findCell("FindMainCell4");
    cell->setClipsToBounds(true);
    const auto& picks = findMain->schoolMarketDTOList;
    if (picks.empty()) {
        return cell;
    }
    const double width = view()->bounds().width();
    findHeader(cell->contentView(), "二手市场", width,
               kit::weakly(sharedAs<FindMainController>(), [](FindMainController& me) { me.showMarket(); }));
    // Always a third of the width, even for one or two picks, which then stand at the left. On a
    // width of 375 a slot is 125 wide, the third starts at 250, and a picture is 109 wide.
    const double slot = width / 3;
    for (std::size_t k = 0; k < std::min<std::size_t>(3, picks.size()); ++k) {
        const auto& pick = picks[k];
        auto frame = kit::create<kit::View>(kit::Rect(static_cast<double>(k) * slot, 36, slot, 170));
        frame->layer.borderWidth = 0.23;
        frame->layer.borderColor = kit::Color(0.5, 0.5, 0.5, 0.6);
        auto picture = kit::create<kit::ImageView>(kit::Rect(8, 8, slot - 16, 110));
        picture->setClipsToBounds(true);
        picture->contentMode = kit::ContentMode::ScaleAspectFill;
        WebCache::setImageWithURL(picture, pick->imgPath.value_or(""),
                                  kit::Image::named("ic_default_quadrate"));
        auto name = findLabel(kit::Rect(8, 122, slot - 16, 18), 13, "#333333");
        name->setText(pick->name.value_or(""));
        name->truncationIntended = true;
        auto price = findLabel(kit::Rect(8, 144, slot - 16, 18), 13, "#ff5e6a");
        price->setText(board::priceText(pick->price));
        for (const auto& item : std::initializer_list<std::shared_ptr<kit::View>>{picture, name, price}) {
            frame->addSubview(item);
        }
        // The id is copied into the handler, so the touch opens the pick that was drawn even if
        // another record has arrived since. An empty id opens nothing.
        const std::string id = pick->idNumber.value_or("");
        frame->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
            sharedAs<FindMainController>(), [id](FindMainController& me, kit::GestureRecognizer&) {
                if (!id.empty()) {
                    me.showDetailMarkt(id);
                }
            })));
        cell->contentView()->addSubview(frame);
    }
    return cell;
}

std::shared_ptr<kit::TableViewCell> FindMainController::lostHeaderCell() {
    auto cell = findCell("FindMainCell5");
    cell->setClipsToBounds(true);
    // Matches the height of 0 for this row: without notices neither title nor button is built.
    if (findMain->lostFundDTOList.empty()) {
        return cell;
    }
    findHeader(
        cell->contentView(), "失物招领", view()->bounds().width(),
        kit::weakly(sharedAs<FindMainController>(), [](FindMainController& me) { me.showLostAndFind(); }));
    return cell;
}

// Expects the index after the six fixed rows have been subtracted. An index past the end yields a
// blank cell instead of reading outside the list.
std::shared_ptr<kit::TableViewCell> FindMainController::noticeCell(std::size_t index) {
    auto cell = findCell("FindMainCell6");
    if (index >= findMain->lostFundDTOList.size()) {
        return cell;
    }
    const auto& notice = findMain->lostFundDTOList[index];
    // Anything but "found", a missing type included, is shown as lost, so the badge text and its
    // colour always belong together.
    const bool found = notice->type.value_or("") == "found";
    auto badge = findLabel(kit::Rect(15, 10, 40, 21), 12, "#ffffff");
    badge->setText(std::string(found ? "招领" : "失物"));
    badge->setTextAlignment(kit::TextAlignment::Center);
    badge->setBackgroundColor(findHex(found ? "#56cda9" : "#ff9757"));
    badge->layer.cornerRadius = 10;
    badge->setClipsToBounds(true);
    // Starts 10 to the right of the badge, which ends at 55, and stops 15 before the edge: on a
    // width of 375 it runs from 65 to 360.
    auto name = findLabel(kit::Rect(65, 10, view()->bounds().width() - 80, 21), 14, "#333333");
    name->setText(notice->name.value_or(""));
    name->truncationIntended = true;
    cell->contentView()->addSubview(badge);
    cell->contentView()->addSubview(name);
    return cell;
}

} // namespace pellak
