#include "activity/SchoolActivityLists.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/PrivilegeVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "activity/PublicActivityCon.h"
#include "activity/SchoolActivityDetail.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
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

constexpr double kRestSearchHeight = 44;
// The pull actions of these lists run a second after the pull.
constexpr double kRestPullDelay = 1.0;

// A pull up asks for the next page once the pull has shown, at most one ask at a time.
template <class Screen>
void loadMoreAfterPull(const std::shared_ptr<Screen>& screen, bool Screen::*pending, void (Screen::*load)()) {
    if ((*screen).*pending) {
        return;
    }
    (*screen).*pending = true;
    std::weak_ptr<Screen> weak = screen;
    kit::dispatch::after(kRestPullDelay, [weak, pending, load] {
        if (auto me = weak.lock()) {
            (*me).*pending = false;
            ((*me).*load)();
        }
    });
}

kit::Color restHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

void restEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

std::vector<kit::Color> restBarColours() {
    return {restHex(BSViewController::kBarStart), restHex(BSViewController::kBarEnd)};
}

// The load-more row of a list: its own cell, a spinner or the retry form.
bool restIsMoreRow(std::size_t row, std::size_t count) {
    return row == count;
}

constexpr std::size_t kRestPageRows = 10;

// A list row: the activity's id and its record.
kit::Value restRow(const std::shared_ptr<SchoolActivityEntity>& entity) {
    return kit::Value(
        kit::Dictionary{{"id", kit::Value(entity->idNumber.value_or(""))}, {"entity", kit::Value(entity)}});
}

std::shared_ptr<SchoolActivityEntity> restEntity(const kit::Value& row) {
    return row["entity"].objectAs<SchoolActivityEntity>();
}

std::vector<std::shared_ptr<SchoolActivityEntity>> restEntities(const std::vector<kit::Value>& rows) {
    std::vector<std::shared_ptr<SchoolActivityEntity>> entities;
    for (const auto& row : rows) {
        if (auto entity = restEntity(row)) {
            entities.push_back(entity);
        }
    }
    return entities;
}

std::optional<std::string> restParam(const kit::Value& params, const char* key) {
    const kit::Value value = params[key];
    return value.isText() ? std::optional<std::string>(value.stringValue()) : std::nullopt;
}

// The module's lists on the paged-list engine: pages of ten from page 0, a page of another size
// ends the list (a first page never takes the end off), a next page goes on from the last row's
// id. The screen keeps the load-more row: a failed load turns it into the retry form.
template <class Screen>
std::shared_ptr<PagedList> restActivityList(const std::shared_ptr<Screen>& screen, int selectType) {
    PagedListSpec spec;
    spec.rowsPath = {"rows"};
    spec.pageKey = "currentPageNo";
    spec.firstPage = 0;
    spec.sendFirstPage = true;
    spec.pageSize = kRestPageRows;
    spec.firstPageClearsEnd = false;
    spec.idKey = "id";
    auto list = kit::create<PagedList>(std::move(spec));
    std::weak_ptr<Screen> weak = screen;
    std::weak_ptr<PagedList> weakList = list;
    list->send = [weak, selectType](const std::string&, const kit::Value& params, PagedListSuccess ok,
                                    PagedListFailure fail) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        PortAPI::queryActivity(
            *me, static_cast<long>(params["currentPageNo"].integerValue()), static_cast<long>(kRestPageRows),
            restParam(params, "minQueriedId"), restParam(params, "key"), restParam(params, "scope"),
            restParam(params, "activityTime"), restParam(params, "activityType"), 0, selectType,
            [ok](const std::vector<std::shared_ptr<SchoolActivityEntity>>& entities) {
                kit::Array rows;
                for (const auto& entity : entities) {
                    rows.add(restRow(entity));
                }
                ok(kit::Value(
                    kit::Dictionary{{"error", kit::Value(0)}, {"rows", kit::Value(std::move(rows))}}));
            },
            [fail](const PortAPI::Failure&) { fail(); });
    };
    auto& view = list->view;
    view.reload = [weak, weakList] {
        auto me = weak.lock();
        auto shown = weakList.lock();
        if (me && shown) {
            me->datas = restEntities(shown->rows());
            me->applyRows();
        }
    };
    view.endLoading = [weak] {
        if (auto me = weak.lock(); me && me->table) {
            me->table->endFooterRefreshing();
        }
    };
    view.setAtEnd = [weak](bool end) {
        if (auto me = weak.lock()) {
            me->atEnd = end;
        }
    };
    view.hideWait = [weak] {
        if (auto me = weak.lock()) {
            HUD::hideLoading(me);
        }
    };
    view.showEmpty = [weak](bool empty) {
        if (auto me = weak.lock()) {
            empty ? HUD::showBGLoadEmptyWithMessage(me, std::string(SchoolActivityMainCon::kEmpty))
                  : HUD::hideBGLoading(me);
        }
    };
    list->replyApplied = [weak](const kit::Value&, bool) {
        if (auto me = weak.lock()) {
            me->baseMoreLoad = false;
        }
    };
    list->requestFailed = [weak](bool) {
        if (auto me = weak.lock()) {
            HUD::showToast(me, std::string(SchoolActivityMainCon::kLoadFailed));
            me->baseMoreLoad = true;
            me->applyRows();
        }
    };
    // A next page goes on from the last row.
    list->decorate = [weakList](kit::Dictionary& params, bool first) {
        auto shown = weakList.lock();
        if (!first && shown && !shown->rows().empty()) {
            params.set("minQueriedId", kit::Value(shown->idOf(shown->rows().back())));
        }
    };
    return list;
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
    if (!value.isText() && !value.isNumber()) {
        return std::nullopt;
    }
    return value.stringValue();
}

// ---- Row ---------------------------------------------------------------------------------------

std::string activityPlaceText(const SchoolActivityEntity& entity) {
    return std::string("[") + (entity.schoolId != 0 ? "校内" : "校外") + "]" + entity.place.value_or("");
}

SchoolActivityCell::SchoolActivityCell(const std::string& identifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, identifier) {}

void SchoolActivityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(restHex("#E7E7E7"));
    contentView()->setBackgroundColor(restHex("#E7E7E7"));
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

void SchoolActivityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    imageBianView->setFrame(kit::Rect(0, 0, width, kRowHeight - 6));
    dataiImage->setFrame(kit::Rect(10, 10, 120, 95));
    spaiderImage->setFrame(kit::Rect(0, kRowHeight - 6, width, 6));
    activityStatusImage->setFrame(kit::Rect(width - 50, 0, 50, 50));
    const double x = 140;
    const double rightWidth = std::max(0.0, width - x - 10);
    const double lead = titliLableLeadingContain;
    const double nameWidth = std::max(0.0, rightWidth - lead);
    const double nameHeight =
        std::min(36.0, std::ceil(titltLabel->sizeThatFits(kit::Size(nameWidth, 1000)).height));
    titltLabel->setFrame(kit::Rect(lead, 0, nameWidth, nameHeight));
    isSchoolLabel->setFrame(kit::Rect(0, 3, 30, 14));
    double y = nameHeight + 6;
    const std::pair<std::shared_ptr<kit::ImageView>, std::shared_ptr<kit::Label>> lines[] = {
        {timeImage, timeLabel}, {placeImage, placeLabel}, {typeImage, typeLabel}};
    for (const auto& [icon, label] : lines) {
        icon->setFrame(kit::Rect(0, y, 12, 12));
        label->setFrame(kit::Rect(18, y - 2, std::max(0.0, rightWidth - 18), 16));
        y += 12 + 4;
    }
    const double height = nameHeight + 3 * 12 + 14;
    rightView->setFrame(kit::Rect(x, 10 + (95 - height) / 2, rightWidth, height));
}

void SchoolActivityCell::fill(const SchoolActivityEntity& entity) {
    titltLabel->setText(entity.name.value_or(""));
    typeLabel->setText(entity.activityType.value_or(""));
    timeLabel->setText(entity.listShowTime.value_or(""));
    placeLabel->setText(activityPlaceText(entity));
    isSchoolLabel->setHidden(entity.isSchool != 1);
    titliLableLeadingContain = entity.isSchool == 1 ? 34 : 0;
    PellakUitlCommon::setImageView(
        dataiImage, kit::Value(entity.listImage), kit::Image::named("image_load_defalut"),
        kit::Image::named("image_load_defalut"), kit::Image::named("image_load_defalut2"));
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
    makeList();
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    kit::NotificationCenter::defaultCenter().addObserver(weak, kit::KeyboardWillHideNotification, nullptr,
                                                         [weak](const kit::Notification&) {
                                                             if (auto me = weak.lock()) {
                                                                 me->hiddenKey();
                                                             }
                                                         });
    initData();
    kit::dispatch::main([weak] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->initSearchView();
        me->initTabelView();
        me->initActivityDatas();
        me->initUI();
    });
}

void SchoolActivityMainCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    isHiddenBorder = false;
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void SchoolActivityMainCon::initUI() {
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    title->setTitle(std::string("活动"));
    title->setTitleColor(kit::Color::whiteColor());
    title->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    title->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->table && !me->datas.empty()) {
            me->table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                              true);
        }
    });
    navigationItem()->setTitleView(title);
}

void SchoolActivityMainCon::initSearchView() {
    const double width = view()->bounds().width();
    searchView = kit::create<kit::View>(kit::Rect(0, 0, width, kRestSearchHeight));
    searchView->setBackgroundColor(restHex("#CFCFCF"));
    view()->addSubview(searchView);
    searchAllView = kit::create<kit::View>(kit::Rect(10, 7, width - 70, 30));
    searchAllView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(searchAllView, 5);
    searchView->addSubview(searchAllView);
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
    filterBuuton->tag = kFilterTag;
    filterBuuton->setImage(kit::Image::named("filter_icon"));
    filterBuuton->setTitleColor(kit::Color::whiteColor());
    filterBuuton->titleLabel()->setFont(kit::Font::systemFont(15));
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    filterBuuton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->filterButtonClick();
        }
    });
    searchView->addSubview(filterBuuton);
}

void SchoolActivityMainCon::initTabelView() {
    const auto bounds = view()->bounds();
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
    applyRows();
}

void SchoolActivityMainCon::initActivityDatas() {
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    PortAPI::initActivityType(
        *this,
        [weak](const kit::Value& reply) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            NavBar::setRightButtonWithImage(me, kit::Image::named("right_image"), nullptr, [weak] {
                if (auto screen = weak.lock()) {
                    screen->rightConfig();
                }
            });
            me->typeDatas = ActivityFilters::fromReply(reply);
            me->initFilterView();
        },
        [weak](const PortAPI::Failure&) {
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(kFiltersFailed));
            }
        });
}

void SchoolActivityMainCon::initFilterView() {
    if (!typeDatas || !table) {
        return;
    }
    if (!filterView) {
        filterView = kit::create<FilterView>(
            kit::Rect(table->frame().x(), table->frame().y(), table->frame().width(), 0));
        filterView->isMutilClick = true;
        filterView->initTabelView();
        filterView->setHidden(true);
        view()->addSubview(filterView);
    }
    filterView->selectIndexPaths = {kit::IndexPath(0, 0), kit::IndexPath(1, 0), kit::IndexPath(2, 0)};
    filterView->del = std::static_pointer_cast<FilterViewSelectDelegate>(sharedAs<SchoolActivityMainCon>());
    filterView->rowDatas.clear();
    for (const auto* names : {&typeDatas->activityTypes, &typeDatas->scopeTypes, &typeDatas->timeTypes}) {
        filterView->rowDatas.emplace_back(names->begin(), names->end());
    }
    filterView->sectionDatas = {"全部分类", "活动地点", "活动时间"};
    if (filterView->table) {
        filterView->table->reloadData();
    }
}

void SchoolActivityMainCon::makeList() {
    list_ = restActivityList(sharedAs<SchoolActivityMainCon>(), 3);
    // The keyword and the filter travel with every page.
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    list_->decorate = [weak, next = list_->decorate](kit::Dictionary& params, bool first) {
        next(params, first);
        auto me = weak.lock();
        if (!me) {
            return;
        }
        const std::pair<const char*, const std::optional<std::string>*> filters[] = {
            {"key", &me->queryWord},
            {"scope", &me->scope},
            {"activityTime", &me->activityTime},
            {"activityType", &me->activityType}};
        for (const auto& [key, value] : filters) {
            if (*value) {
                params.set(key, kit::Value(**value));
            }
        }
    };
}

void SchoolActivityMainCon::initData() {
    if (table && !datas.empty()) {
        table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    }
    list_->loadFirst(false);
}

void SchoolActivityMainCon::applyRows() {
    if (!table) {
        return;
    }
    const bool rows = !datas.empty();
    table->setHeaderHidden(!rows);
    table->setFooterHidden(!(rows && atEnd));
    if (rows && atEnd) {
        table->noticeNoMoreData();
    } else {
        table->resetNoMoreData();
    }
    table->reloadData();
}

void SchoolActivityMainCon::startLoadMore() {
    loadMoreAfterPull(sharedAs<SchoolActivityMainCon>(), &SchoolActivityMainCon::loadMorePending_,
                      &SchoolActivityMainCon::loadMoreData);
}

void SchoolActivityMainCon::loadMoreData() {
    list_->loadMore();
}

void SchoolActivityMainCon::refreshingloadData() {
    if (datas.empty()) {
        if (table) {
            table->endHeaderRefreshing();
        }
        return;
    }
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    PortAPI::queryActivity(
        *this, 0, static_cast<long>(kRestPageRows), datas.front()->idNumber, queryWord, scope, activityTime,
        activityType, 2, 3,
        [weak](const std::vector<std::shared_ptr<SchoolActivityEntity>>& rows) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            if (!rows.empty()) {
                // The newer activities go above the list's rows; its paging goes on below them.
                auto& shown = me->list_->mutableRows();
                for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
                    shown.insert(shown.begin(), restRow(*row));
                }
                me->datas = restEntities(shown);
                me->applyRows();
            }
            if (me->table) {
                me->table->endHeaderRefreshing();
            }
        },
        [weak](const PortAPI::Failure&) {
            auto me = weak.lock();
            if (!me) {
                return;
            }
            if (me->table) {
                me->table->endHeaderRefreshing();
            }
            HUD::showToast(me, std::string(kLoadFailed));
        });
}

std::size_t SchoolActivityMainCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return datas.size() + (atEnd ? 0 : 1);
}

std::optional<double> SchoolActivityMainCon::heightForRowAtIndexPath(kit::TableView&,
                                                                     const kit::IndexPath& path) {
    return restIsMoreRow(path.row, datas.size()) ? 44 : SchoolActivityCell::kRowHeight;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityMainCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                                 const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size())) {
        return createMoreCell(table, tableView.backgroundColor());
    }
    auto cell = std::dynamic_pointer_cast<SchoolActivityCell>(
        tableView.dequeueReusableCellWithIdentifier(SchoolActivityCell::kIdentifier));
    if (!cell) {
        cell = kit::create<SchoolActivityCell>();
        cell->activityStatusImage->setHidden(true);
    }
    cell->fill(*datas[path.row]);
    return cell;
}

void SchoolActivityMainCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                            const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size()) && !datas.empty() && !atEnd && !baseMoreLoad) {
        startLoadMore();
    }
}

void SchoolActivityMainCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    restEndEditing();
    if (restIsMoreRow(path.row, datas.size())) {
        if (!typeDatas) {
            initActivityDatas();
        }
        if (baseMoreLoad) {
            baseMoreLoad = false;
            applyRows();
            if (datas.empty()) {
                list_->retry();
            }
        }
        return;
    }
    openDetail(path.row);
}

void SchoolActivityMainCon::openDetail(std::size_t row) {
    if (row >= datas.size()) {
        return;
    }
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = typeDatas;
    detail->schoolActivityEntityList = datas[row];
    detail->idNumber = datas[row]->idNumber.value_or("");
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    // The row is found again by its record: rows above it may have come in meanwhile.
    std::weak_ptr<SchoolActivityEntity> shown = datas[row];
    detail->TapBackBlock2 = [weak, shown](const std::shared_ptr<SchoolActivityEntity>& entity) {
        auto me = weak.lock();
        auto old = shown.lock();
        if (!me || !old || !entity) {
            return;
        }
        for (auto& row : me->list_->mutableRows()) {
            if (restEntity(row) == old) {
                row = restRow(entity);
                me->datas = restEntities(me->list_->rows());
                me->applyRows();
                return;
            }
        }
    };
    isHiddenBorder = true;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

void SchoolActivityMainCon::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    kit::dispatch::after(kRestPullDelay, [weak] {
        if (auto me = weak.lock()) {
            me->refreshingloadData();
        }
    });
}

void SchoolActivityMainCon::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    if (atEnd || baseMoreLoad) {
        if (table) {
            table->endFooterRefreshing();
        }
        return;
    }
    startLoadMore();
}

// ---- Search strip and filter panel -------------------------------------------------------------

void SchoolActivityMainCon::placeUnderSearchView(double grow) {
    if (!table) {
        return;
    }
    auto frame = table->frame();
    const double y = searchView->frame().y() + searchView->frame().height();
    table->setFrame(kit::Rect(frame.x(), y, frame.width(), frame.height() + grow));
    if (filterView) {
        PellakUitlCommon::setViewYLoaction(filterView, y);
    }
}

void SchoolActivityMainCon::clickSearchView(bool entering) {
    if (!searchView) {
        return;
    }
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

void SchoolActivityMainCon::textFieldDidBeginEditing(kit::TextField&) {
    if (datas.empty()) {
        HUD::hideBGLoading(sharedAs<SchoolActivityMainCon>());
    }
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
    queryWord = word;
    initData();
}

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
    if (Formatter::isNullOrEmpty(kit::Value(text))) {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kEmptyKeyword));
        return false;
    }
    sendSearch(text);
    restEndEditing();
    return true;
}

bool SchoolActivityMainCon::textFieldShouldClear(kit::TextField&) {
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
            filterView->isTapSpace = false;
        } else {
            HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kEmptyKeyword));
        }
        return;
    }
    sendSearch(text);
    restEndEditing();
}

void SchoolActivityMainCon::hiddenKey() {
    if (isHiddenBorder || !searchView || searchView->frame().y() == 0 || !filterBuuton ||
        filterBuuton->tag != kSearchTag) {
        return;
    }
    clickSearchView(false);
    changeFilterButton(true);
    keywordCheck();
    changeSearchViewBak(false);
    searchViewConTain = 0;
    if (filterView) {
        filterView->hiddenFilter(nullptr);
    }
}

void SchoolActivityMainCon::filterButtonClick() {
    changeSearchViewBak(true);
    if (filterBuuton && filterBuuton->tag == kSearchTag) {
        // The search button: leaving the entry checks the word, and so does the button.
        restEndEditing();
        changeFilterButton(true);
        keywordCheck();
        return;
    }
    if (!typeDatas) {
        clickFilterView(true);
        return;
    }
    if (filterView && filterView->isHidden()) {
        if (datas.empty()) {
            HUD::hideBGLoading(sharedAs<SchoolActivityMainCon>());
        }
        clickFilterView(true);
        filterView->setHidden(false);
        filterView->showFilter(view()->bounds().height() - 65);
    } else {
        clickFilterView(false);
        if (filterView) {
            std::weak_ptr<FilterView> panel = filterView;
            filterView->hiddenFilter([panel] {
                if (auto me = panel.lock()) {
                    me->setHidden(true);
                }
            });
        }
    }
}

void SchoolActivityMainCon::clickFilterView(bool open) {
    if (!typeDatas) {
        HUD::showToast(sharedAs<SchoolActivityMainCon>(), std::string(kFiltersLoading));
        initActivityDatas();
        return;
    }
    const double width = view()->bounds().width();
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    if (open) {
        auto back = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 20, 45, 45));
        back->setImage(kit::Image::named(kBackImage));
        back->tag = kPanelBackTag;
        back->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->filterButtonClick();
            }
        });
        auto icon = kit::create<kit::ImageView>(kit::Rect((width - 54) / 2, 30, 20, 22.5));
        icon->setImage(kit::Image::named("filter_icon"));
        icon->tag = kPanelTitleTag;
        auto label = kit::create<kit::Label>(kit::Rect(24, 0, 30, 22.5));
        label->setText(std::string("筛选"));
        label->setFont(kit::Font::systemFont(15));
        label->setTextColor(kit::Color::whiteColor());
        icon->addSubview(label);
        auto confirm = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 45, 20, 45, 45));
        confirm->setTitle(std::string("确定"));
        confirm->setTitleColor(kit::Color::whiteColor());
        confirm->titleLabel()->setFont(kit::Font::systemFont(15));
        confirm->tag = kPanelConfirmTag;
        confirm->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
            if (auto me = weak.lock()) {
                me->selectRows();
            }
        });
        for (const auto& header : std::vector<std::shared_ptr<kit::View>>{back, icon, confirm}) {
            view()->addSubview(header);
        }
        searchAllView->setHidden(true);
        filterBuuton->setHidden(true);
    } else {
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

void SchoolActivityMainCon::selectRows() {
    if (auto back = std::dynamic_pointer_cast<kit::Button>(view()->viewWithTag(kPanelBackTag))) {
        back->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
    }
    if (!typeDatas || !filterView) {
        return;
    }
    // A section without names sends no value for it.
    auto chosen = [&](std::size_t section,
                      const std::vector<std::string>& names) -> std::optional<std::string> {
        std::size_t row = 0;
        if (section < filterView->selectIndexPaths.size() && filterView->selectIndexPaths[section]) {
            row = filterView->selectIndexPaths[section]->row;
        }
        if (row >= names.size()) {
            return std::nullopt;
        }
        return typeDatas->valueOf(section, names[row]);
    };
    activityType = chosen(0, typeDatas->activityTypes);
    scope = chosen(1, typeDatas->scopeTypes);
    activityTime = chosen(2, typeDatas->timeTypes);
    HUD::showLoadingWithMessage(sharedAs<SchoolActivityMainCon>(), std::string(kSearching));
    list_->clearEnd();
    initData();
    changeSearchViewBak(false);
}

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
    const std::int32_t right = privilege ? privilege->activity : 0;
    moreView = kit::create<RightView>();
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
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    moreView->TapActionBlock = [weak, right](long index) {
        if (auto me = weak.lock()) {
            me->openMenuEntry(index, right);
        }
    };
    moreView->creatButton();
    moreView->show();
}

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
            form->del =
                std::static_pointer_cast<UpdateActivityMainDelegate>(sharedAs<SchoolActivityMainCon>());
            form->titleText = "发布活动";
            presentViewController(kit::create<BSNavigationController>(form), true);
            return;
        }
        const int lists[] = {-1, 0, 2, 1};
        ownList = index >= 0 && index < 4 ? lists[index] : -1;
    } else if (privilege == 1) {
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

void SchoolActivityMainCon::updateNewTable(const std::string& activityId) {
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = typeDatas;
    detail->idNumber = activityId;
    std::weak_ptr<SchoolActivityMainCon> weak = sharedAs<SchoolActivityMainCon>();
    detail->TapBackBlock = [weak] {
        if (auto me = weak.lock()) {
            me->updateNewTable2();
        }
    };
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

// ---- The user's own lists ----------------------------------------------------------------------

std::optional<std::string> SchoolActivityMyCon::titleFor(int type) {
    switch (type) {
    case 0:
        return std::string("我发布的活动");
    case 1:
        return std::string("我收藏的活动");
    case 2:
        return std::string("我参加的活动");
    default:
        return std::nullopt;
    }
}

std::optional<std::string> SchoolActivityMyCon::statusImageFor(const std::optional<std::string>& status) {
    if (status == "进行中") {
        return std::string("activity_status_starting");
    }
    if (status == "未开始") {
        return std::string("activity_status_nostart");
    }
    if (status == "已结束") {
        return std::string("activity_status_finish");
    }
    return std::nullopt;
}

void SchoolActivityMyCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    auto title = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 40, 44));
    title->setTitle(titleFor(type));
    title->setTitleColor(kit::Color::whiteColor());
    title->titleLabel()->setFont(kit::Font::boldSystemFont(17));
    std::weak_ptr<SchoolActivityMyCon> weak = sharedAs<SchoolActivityMyCon>();
    title->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock(); me && me->table && !me->datas.empty()) {
            me->table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Middle,
                                              true);
        }
    });
    navigationItem()->setTitleView(title);
    list_ = restActivityList(sharedAs<SchoolActivityMyCon>(), type);
    initData();
    kit::dispatch::main([weak] {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        const auto bounds = me->view()->bounds();
        me->table = kit::create<kit::RefreshTableView>(kit::Rect(0, 0, bounds.width(), bounds.height()));
        me->table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(me));
        me->table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(me));
        me->table->setPullingDelegate(std::static_pointer_cast<kit::RefreshTableViewDelegate>(me));
        me->table->setHeaderHidden(true);
        me->table->setFooterHidden(true);
        me->table->setBackgroundColor(kit::Color::whiteColor());
        me->table->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
        me->view()->addSubview(me->table);
        me->applyRows();
    });
}

void SchoolActivityMyCon::applyRows() {
    if (!table) {
        return;
    }
    const bool ended = !datas.empty() && atEnd;
    table->setFooterHidden(!ended);
    if (ended) {
        table->noticeNoMoreData();
    }
    table->reloadData();
}

void SchoolActivityMyCon::initData() {
    if (table && !datas.empty()) {
        table->scrollToRowAtIndexPath(kit::IndexPath(0, 0), kit::TableViewScrollPosition::Top, false);
    }
    list_->loadFirst(false);
}

void SchoolActivityMyCon::startLoadMore() {
    loadMoreAfterPull(sharedAs<SchoolActivityMyCon>(), &SchoolActivityMyCon::loadMorePending_,
                      &SchoolActivityMyCon::loadMoreData);
}

void SchoolActivityMyCon::loadMoreData() {
    list_->loadMore();
}

std::size_t SchoolActivityMyCon::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return datas.size() + (atEnd ? 0 : 1);
}

std::optional<double> SchoolActivityMyCon::heightForRowAtIndexPath(kit::TableView&,
                                                                   const kit::IndexPath& path) {
    return restIsMoreRow(path.row, datas.size()) ? 44 : SchoolActivityCell::kRowHeight;
}

std::shared_ptr<kit::TableViewCell> SchoolActivityMyCon::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                               const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size())) {
        return createMoreCell(table, tableView.backgroundColor());
    }
    auto cell = std::dynamic_pointer_cast<SchoolActivityCell>(
        tableView.dequeueReusableCellWithIdentifier(SchoolActivityCell::kIdentifier));
    if (!cell) {
        cell = kit::create<SchoolActivityCell>();
    }
    cell->fill(*datas[path.row]);
    cell->setStatus(datas[path.row]->activityStatus);
    return cell;
}

void SchoolActivityMyCon::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                          const kit::IndexPath& path) {
    if (restIsMoreRow(path.row, datas.size()) && !datas.empty() && !atEnd && !baseMoreLoad) {
        startLoadMore();
    }
}

void SchoolActivityMyCon::pullingTableViewDidStartLoading(kit::RefreshTableView&) {
    if (atEnd || baseMoreLoad) {
        if (table) {
            table->endFooterRefreshing();
        }
        return;
    }
    startLoadMore();
}

void SchoolActivityMyCon::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    restEndEditing();
    if (restIsMoreRow(path.row, datas.size())) {
        if (baseMoreLoad) {
            baseMoreLoad = false;
            applyRows();
            if (datas.empty()) {
                list_->retry();
            }
        }
        return;
    }
    const auto entity = datas[path.row];
    auto detail = kit::create<SchoolActivityDatailCon>();
    detail->datas = datasDic;
    detail->idNumber = entity->idNumber.value_or("");
    detail->isFinish = entity->activityStatus == "已结束";
    std::weak_ptr<SchoolActivityMyCon> weak = sharedAs<SchoolActivityMyCon>();
    std::weak_ptr<SchoolActivityEntity> shown = entity;
    auto removeRow = [weak, shown] {
        auto me = weak.lock();
        auto row = shown.lock();
        if (!me || !row) {
            return;
        }
        me->list_->removeWhere([&](const kit::Value& shown) { return restEntity(shown) == row; });
        me->datas = restEntities(me->list_->rows());
        me->applyRows();
    };
    if (type == 1) {
        detail->TapBackBlock3 = removeRow;
    } else if (type == 2) {
        detail->TapBackBlock4 = removeRow;
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(detail, true);
    }
}

} // namespace pellak
