/*
 * Shows the school's activities as a paged list, narrowed by a keyword and by type, scope and
 * time, and supplies the row cell, the hint strip and the filter data behind it. The keyword and
 * the three filter values live on the screen and are added to the list's request parameters, so a
 * new search stores them first and then calls initData. The vocabulary reply fills the filter
 * panel and brings the menu button. The strip's y and the button's tag together tell rest (0,
 * filter), keyword entry (20, search) and open panel (20, filter) apart, and the handlers test
 * them before acting.
 */
#include "activity/SchoolActivityLists.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/PrivilegeVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "activity/PublicActivityCon.h"
#include "activity/RestActivityList.h"
#include "activity/SchoolActivityDetail.h"
#include "activity/SchoolActivityMyCon.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Activity.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/PagedList.h"
#include "widgets/RightView.h"

#include <algorithm>

namespace pellak {

namespace {

// Height of the search strip at rest and while searching. clickSearchView also grows and shrinks
// the table by this amount, so a change here moves both.
constexpr double kRestSearchHeight = 44;

kit::Color restHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Shared by the screen's background and the active search strip, so the two show the same pair of
// colours.
std::vector<kit::Color> restBarColours() {
    return {restHex(BSViewController::kBarStart), restHex(BSViewController::kBarEnd)};
}

} // namespace

// ---- Filters -----------------------------------------------------------------------------------

std::vector<std::string> ActivityFilters::namesOf(const kit::Value& map) {
    std::vector<std::string> names;
    const auto entries = map.dictionary();
    if (!entries) {
        return names;
    }
    for (const auto& entry : *entries) {
        // Row 0 is the preselected row of each panel section, so a name meaning "all" has to lead.
        // Names met as 体育, 全部, 讲座 come out as 全部, 体育, 讲座; with two such names, the one met later
        // ends up first.
        if (entry.first.find("全部") != std::string::npos) {
            names.insert(names.begin(), entry.first);
        } else {
            names.push_back(entry.first);
        }
    }
    return names;
}

ActivityFilters ActivityFilters::fromReply(const kit::Value& reply) {
    ActivityFilters filters;
    for (const char* key : {"typeMap", "scopeMap", "timeMap"}) {
        const kit::Value map = reply[key];
        // A missing map still takes its slot, as an empty dictionary. The position in maps doubles
        // as the section number in the panel and as the index given to valueOf, so leaving a slot
        // out would shift the later filters and make the fixed indexes below invalid.
        filters.maps.push_back(map.isDictionary() ? map : kit::Value(kit::Dictionary()));
    }
    filters.activityTypes = namesOf(filters.maps[0]);
    filters.scopeTypes = namesOf(filters.maps[1]);
    filters.timeTypes = namesOf(filters.maps[2]);
    return filters;
}

std::optional<std::string> ActivityFilters::valueOf(std::size_t index, const std::string& name) const {
    if (index >= maps.size()) {
        return std::nullopt;
    }
    const kit::Value value = maps[index][name];
    // A missing name ends here too, as its value is neither text nor number. Numbers are accepted
    // because the filter values are kept and sent as text.
    if (!value.isText() && !value.isNumber()) {
        return std::nullopt;
    }
    return value.stringValue();
}

// ---- Row ---------------------------------------------------------------------------------------

std::string activityPlaceText(const SchoolActivityEntity& entity) {
    // A record without a place gives just the bracketed part.
    return std::string("[") + (entity.schoolId != 0 ? "校内" : "校外") + "]" + entity.place.value_or("");
}

SchoolActivityCell::SchoolActivityCell(const std::string& identifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifier) {}

// Builds the subviews once and without frames: layoutSubviews places them and fill supplies the
// content. The status picture is added after the white card and the text column, so it is drawn
// over them.
void SchoolActivityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(restHex("#E7E7E7"));
    contentView()->setBackgroundColor(restHex("#E7E7E7"));
    // Despite the variable's name this is the content view; the white card is imageBianView, and
    // the text column lies beside it as a sibling, not inside it.
    auto card = contentView();
    imageBianView = kit::create<kit::View>();
    imageBianView->setBackgroundColor(kit::Color::whiteColor());
    card->addSubview(imageBianView);
    dataiImage = kit::create<kit::ImageView>();
    dataiImage->setClipsToBounds(true);
    dataiImage->contentMode = kit::ContentMode::ScaleAspectFill;
    imageBianView->addSubview(dataiImage);
    rightView = kit::create<kit::View>();
    card->addSubview(rightView);
    titltLabel = kit::create<kit::Label>();
    titltLabel->setFont(kit::Font::systemFont(15));
    titltLabel->setNumberOfLines(2);
    titltLabel->setTextColor(restHex("#333333"));
    rightView->addSubview(titltLabel);
    isSchoolLabel = kit::create<kit::Label>();
    isSchoolLabel->setText(std::string("校园"));
    isSchoolLabel->setFont(kit::Font::systemFont(10));
    isSchoolLabel->setTextColor(kit::Color::whiteColor());
    isSchoolLabel->setBackgroundColor(restHex("#32CBBB"));
    isSchoolLabel->setTextAlignment(kit::TextAlignment::Center);
    isSchoolLabel->layer.cornerRadius = 3;
    isSchoolLabel->setClipsToBounds(true);
    rightView->addSubview(isSchoolLabel);
    // Each pair points at the member itself, so the loop below stores the new view in the cell's
    // own field.
    const std::pair<std::shared_ptr<kit::ImageView>*, const char*> icons[] = {
        {&timeImage, "activity_time"}, {&placeImage, "activity_place"}, {&typeImage, "activity_type"}};
    for (const auto& [icon, name] : icons) {
        *icon = kit::create<kit::ImageView>();
        (*icon)->setImage(kit::Image::named(name));
        rightView->addSubview(*icon);
    }
    for (auto* label : {&timeLabel, &placeLabel, &typeLabel}) {
        *label = kit::create<kit::Label>();
        (*label)->setFont(kit::Font::systemFont(12));
        (*label)->setTextColor(restHex("#999999"));
        rightView->addSubview(*label);
    }
    activityStatusImage = kit::create<kit::ImageView>();
    card->addSubview(activityStatusImage);
    spaiderImage = kit::create<kit::ImageView>();
    spaiderImage->setBackgroundColor(restHex("#E7E7E7"));
    card->addSubview(spaiderImage);
}

// Places the parts from the current width, the name's text and the lead set by fill. The row's 121
// points split into a card of 115 and a grey strip of 6 that separates it from the next row; the
// picture, 10 from the top and 95 high, leaves 10 below it within the card.
void SchoolActivityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    imageBianView->setFrame(kit::Rect(0, 0, width, kRowHeight - 6));
    dataiImage->setFrame(kit::Rect(10, 10, 120, 95));
    spaiderImage->setFrame(kit::Rect(0, kRowHeight - 6, width, 6));
    activityStatusImage->setFrame(kit::Rect(width - 50, 0, 50, 50));
    // The text column starts 10 after the picture, which ends at 10 + 120 = 130, and keeps 10 free
    // on the right. On a width of 320 it is 170 wide. The lower bound of 0 keeps a very narrow
    // cell from producing a negative width.
    const double x = 140;
    const double rightWidth = std::max(0.0, width - x - 10);
    const double lead = titliLableLeadingContain;
    const double nameWidth = std::max(0.0, rightWidth - lead);
    // The name is measured at the width left beside the school badge, then capped at 36, so a long
    // name cannot push the three lines below it out of the row.
    const double nameHeight =
        std::min(36.0, std::ceil(titltLabel->sizeThatFits(kit::Size(nameWidth, 1000)).height));
    titltLabel->setFrame(kit::Rect(lead, 0, nameWidth, nameHeight));
    isSchoolLabel->setFrame(kit::Rect(0, 3, 30, 14));
    double y = nameHeight + 6;
    const std::pair<std::shared_ptr<kit::ImageView>, std::shared_ptr<kit::Label>> lines[] = {
        {timeImage, timeLabel}, {placeImage, placeLabel}, {typeImage, typeLabel}};
    for (const auto& [icon, label] : lines) {
        icon->setFrame(kit::Rect(0, y, 12, 12));
        // The label is 16 high against the icon's 12, so starting 2 higher centres the two on one
        // line.
        label->setFrame(kit::Rect(18, y - 2, std::max(0.0, rightWidth - 18), 16));
        y += 12 + 4;
    }
    // Height of the whole column: the name, three lines of 12, and 14 of gaps (6 under the name
    // and twice 4 between lines). A name of 36 gives 86, so the column starts at 10 + (95 - 86) /
    // 2 = 14.5, centred against the picture.
    const double height = nameHeight + 3 * 12 + 14;
    rightView->setFrame(kit::Rect(x, 10 + (95 - height) / 2, rightWidth, height));
}

// Writes each text on every call, with an empty string for a missing value, so a cell used again
// shows nothing of its former record.
void SchoolActivityCell::fill(const SchoolActivityEntity& entity) {
    titltLabel->setText(entity.name.value_or(""));
    typeLabel->setText(entity.activityType.value_or(""));
    timeLabel->setText(entity.listShowTime.value_or(""));
    placeLabel->setText(activityPlaceText(entity));
    isSchoolLabel->setHidden(entity.isSchool != 1);
    // The badge is 30 wide and 4 is left after it; without the badge the name starts at the
    // column's edge.
    titliLableLeadingContain = entity.isSchool == 1 ? 34 : 0;
    PellakUitlCommon::setImageView(
        dataiImage, kit::Value(entity.listImage), kit::Image::named("image_load_defalut"),
        kit::Image::named("image_load_defalut"), kit::Image::named("image_load_defalut2"));
    // The name's length and its lead both feed layoutSubviews, so the old frames no longer fit.
    setNeedsLayout();
}

void SchoolActivityCell::setStatus(const std::optional<std::string>& status) {
    if (auto picture = SchoolActivityMyCon::statusImageFor(status)) {
        activityStatusImage->setImage(kit::Image::named(*picture));
    }
}

std::shared_ptr<ActivitySectionHeader> ActivitySectionHeader::activitySectionHeader() {
    return kit::create<ActivitySectionHeader>(kit::Rect(0, 0, 320, 30));
}

// The frames are fixed for the 320 by 30 strip made by activitySectionHeader: the icon ends at 24,
// the label starts at 30 and stops 10 short of the right edge. Nothing here adapts them to another
// width.
void ActivitySectionHeader::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(restHex("#FBEEC2"));
    hitImage = kit::create<kit::ImageView>(kit::Rect(10, 8, 14, 14));
    hitImage->setImage(kit::Image::named("tixing@2x.png"));
    addSubview(hitImage);
    titleLabel = kit::create<kit::Label>(kit::Rect(30, 0, 280, 30));
    titleLabel->setFont(kit::Font::systemFont(13));
    titleLabel->setTextColor(restHex("#949393"));
    addSubview(titleLabel);
}

// ---- The school's activities -------------------------------------------------------------------

void SchoolActivityMainCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
        restBarColours(), kit::Rect(0, 0, view()->bounds().width(), 44)));
    // Has to come before initData, so that the first request already passes through the decorate
    // step that adds the keyword and filters.
    makeList();
    const auto me = sharedAs<SchoolActivityMainCon>();
    // The end of keyword entry is noticed through the keyboard's hiding, whichever way the
    // keyboard was dismissed; hiddenKey then decides whether that matters in the present state.
    kit::NotificationCenter::defaultCenter().addObserver(
        me, kit::KeyboardWillHideNotification, nullptr,
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](SchoolActivityMainCon& me, const kit::Notification&) { me.hiddenKey(); }));
    initData();
    // The views are built in a later turn of the main queue, while loading has already been
    // started. Rows may therefore be applied when there is no table yet: applyRows does nothing
    // then, and initTabelView applies them once the table exists. Within the block the strip must
    // precede the table, which reads its frame.
    kit::dispatch::main(kit::weakly(me, [](SchoolActivityMainCon& screen) {
        screen.initSearchView();
        screen.initTabelView();
        screen.initActivityDatas();
        screen.initUI();
    }));
}

void SchoolActivityMainCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    // openDetail, openMenuEntry and updateNewTable set this flag on leaving so that hiddenKey
    // ignores the keyboard meanwhile. Back on screen, keyword entry has to be noticed again.
    isHiddenBorder = false;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void SchoolActivityMainCon::initUI() {
    showTitle(std::string("活动"));
}

void SchoolActivityMainCon::initSearchView() {
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kRestSearchHeight));
    searchView->setBackgroundColor(restHex("#CFCFCF"));
    view()->addSubview(searchView);
    // The white box ends at width - 60 and the button starts at width - 55. On a width of 320 the
    // box spans 10 to 260 and the button 265 to 315.
    searchAllView = kit::create<kit::View>(kit::Rect(10, 7, width - 70, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(searchAllView, 5);
    searchView->addSubview(searchAllView);
    // Relative to the white box, which is width - 70 wide, this leaves 8 free on both sides.
    searchTextField = kit::create<kit::TextField>(kit::Rect(8, 0, width - 86, 30));
    searchTextField->setPlaceholder(std::string("搜索活动"));
    searchTextField->setFont(kit::Font::systemFont(14));
    searchTextField->returnKeyType = kit::ReturnKeyType::Search;
    searchTextField->setClearButtonMode(kit::TextFieldViewMode::WhileEditing);
    searchTextField->delegate =
        std::static_pointer_cast<kit::TextFieldDelegate>(sharedAs<SchoolActivityMainCon>());
    searchAllView->addSubview(searchTextField);
    filterBuuton =
        kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 55, 0, 50, kRestSearchHeight));
    // The tag is the button's state, not just a label: filterButtonClick and hiddenKey read it to
    // tell filtering from keyword entry.
    filterBuuton->tag = kFilterTag;
    filterBuuton->setImage(kit::Image::named("filter_icon"));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    filterBuuton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](SchoolActivityMainCon& me, kit::Control&) { me.filterButtonClick(); }));
    searchView->addSubview(filterBuuton);
}

void SchoolActivityMainCon::initTabelView() {
    const auto bounds = view()->bounds();
    // With the strip at rest at y 0 the table starts right under it, at 44, and takes the
    // remaining height.
    const double y = 2 * searchView->frame().y() + searchView->frame().height();
    table = kit::create<kit::RefreshTableView>(kit::Rect(0, y, bounds.width(), bounds.height() - y));
    auto self = sharedAs<SchoolActivityMainCon>();
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(self));
    table->setHeaderHidden(true);
    table->setFooterHidden(true);
    table->setRowHeight(SchoolActivityCell::kRowHeight);
    table->setBackgroundColor(restHex("#E7E7E7"));
    table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    view()->addSubview(table);
    // Rows that arrived before the table was made are shown now.
    applyRows();
}

// Fetches the filter vocabulary. On failure typeDatas stays as it was, so while it is empty a
// later tap on the filter button or on the list's last row asks again.
void SchoolActivityMainCon::initActivityDatas() {
    PortAPI::initActivityType(
        *this,
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](const std::shared_ptr<SchoolActivityMainCon>& me, const kit::Value& reply) {
                        // The menu button appears with the first successful reply, because the
                        // screens behind the menu are handed typeDatas.
                        NavBar::setRightButtonWithImage(
                            me, kit::Image::named("right_image"), nullptr,
                            kit::weakly(me, [](SchoolActivityMainCon& screen) { screen.rightConfig(); }));
                        me->typeDatas = ActivityFilters::fromReply(reply);
                        me->initFilterView();
                    }),
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](const std::shared_ptr<SchoolActivityMainCon>& me, const PortAPI::Failure&) {
                        HUD::showToast(me, std::string(kFiltersFailed));
                    }));
}

// Makes the panel on the first call and just refills it on later ones. The early return covers a
// call before the vocabulary or the table exists; the panel takes its position and width from the
// table.
void SchoolActivityMainCon::initFilterView() {
    if (!typeDatas || !table) {
        return;
    }
    if (!filterView) {
        // Starts with no height and hidden; showFilter or showFilter2 is given the height when the
        // panel is opened.
        filterView = kit::create<FilterView>(
            kit::Rect(table->frame().x(), table->frame().y(), table->frame().width(), 0));
        filterView->isMutilClick = true;
        filterView->initTabelView();
        filterView->setHidden(true);
        view()->addSubview(filterView);
    }
    // Preselects the first row of each section, which is the "all" name where the map has one. A
    // refill therefore also drops the rows picked before.
    filterView->selectIndexPaths = {kit::IndexPath(0, 0), kit::IndexPath(1, 0), kit::IndexPath(2, 0)};
    filterView->del = std::static_pointer_cast<FilterViewSelectDelegate>(sharedAs<SchoolActivityMainCon>());
    filterView->rowDatas.clear();
    // The order type, scope, time must match the section titles below and the order of
    // ActivityFilters::maps, since selectRows uses the section number as the map's index.
    for (const auto* names : {&typeDatas->activityTypes, &typeDatas->scopeTypes, &typeDatas->timeTypes}) {
        filterView->rowDatas.emplace_back(names->begin(), names->end());
    }
    filterView->sectionDatas = {"全部分类", "活动地点", "活动时间"};
    if (filterView->table) {
        filterView->table->reloadData();
    }
}

void SchoolActivityMainCon::makeList() {
    // Sets up list_, whose decorate step is wrapped below.
    makeRestList(3);
    // The keyword and the filter travel with every page.
    list_->decorate =
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [next = list_->decorate](SchoolActivityMainCon& me, kit::Dictionary& params, bool first) {
                        // The list's own step runs first, so its parameters are kept and the
                        // filters are added on top. It was copied into next before being replaced;
                        // calling list_->decorate here instead would call this function again
                        // without end.
                        next(params, first);
                        const std::pair<const char*, const std::optional<std::string>*> filters[] = {
                            {"key", &me.queryWord},
                            {"scope", &me.scope},
                            {"activityTime", &me.activityTime},
                            {"activityType", &me.activityType}};
                        for (const auto& [key, value] : filters) {
                            // A filter without a value is left out rather than sent empty. With
                            // just a keyword set, "key" is the one entry added. The members are
                            // read at the time of the request, so the latest choice counts.
                            if (*value) {
                                params.set(key, kit::Value(**value));
                            }
                        }
                    });
}

// Brings the table in line with datas and atEnd, and is called after each change of the rows in
// this class.
void SchoolActivityMainCon::applyRows() {
    if (!table) {
        return;
    }
    const bool rows = !datas.empty();
    // Pulling for newer activities needs the first row's id, so the header is offered just when
    // there are rows.
    table->setHeaderHidden(!rows);
    table->setFooterHidden(!(rows && atEnd));
    if (rows && atEnd) {
        table->noticeNoMoreData();
    } else {
        // Takes back the notice that an earlier, fully loaded result may have left in the footer.
        table->resetNoMoreData();
    }
    table->reloadData();
}

// Asks for the activities newer than the first row, with the same keyword and filters as the list,
// and puts them on top. Each path ends the header's refreshing state, which would otherwise go on
// showing.
void SchoolActivityMainCon::refreshingloadData() {
    if (datas.empty()) {
        if (table) {
            table->endHeaderRefreshing();
        }
        return;
    }
    PortAPI::queryActivity(
        *this, 0, static_cast<long>(kRestPageRows), datas.front()->idNumber, queryWord, scope, activityTime,
        activityType, 2, 3,
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](const std::shared_ptr<SchoolActivityMainCon>& me,
                       const std::vector<std::shared_ptr<SchoolActivityEntity>>& rows) {
                        if (!rows.empty()) {
                            // The newer activities go above the list's rows; its paging goes on below them.
                            auto& shown = me->list_->mutableRows();
                            // Inserting at the front from last to first keeps the reply's order: a
                            // reply of A, B over a list of C gives B, C and then A, B, C.
                            for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                                shown.insert(shown.begin(), restRow(*row));
                            }
                            // datas is a view of the list's rows for this screen. It is rebuilt
                            // after the insertion so that row numbers mean the same record in
                            // both.
                            me->datas = restEntities(shown);
                            me->applyRows();
                        }
                        if (me->table) {
                            me->table->endHeaderRefreshing();
                        }
                    }),
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [](const std::shared_ptr<SchoolActivityMainCon>& me, const PortAPI::Failure&) {
                        if (me->table) {
                            me->table->endHeaderRefreshing();
                        }
                        HUD::showToast(me, std::string(kLoadFailed));
                    }));
}

// A tap on the extra last row retries the loading; any other row opens its detail.
void SchoolActivityMainCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    restEndEditing();
    if (isMoreRow(path.row)) {
        // If the vocabulary failed to load as well, the same tap asks for it again, which also
        // brings the missing menu button.
        if (!typeDatas) {
            initActivityDatas();
        }
        retryFromMoreRow();
        return;
    }
    openDetail(path.row);
}

void SchoolActivityMainCon::openDetail(std::size_t row) {
    // Guards against a row number that no longer fits the rows now shown.
    if (row >= datas.size()) {
        return;
    }
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = typeDatas;
    detail->schoolActivityEntityList = datas[row];
    detail->idNumber = datas[row]->idNumber.value_or("");
    // The row is found again by its record: rows above it may have come in meanwhile.
    detail->TapBackBlock2 =
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [shown = std::weak_ptr<SchoolActivityEntity>(datas[row])](
                        SchoolActivityMainCon& me, const std::shared_ptr<SchoolActivityEntity>& entity) {
                        // The weak reference does not keep the old record alive. If the list has
                        // been replaced since, the lock fails or the search below finds no match,
                        // and nothing is changed.
                        auto old = shown.lock();
                        if (!old || !entity) {
                            return;
                        }
                        for (auto& listed : me.list_->mutableRows()) {
                            // Compares the objects themselves, not their ids. The new record takes
                            // the old one's place, so the order of the list stays the same.
                            if (restEntity(listed) == old) {
                                listed = restRow(entity);
                                me.datas = restEntities(me.list_->rows());
                                me.applyRows();
                                return;
                            }
                        }
                    });
    // Set before the push, so that a keyboard hidden during the transition does not start a
    // keyword check on a screen being left.
    isHiddenBorder = true;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

void SchoolActivityMainCon::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    // The request waits for kRestPullDelay, and refreshingloadData looks at the rows when the
    // delay is over, not when the pull began.
    kit::dispatch::after(kRestPullDelay,
                         kit::weakly(sharedAs<SchoolActivityMainCon>(),
                                     [](SchoolActivityMainCon& me) { me.refreshingloadData(); }));
}

// ---- Search strip and filter panel -------------------------------------------------------------

void SchoolActivityMainCon::placeUnderSearchView(double grow) {
    if (!table) {
        return;
    }
    auto frame = table->frame();
    // Reads the strip's frame, so the strip must be moved first. Entry puts it at 20 and the table
    // at 64; at rest the table returns to 44.
    const double y = searchView->frame().y() + searchView->frame().height();
    table->setFrame(kit::Rect(frame.x(), y, frame.width(), frame.height() + grow));
    // The panel covers the table and has to start at the same height.
    if (filterView) {
        PellakUitlCommon::setViewYLoaction(filterView, y);
    }
}

// Switches between rest and the raised mode that keyword entry and the filter panel share: the
// strip moves down by 20, the table follows and the navigation bar is hidden. Leaving undoes the
// three.
void SchoolActivityMainCon::clickSearchView(bool entering) {
    if (!searchView) {
        return;
    }
    // The strip's position is the record of the mode. Without this check a second call with the
    // same value would change the table's height by another 44.
    const bool wasEntering = searchView->frame().y() > 0;
    if (wasEntering == entering) {
        return;
    }
    PellakUitlCommon::setViewYLoaction(searchView, entering ? 20 : 0);
    placeUnderSearchView(entering ? kRestSearchHeight : -kRestSearchHeight);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(entering, false);
    }
}

void SchoolActivityMainCon::changeSearchViewBak(bool changed) {
    if (!searchView) {
        return;
    }
    searchView->setBackgroundColor(
        changed ? GradualColorLayerTool::BgImageFromColors(restBarColours(),
                                                           kit::Rect(0, 0, searchView->bounds().width(), 64))
                : restHex("#CFCFCF"));
}

// Turns the screen to keyword entry: the strip is raised, the panel dims the list without showing
// its choices, and the filter button becomes the search button.
void SchoolActivityMainCon::textFieldDidBeginEditing(kit::TextField&) {
    if (datas.empty()) {
        HUD::hideBGLoading(sharedAs<SchoolActivityMainCon>());
    }
    // Has to come before showFilter2 below, which is given the table's height after it has grown.
    clickSearchView(true);
    if (filterView && table) {
        filterView->setHidden(false);
        filterView->showFilter2(table->frame().height());
        filterView->hiddenTableView();
    }
    changeFilterButton(false);
    changeSearchViewBak(true);
    searchViewConTain = 20;
}

void SchoolActivityMainCon::sendSearch(const std::string& word) {
    HUD::showLoadingWithMessage(sharedAs<SchoolActivityMainCon>(), std::string(kSearching));
    // Stored before loading, since the request takes the keyword from this member. The type, scope
    // and time chosen earlier stay in force and narrow the new search too.
    queryWord = word;
    initData();
}

// Changes tag, title and picture together, so what the button shows agrees with what
// filterButtonClick will do.
void SchoolActivityMainCon::changeFilterButton(bool backToFilter) {
    if (!filterBuuton) {
        return;
    }
    if (!backToFilter) {
        filterBuuton->tag = kSearchTag;
        filterBuuton->setTitle(std::string("搜索"));
        filterBuuton->setImage(nullptr);
        return;
    }
    filterBuuton->tag = kFilterTag;
    filterBuuton->setTitle(std::string());
    filterBuuton->setImage(kit::Image::named("filter_icon"));
}

bool SchoolActivityMainCon::textFieldShouldReturn(kit::TextField& field) {
    const std::string text = field.text();
    // An empty keyword is refused and the keyboard stays up, so the user can go on typing.
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kEmptyKeyword));
        return false;
    }
    sendSearch(text);
    restEndEditing();
    return true;
}

bool SchoolActivityMainCon::textFieldShouldClear(kit::TextField&) {
    // Forgets the keyword for later requests but starts no loading, so the rows on screen stay for
    // now.
    queryWord.reset();
    return true;
}

void SchoolActivityMainCon::searchButtonClick() {
    if (searchTextField) {
        searchTextField->becomeFirstResponder();
    }
}

void SchoolActivityMainCon::keywordCheck() {
    const std::string text = searchTextField ? searchTextField->text() : std::string();
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        // Leaving by a tap on the dimmed list, or by the keyboard, says nothing the first time.
        if (filterView && filterView->isTapSpace) {
            // The flag counts for one check: it is cleared here, so the next empty keyword is
            // answered with the toast unless the list was tapped again.
            filterView->isTapSpace = false;
        } else {
            HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kEmptyKeyword));
        }
        return;
    }
    sendSearch(text);
    restEndEditing();
}

// Ends keyword entry when the keyboard hides. It does nothing while another screen is being
// opened, when the strip is at rest, or when the button is not in its search state, which is also
// the case while the filter panel is open.
void SchoolActivityMainCon::hiddenKey() {
    if (isHiddenBorder || !searchView || searchView->frame().y() == 0 || !filterBuuton ||
        filterBuuton->tag != kSearchTag) {
        return;
    }
    // The strip and the button go back before the keyword is checked. keywordCheck may end editing
    // once more, and if that leads here again, the conditions above stop the second run.
    clickSearchView(false);
    changeFilterButton(true);
    keywordCheck();
    changeSearchViewBak(false);
    searchViewConTain = 0;
    if (filterView) {
        filterView->hiddenFilter(nullptr);
    }
}

// One handler for three uses: searching during keyword entry, and opening or closing the filter
// panel. The panel's own back button comes here as well.
void SchoolActivityMainCon::filterButtonClick() {
    changeSearchViewBak(true);
    if (filterBuuton && filterBuuton->tag == kSearchTag) {
        // The search button: leaving the entry checks the word, and so does the button.
        restEndEditing();
        changeFilterButton(true);
        keywordCheck();
        return;
    }
    // Without a vocabulary there is nothing to choose from; clickFilterView then says so, asks for
    // it again and leaves the layout as it is.
    if (!typeDatas) {
        clickFilterView(true);
        return;
    }
    // The panel's hidden state decides between opening and closing. While it is open the button's
    // tag remains kFilterTag, so a tap on the back button reaches this test and takes the closing
    // branch.
    if (filterView && filterView->isHidden()) {
        if (datas.empty()) {
            HUD::hideBGLoading(sharedAs<SchoolActivityMainCon>());
        }
        clickFilterView(true);
        filterView->setHidden(false);
        // The header buttons made by clickFilterView start at 20 and are 45 high; the panel gets
        // the height below those 65 points.
        filterView->showFilter(view()->bounds().height() - 65);
    } else {
        clickFilterView(false);
        if (filterView) {
            // The panel is marked hidden in the callback handed to hiddenFilter, not before the
            // call, and the next tap relies on that mark to open it again.
            filterView->hiddenFilter(
                kit::weakly(filterView, [](FilterView& panel) { panel.setHidden(true); }));
        }
    }
}

// Puts a header with back, title and confirm in place of the search box and the filter button, or
// removes it again, and then moves the strip to match.
void SchoolActivityMainCon::clickFilterView(bool open) {
    if (!typeDatas) {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kFiltersLoading));
        initActivityDatas();
        return;
    }
    const double width = view()->bounds().width();
    if (open) {
        auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 20, 45, 45));
        back->setImage(kit::Image::named(kBackImage));
        back->tag = kPanelBackTag;
        back->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<SchoolActivityMainCon>(),
                        [](SchoolActivityMainCon& me, kit::Control&) { me.filterButtonClick(); }));
        // Icon, gap and text take 20 + 4 + 30 = 54 points and are centred as one: on a width of
        // 320 the icon starts at 133.
        auto icon = kit::create<kit::ImageView>(kit::Rect((width - 54) / 2, 30, 20, 22.5));
        icon->setImage(kit::Image::named("filter_icon"));
        icon->tag = kPanelTitleTag;
        auto label = kit::create<kit::Label>(kit::Rect(24, 0, 30, 22.5));
        label->setText(std::string("筛选"));
        label->setFont(kit::Font::systemFont(15));
        label->setTextColor(kit::Color::whiteColor());
        // The text is a child of the icon, though it lies to the right of its bounds, so removing
        // the icon takes the text along. Clipping the icon would make the text vanish.
        icon->addSubview(label);
        auto confirm = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 45, 20, 45, 45));
        confirm->setTitle(std::string("确定"));
        confirm->setTitleColor(kit::Color::whiteColor());
        confirm->titleLabel()->setFont(kit::Font::systemFont(15));
        confirm->tag = kPanelConfirmTag;
        confirm->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<SchoolActivityMainCon>(),
                                       [](SchoolActivityMainCon& me, kit::Control&) { me.selectRows(); }));
        for (const auto& header : std::vector<std::shared_ptr<kit::View>>{back, icon, confirm}) {
            view()->addSubview(header);
        }
        searchAllView->setHidden(true);
        filterBuuton->setHidden(true);
    } else {
        // The header views are not kept in members and are found by their tags, which therefore
        // have to stay unique within the view.
        for (int tag : {kPanelBackTag, kPanelTitleTag, kPanelConfirmTag}) {
            if (auto header = view()->viewWithTag(tag)) {
                header->removeFromSuperview();
            }
        }
        changeSearchViewBak(false);
        searchAllView->setHidden(false);
        filterBuuton->setHidden(false);
    }
    clickSearchView(open);
}

// Confirms the panel's choices: closes it, turns the selected rows into the values to send and
// loads the list anew. Closing by the back button skips this, so the former values stay in force.
void SchoolActivityMainCon::selectRows() {
    // Closing goes through the back button's own action, so confirming and going back share one
    // path through filterButtonClick.
    if (auto back = std::dynamic_pointer_cast<kit::Button>(view()->viewWithTag(kPanelBackTag))) {
        back->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    }
    if (!typeDatas || !filterView) {
        return;
    }
    // A section without names sends no value for it.
    auto chosen = [&](std::size_t section,
                      const std::vector<std::string>& names) -> std::optional<std::string> {
        // A section without a selected row counts as its first row, the same default that
        // initFilterView sets.
        std::size_t row = 0;
        if (section < filterView->selectIndexPaths.size() && filterView->selectIndexPaths[section]) {
            row = filterView->selectIndexPaths[section]->row;
        }
        if (row >= names.size()) {
            return std::nullopt;
        }
        // Row numbers refer to the sorted names, so the row is turned into a name first and the
        // name looked up in the map. With the scopes 全部, 校内, 校外, section 1 and row 2 give the
        // value stored under 校外.
        return typeDatas->valueOf(section, names[row]);
    };
    // The three values are set before initData, which builds its request from them.
    activityType = chosen(0, typeDatas->activityTypes);
    scope = chosen(1, typeDatas->scopeTypes);
    activityTime = chosen(2, typeDatas->timeTypes);
    HUD::showLoadingWithMessage(sharedAs<SchoolActivityMainCon>(), std::string(kSearching));
    list_->clearEnd();
    initData();
    changeSearchViewBak(false);
}

// The path is not used: selectRows reads the choices from the panel's selectIndexPaths when they
// are confirmed.
void SchoolActivityMainCon::selectRow(const std::optional<kit::IndexPath>&) {
    if (filterView) {
        filterView->hiddenFilter(nullptr);
    }
}

// ---- Menu --------------------------------------------------------------------------------------

void SchoolActivityMainCon::rightConfig() {
    if (!typeDatas) {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kFiltersLoading));
        initActivityDatas();
        return;
    }
    const auto privilege = PrivilegeVO::stored();
    // Without a stored privilege record the right counts as 0.
    const std::int32_t right = privilege ? privilege->activity : 0;
    moreView = kit::create<RightView>();
    // The wider right is tested first, so a user who passes this check gets the full menu and not
    // the shorter one below. The order of the titles is the order of the indexes that
    // openMenuEntry decodes, so the two must be changed together.
    if (Common::cheekPrivilege(right, 2, false)) {
        moreView->titles = {"发布活动", "我发布的活动", "我参与的活动", "我收藏的活动"};
        moreView->images = {"icon_add", "icon_public", "icon_join", "icon_collection"};
    } else if (Common::cheekPrivilege(right, 1, false)) {
        moreView->titles = {"我收藏的活动", "我参与的活动"};
        moreView->images = {"icon_collection", "icon_join"};
    } else {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kNoRight));
        moreView.reset();
        return;
    }
    // The right read for this menu travels with the callback, so a tap is decoded against the same
    // menu that was shown, even if the stored record changes meanwhile.
    moreView->TapActionBlock =
        kit::weakly(sharedAs<SchoolActivityMainCon>(),
                    [right](SchoolActivityMainCon& me, long index) { me.openMenuEntry(index, right); });
    moreView->creatButton();
    moreView->show();
}

// Opens what stands at the index in the menu built for this right. The same index means different
// things in the two menus: 0 is the publishing form in the full one and the collected activities
// in the short one.
void SchoolActivityMainCon::openMenuEntry(long index, int privilege) {
    if (!isLogin()) {
        return;
    }
    isHiddenBorder = true;
    int ownList = -1;
    if (privilege == 2) {
        if (index == 0) {
            auto form = kit::create<PublicActivityCon>();
            form->datas = typeDatas;
            if (typeDatas) {
                form->setMyDatasScope(typeDatas->scopeTypes);
                form->setMyDatasType(typeDatas->activityTypes);
            }
            // The form reports the new activity's id through this delegate, which leads to
            // updateNewTable.
            form->del =
                std::static_pointer_cast<UpdateActivityMainDelegate>(sharedAs<SchoolActivityMainCon>());
            form->titleText = "发布活动";
            presentViewController(kit::create<BSNavigationController>(form), true);
            return;
        }
        // Maps the menu's position to the list type: 1 (published) to 0, 2 (joined) to 2, 3
        // (collected) to 1. Position 0 was dealt with above, and an index outside the menu gives
        // -1, which opens nothing.
        const int lists[] = {-1, 0, 2, 1};
        ownList = index >= 0 && index < 4 ? lists[index] : -1;
    } else if (privilege == 1) {
        // In the short menu the collected activities come first (type 1) and the joined ones
        // second (type 2).
        ownList = index == 0 ? 1 : index == 1 ? 2 : -1;
    }
    if (ownList < 0) {
        return;
    }
    auto mine = kit::create<SchoolActivityMyCon>();
    mine->type = ownList;
    mine->datasDic = typeDatas;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(mine, true);
    }
}

// Opens the detail of a freshly published activity. Its record is not in the list yet, so the
// detail gets just the id, and coming back from it leads to updateNewTable2 instead of replacing a
// row.
void SchoolActivityMainCon::updateNewTable(const std::string& activityId) {
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = typeDatas;
    detail->idNumber = activityId;
    detail->TapBackBlock = kit::weakly(sharedAs<SchoolActivityMainCon>(),
                                       [](SchoolActivityMainCon& me) { me.updateNewTable2(); });
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
    isHiddenBorder = true;
}

void SchoolActivityMainCon::updateNewTable2() {
    // Back from the new activity: the list asks for what is newer than its first row.
    if (table) {
        table->setContentOffset(kit::Point(0, -64), true);
        table->beginRefreshing();
    }
}

} // namespace pellak
