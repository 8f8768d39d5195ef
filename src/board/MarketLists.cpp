/*
 * Shows goods in a table with two goods to a row, each good being known by its index in the list.
 * Rows are fetched through fetchRows and the fetch function, and the reply comes back as rows that
 * wrap the goods records. Reaching the bottom asks for older goods until a failure sets
 * baseMoreLoad; after that a tap is needed to retry. Tapping a good opens its detail, whose
 * callbacks replace or remove the row by id. The market screen also requests filter lists, which
 * arrive apart from the goods and serve the filter panel, the menu and the detail.
 */
#include "board/MarketLists.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/MarketEntity.h"
#include "app/BSNavigationController.h"
#include "board/BoardCommon.h"
#include "board/MarketDetailCon.h"
#include "board/MarketMainCell.h"
#include "board/MarketPublicCon.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Market.h"
#include "util/Common.h"
#include "widgets/GradualColorLayerTool.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"
#include "widgets/RightView.h"

namespace pellak {

namespace {

kit::Color marketHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Turns anything but text into nullopt, so a parameter or filter key that is absent or of another
// type reaches the query as no value.
std::optional<std::string> marketText(const kit::Value& value) {
    if (value.isText()) {
        return *value.text();
    }
    return std::nullopt;
}

void marketEndEditing() {
    if (auto window = kit::Application::shared().keyWindow()) {
        window->endEditing(true);
    }
}

// The values of one filter list, in order.
std::vector<std::string> marketValues(const kit::Array& entries) {
    std::vector<std::string> values;
    for (const auto& entry : entries) {
        values.push_back(entry["value"].stringValue());
    }
    return values;
}

} // namespace

// ---- The goods list --------------------------------------------------------------------------

void MarketGoodsList::viewDidLoad() {
    BSViewController::viewDidLoad();
    hidesBottomBarWhenPushed = true;
    view()->setBackgroundColor(marketHex(listBackground().c_str()));
    // Set before the list and table are made, because fetchRows does nothing without it. The
    // filters come from params, except selectType, which is read at each request.
    fetch = kit::weakly(sharedAs<MarketGoodsList>(), [](MarketGoodsList& me, const kit::Value& params,
                                                        std::function<void(const GoodsPage&)> success,
                                                        std::function<void()> failure) {
        PortAPI::queryMarket(me, static_cast<long>(params["currentPageNo"].integerValue()), kPageRowNo,
                             marketText(params["queriedId"]), marketText(params["searchWord"]),
                             marketText(params["type"]), marketText(params["listOrder"]), std::nullopt,
                             static_cast<int>(params["queryType"].integerValue()), me.selectType(),
                             std::move(success), [failure](const PortAPI::Failure&) { failure(); });
    });
    makeList();
    makeTable(marketHex(listBackground().c_str()));
    table->setRowHeight(MarketMainCell::kRowHeight);
}

// Collects anew on each call; before the list exists the result is empty.
std::vector<std::shared_ptr<MarketEntity>> MarketGoodsList::goods() const {
    std::vector<std::shared_ptr<MarketEntity>> out;
    if (list()) {
        for (const auto& row : list()->rows()) {
            if (auto item = board::goodsIn(row)) {
                out.push_back(item);
            }
        }
    }
    return out;
}

// Wraps each non-null record with rowOf, so that goods() can unwrap it later with goodsIn. If
// fetch is empty, neither callback runs.
void MarketGoodsList::fetchRows(const kit::Value& params, std::function<void(kit::Array rows)> ok,
                                std::function<void()> failed) {
    if (!fetch) {
        return;
    }
    fetch(
        params,
        [ok](const GoodsPage& goods) {
            kit::Array rows;
            for (const auto& item : goods) {
                if (item) {
                    rows.add(board::rowOf(item));
                }
            }
            ok(std::move(rows));
        },
        std::move(failed));
}

// Sets baseMoreLoad before the table is redrawn. Otherwise the bottom row, coming into sight
// again, would make willDisplayCell repeat the failed request at once.
void MarketGoodsList::loadFailed(bool) {
    HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kLoadFailed));
    baseMoreLoad = true;
    reloadTable();
}

std::size_t MarketGoodsList::numberOfRowsInSection(kit::TableView&, std::size_t) {
    const std::size_t n = list() ? list()->rows().size() : 0;
    // A list that hasn't loaded doesn't count as ended, so an empty table still shows the extra
    // row during the first load.
    const bool atEnd = list() && list()->loaded() && list()->atEnd();
    if (table) {
        // Pull-down refreshes only a list with goods and only where the screen offers it; the
        // footer shows its end state once the last page is in.
        table->setHeaderHidden(n == 0 || selectType() != 3);
        table->setFooterHidden(n == 0 || !atEnd);
        if (atEnd && n > 0) {
            table->noticeNoMoreData();
        }
    }
    // An odd last good gets a row of its own: 5 goods make (5 + 1) / 2 = 3 rows. Until the end is
    // reached one extra row follows for loading or retrying, here row 3, so the count is 4.
    const std::size_t rows = (n + 1) / 2;
    return atEnd ? rows : rows + 1;
}

std::optional<double> MarketGoodsList::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    const std::size_t n = list() ? list()->rows().size() : 0;
    // Must keep the same split as cellForRowAtIndexPath: goods rows first, then the extra row with
    // its 44 points.
    return path.row < (n + 1) / 2 ? MarketMainCell::kRowHeight : 44.0;
}

std::shared_ptr<kit::TableViewCell> MarketGoodsList::cellForRowAtIndexPath(kit::TableView& tableView,
                                                                           const kit::IndexPath& path) {
    const auto all = goods();
    const std::size_t n = all.size();
    if (path.row >= (n + 1) / 2) {
        return createMoreCell(table, marketHex(listBackground().c_str()));
    }
    auto cell = std::dynamic_pointer_cast<MarketMainCell>(
        tableView.dequeueReusableCellWithIdentifier(MarketMainCell::kIdentifier));
    if (!cell) {
        cell = kit::create<MarketMainCell>();
    }
    // Set before fill, which reads it to choose the badge.
    cell->showsStatus = showsStatus();
    cell->panelTapped = kit::weakly(sharedAs<MarketGoodsList>(),
                                    [](MarketGoodsList& me, long index) { me.cellViewAction(index); });
    const std::size_t left = path.row * 2;
    // Row 2 holds goods 4 and 5. With 5 goods in all, index 5 is past the end, so nullptr is
    // passed and the right half is hidden.
    cell->fill(static_cast<long>(left), all[left], static_cast<long>(left + 1),
               left + 1 < n ? all[left + 1] : nullptr);
    return cell;
}

void MarketGoodsList::willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                                      const kit::IndexPath& path) {
    const std::size_t n = list() ? list()->rows().size() : 0;
    // With 10 goods, 10 / 2 = 5 is the extra row below goods rows 0 to 4; with 5 goods, 5 / 2 = 2
    // is already the row of the single last good. An empty list, a reached end, an earlier failure
    // or a load already scheduled stops it here.
    if (n == 0 || path.row < n / 2 || list()->atEnd() || baseMoreLoad || moreScheduled_) {
        return;
    }
    if (table) {
        pullingTableViewDidStartLoading(*table);
    }
}

void MarketGoodsList::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    marketEndEditing();
    const std::size_t n = list() ? list()->rows().size() : 0;
    // Taps on goods are handled by the panels in the cell, so a selection matters only on the
    // extra row, and only after a failure has set baseMoreLoad.
    if (path.row < (n + 1) / 2 || !baseMoreLoad) {
        return;
    }
    retryAfterFailure(n == 0);
}

void MarketGoodsList::cellViewAction(long index) {
    marketEndEditing();
    const auto all = goods();
    // The index comes from a cell that may have been filled before the list changed, so it is
    // checked against the current goods. A good without an id can't be opened, since the detail is
    // addressed by it.
    if (index < 0 || static_cast<std::size_t>(index) >= all.size() || !all[index]->idNumber) {
        return;
    }
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto detail = kit::create<MarketDetailCon>();
    detail->datasDic = datasDic;
    detail->datasType = datasType;
    detail->idNumber = *all[index]->idNumber;
    const std::string id = *all[index]->idNumber;
    // The record handed back replaces the whole row, so the list shows what the detail last knew.
    // A null record changes nothing.
    detail->TapBackBlock2 =
        kit::weakly(sharedAs<MarketGoodsList>(),
                    [id](MarketGoodsList& me, const std::shared_ptr<MarketDatailEntity>& record) {
                        if (!record) {
                            return;
                        }
                        // The good is found again by its id: the list may have moved since it was opened.
                        for (auto& row : me.list()->mutableRows()) {
                            if (row["idNumber"].stringValue() == id) {
                                row = board::rowOf(std::static_pointer_cast<MarketEntity>(record));
                                break;
                            }
                        }
                        me.reloadTable();
                    });
    // Runs after idNumber is set and before the push, so a subclass can read the id and add its
    // own callback before the screen appears.
    detailOpened(detail, index);
    navigation->pushViewController(detail, true);
    isHiddenBorder = true;
}

// ---- The market --------------------------------------------------------------------------------

void MarketMainCon::viewDidLoad() {
    // The base call comes first: it makes the table that initFilterView later takes its position
    // from, and sets the plain background that the gradient then replaces. Goods and filter lists
    // are requested separately, so either reply may come first.
    MarketGoodsList::viewDidLoad();
    setTitle(std::string(kTitle));
    view()->setBackgroundColor(GradualColorLayerTool::BgImageFromColors(
        {marketHex(kBarStart), marketHex(kBarEnd)}, kit::Rect(0, 0, view()->bounds().width(), 44)));
    buildSearchBar("搜索宝贝");
    initData();
    initActivityDatas();
}

// Chooses how a page is asked for. The first page goes out with queryType 1 and older ones with 0,
// while refreshingloadData uses 2 for newer goods. Unset filters are left out of params.
void MarketMainCon::decorateRequest(kit::Dictionary& params, bool first) {
    if (queryWord) {
        params.set("searchWord", kit::Value(*queryWord));
    }
    if (type) {
        params.set("type", kit::Value(*type));
    }
    if (listOrder) {
        params.set("listOrder", kit::Value(*listOrder));
    }
    if (first) {
        params.set("queryType", kit::Value(1));
        return;
    }
    params.set("queryType", kit::Value(0));
    // With a sort order the last id doesn't tell where the next page starts, so currentPageNo
    // stays as it came in.
    if (listOrder) {
        // Sorted lists page by the counter.
        params.set("queriedId", kit::Value("0"));
        return;
    }
    // Unsorted lists page after the last good the server did not pin.
    params.set("currentPageNo", kit::Value(0));
    // Walks back from the end past pinned goods: for ids 9 (pinned), 7, 5, 3 (pinned) it sends 5.
    // If no unpinned good with an id is loaded, queriedId is left untouched.
    const auto all = goods();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (!(*it)->recommend && (*it)->idNumber) {
            params.set("queriedId", kit::Value(*(*it)->idNumber));
            break;
        }
    }
}

void MarketMainCon::detailOpened(const std::shared_ptr<MarketDetailCon>&, long) {}

// Clears what the old list left behind before loading: the footer's end state, and the failure
// flag that would keep willDisplayCell from asking for further pages.
void MarketMainCon::startAfresh() {
    if (table) {
        table->resetNoMoreData();
    }
    baseMoreLoad = false;
    initData();
}

// Fills datasDic in a fixed order that other methods rely on by position: 0 categories, 1 sort
// orders, 2 statuses. A failed request is ignored here; filterReady and rightConfig ask again when
// they find datasDic unset.
void MarketMainCon::initActivityDatas() {
    PortAPI::initMarketData(
        *this,
        kit::weakly(sharedAs<MarketMainCon>(),
                    [](const std::shared_ptr<MarketMainCon>& me, const kit::Dictionary& maps) {
                        auto lists = std::make_shared<MarketFilterMaps>();
                        for (const char* key : {"typeMap", "listOrderMap", "statusMap"}) {
                            // A key that is missing or holds no array still adds an empty list, so
                            // the lists after it keep their positions.
                            const kit::Value entries = maps.get(key);
                            kit::Array kept;
                            for (const auto& entry : entries.array().value_or(kit::Array())) {
                                if (entry.isDictionary()) {
                                    kept.add(entry);
                                }
                            }
                            lists->push_back(std::move(kept));
                        }
                        // Only the first reply adds the menu button; later ones just renew the
                        // lists and the panel.
                        const bool first = !me->datasDic;
                        me->datasDic = lists;
                        me->datasType = marketValues((*lists)[0]);
                        if (first) {
                            NavBar::setRightButtonWithImage(me, kit::Image::named("right_image"), nullptr,
                                                            kit::weakly(me, &MarketMainCon::rightConfig));
                        }
                        me->initFilterView();
                    }),
        [](const PortAPI::Failure&) {});
}

// Creates the panel once and refills it on later replies. It needs datasDic set and the table
// made, since it reads the sort orders and takes its position from the table's frame.
void MarketMainCon::initFilterView() {
    if (!filterView) {
        const auto frame = table->frame();
        filterView = kit::create<FilterView>(kit::Rect(frame.x(), frame.y(), view()->bounds().width(), 0));
        filterView->isMutilClick = true;
        filterView->initTabelView();
        view()->addSubview(filterView);
    }
    // Preselects row 0 in both sections. The section numbers are the positions in datasDic that
    // selectRows looks up.
    filterView->selectIndexPaths = {kit::IndexPath{0, 0}, kit::IndexPath{1, 0}};
    filterView->del = std::static_pointer_cast<FilterViewSelectDelegate>(sharedAs<MarketMainCon>());
    std::vector<FilterView::Row> types;
    for (const auto& text : datasType) {
        types.emplace_back(text);
    }
    std::vector<FilterView::Row> orders;
    for (const auto& text : marketValues((*datasDic)[1])) {
        orders.emplace_back(text);
    }
    // Rows keep the order of datasDic, so row 2 of section 1 is entry 2 of the sort orders.
    // Sorting or skipping rows here would make selectRows pick the wrong key.
    filterView->rowDatas = {types, orders};
    filterView->sectionDatas = {"分类", "排序"};
    if (filterView->table) {
        filterView->table->reloadData();
    }
}

bool MarketMainCon::listEmpty() const {
    return goods().empty();
}

bool MarketMainCon::listLoaded() const {
    return list() && list()->loaded();
}

// Gives false even though a request has just gone out, so the caller has to ask again after the
// reply.
bool MarketMainCon::filterReady() {
    if (datasDic) {
        return true;
    }
    HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kDataLoading));
    initActivityDatas();
    return false;
}

// Picking a row only hides the panel; the request filters change in selectRows.
void MarketMainCon::selectRow(const std::optional<kit::IndexPath>&) {
    if (filterView) {
        filterView->setHidden(true);
    }
}

// Turns the confirmed selection into request filters and reloads from the first page. The panel
// must exist by then, which initFilterView sees to.
void MarketMainCon::selectRows() {
    clickFilterView(false);
    auto keyAt = [this](std::size_t section) -> std::optional<std::string> {
        // Missing data, a section without a choice or a row beyond the list gives nullopt, which
        // drops that filter. With an empty category list the preselected row 0 fails the check 0
        // >= 0 and so sets no type.
        if (!datasDic || section >= datasDic->size() || section >= filterView->selectIndexPaths.size() ||
            !filterView->selectIndexPaths[section]) {
            return std::nullopt;
        }
        const auto& entries = (*datasDic)[section];
        const std::size_t row = filterView->selectIndexPaths[section]->row;
        if (row >= entries.count()) {
            return std::nullopt;
        }
        return marketText(entries[row]["key"]);
    };
    // Both are assigned before startAfresh, so that its first-page request already carries them.
    type = keyAt(0);
    listOrder = keyAt(1);
    HUD::showLoadingWithMessage(sharedAs<kit::ViewController>(), std::string(board::kSearching));
    startAfresh();
}

void MarketMainCon::rightConfig() {
    if (!datasDic) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kDataLoading));
        initActivityDatas();
        return;
    }
    // Right 2 offers publishing and both of the user's lists, right 1 only the collected goods,
    // and anything else a message without a menu. The tap handler keeps this value so that its
    // indexes fit the entries shown.
    const std::int32_t product = board::productRight();
    auto menu = kit::create<RightView>();
    menu->init(kit::Value(0), true);
    if (product == 2) {
        menu->titles = {"发布商品", "我发布的商品", "我收藏的商品"};
        menu->images = {"icon_add", "icon_public", "icon_collection"};
    } else if (product == 1) {
        menu->titles = {"我收藏的商品"};
        menu->images = {"icon_collection"};
    } else {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(board::kNoRight));
        return;
    }
    menu->TapActionBlock = kit::weakly(
        sharedAs<MarketMainCon>(), [product](const std::shared_ptr<MarketMainCon>& me, long index) {
            if (!me->isLogin()) {
                return;
            }
            auto openMine = [&](int kind) {
                auto mine = kit::create<MarketMyCon>();
                mine->type = kind;
                mine->datasDic = me->datasDic;
                mine->datasType = me->datasType;
                if (auto navigation = me->navigationController()) {
                    navigation->pushViewController(mine, true);
                    me->isHiddenBorder = true;
                }
            };
            // With right 1 the menu has a single entry, so the index isn't looked at and the
            // collected goods open as kind 1.
            if (product != 2) {
                openMine(1);
                return;
            }
            if (index == 0) {
                const auto userType = kit::UserDefaults::standard().stringForKey("userType").value_or("");
                // User type 1 skips the check. For others the right is read again instead of using
                // the captured value, as it may have changed since the menu was built.
                if (userType != "1" && !Common::cheekPrivilege(board::productRight(), 2, true)) {
                    return;
                }
                auto form = kit::create<MarketPublicCon>();
                form->datas = me->datasDic;
                form->setMyDatasType(me->datasType);
                form->del = me;
                form->titleText = "发布商品";
                auto navigation = kit::create<BSNavigationController>(form);
                me->presentViewController(navigation, true);
                me->isHiddenBorder = true;
                return;
            }
            // Menu index 1 is the published goods, which MarketMyCon knows as type 0; index 2 is
            // the collected goods, type 1.
            openMine(index == 1 ? 0 : 1);
        });
    menu->creatButton();
    menu->show();
}

// The query goes out a second after the pull, and refreshing_ is checked then, not now.
void MarketMainCon::pullingTableViewDidStartRefreshing(kit::RefreshTableView&) {
    kit::dispatch::after(
        1.0, kit::weakly(sharedAs<MarketMainCon>(), [](MarketMainCon& me) { me.refreshingloadData(); }));
}

// Asks for goods newer than the newest unpinned one. One refresh runs at a time, and both reply
// paths must clear refreshing_ and end the header's refresh, or later pulls would do nothing.
void MarketMainCon::refreshingloadData() {
    if (refreshing_) {
        return;
    }
    // The first unpinned good marks where the query starts: for ids 9 (pinned), 8, 7 it is 8.
    // Without such a good the query goes out with no id.
    std::optional<std::string> newest;
    for (const auto& item : goods()) {
        if (!item->recommend && item->idNumber) {
            newest = item->idNumber;
            break;
        }
    }
    refreshing_ = true;
    // Taken before the request leaves. If a search or filter starts a new list meanwhile,
    // newerRowsArrived can tell that these rows belong to the old one.
    const auto sentGeneration = generation();
    PortAPI::queryMarket(
        *this, 0, kPageRowNo, newest, queryWord, type, listOrder, std::nullopt, 2, 3,
        kit::weakly(
            sharedAs<MarketMainCon>(),
            [sentGeneration](MarketMainCon& me, const std::vector<std::shared_ptr<MarketEntity>>& fresh) {
                me.refreshing_ = false;
                if (me.table) {
                    me.table->endRefreshing();
                }
                kit::Array rows;
                for (const auto& item : fresh) {
                    if (item) {
                        rows.add(board::rowOf(item));
                    }
                }
                me.newerRowsArrived(sentGeneration, rows);
            }),
        kit::weakly(sharedAs<MarketMainCon>(),
                    [](const std::shared_ptr<MarketMainCon>& me, const PortAPI::Failure&) {
                        me->refreshing_ = false;
                        if (me->table) {
                            me->table->endRefreshing();
                        }
                        HUD::showToast(me, std::string(board::kLoadFailed));
                    }));
}

// Opens a good by its id alone, as it need not be in the list yet. There may be no row to replace
// on return, so the callback refreshes the list instead.
void MarketMainCon::updateNewTable(const std::string& newId) {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    auto detail = kit::create<MarketDetailCon>();
    detail->datasDic = datasDic;
    detail->datasType = datasType;
    detail->idNumber = newId;
    detail->TapBackBlock = kit::weakly(sharedAs<MarketMainCon>(), [](MarketMainCon& me) {
        if (me.table) {
            // As a pull would: the header shows its refresh while the newer goods come.
            me.table->beginRefreshing();
        }
    });
    navigation->pushViewController(detail, true);
    isHiddenBorder = true;
}

// ---- The user's own goods ----------------------------------------------------------------------

void MarketMyCon::viewDidLoad() {
    // An attached type wins over the field. It is read before the title is chosen and the first
    // page requested, since both depend on it.
    if (auto kind = attached("type"); !kind.isNil()) {
        type = static_cast<int>(kind.integerValue());
    }
    MarketGoodsList::viewDidLoad();
    setTitle(std::string(type == 0 ? "我发布的信息" : "我收藏的信息"));
    initData();
}

// Only the collected list drops a good when the detail calls TapBackBlock3. The method relies on
// cellViewAction having set idNumber already.
void MarketMyCon::detailOpened(const std::shared_ptr<MarketDetailCon>& detail, long) {
    if (type != 1 || !detail) {
        return;
    }
    // Copied out so that the callback, which the detail stores, need not hold the detail itself
    // and keep it alive.
    const std::string id = detail->idNumber;
    detail->TapBackBlock3 = kit::weakly(sharedAs<MarketMyCon>(), [id](MarketMyCon& me) {
        // Goods after the removed one move up by one index and so change columns; the reload gives
        // the cells their new indexes.
        std::erase_if(me.list()->mutableRows(),
                      [&](const kit::Value& row) { return row["idNumber"].stringValue() == id; });
        me.reloadTable();
    });
}

} // namespace pellak
