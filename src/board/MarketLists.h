#pragma once
// The goods lists: the market of the school (MarketMainCon) with its category and sort filter,
// keyword search and menu, and the user's own or collected goods (MarketMyCon). Both show two
// goods a row, ten goods a page, load older goods when the last rows come into sight, and open a
// good's detail on a tap.
//
// Paging runs on the paged-list engine; its rows hold the goods records. Every first page (a new
// search, filter or sort) starts a new request generation: replies of an older generation, newer
// goods included, are dropped, and one load of older goods is in flight at a time, so no page is
// appended twice.

#include "board/BoardPagedList.h"
#include "board/BoardSearchBar.h"
#include "kit/ui/TextField.h"
#include "widgets/FilterView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
} // namespace kit

namespace pellak {

class PagedList;
struct MarketEntity;
struct MarketDatailEntity;

// The filter lists as the market's setup reply gives them: [typeMap, listOrderMap, statusMap].
using MarketFilterMaps = std::vector<kit::Array>;

class MarketGoodsList : public BoardPagedList {
public:
    void viewDidLoad() override;

    // The goods in display order.
    std::vector<std::shared_ptr<MarketEntity>> goods() const;

    // How one page of goods is fetched: the market operation with the request's parameters.
    using GoodsPage = std::vector<std::shared_ptr<MarketEntity>>;
    using GoodsFetch =
        std::function<void(const kit::Value& params, std::function<void(const GoodsPage&)> success,
                           std::function<void()> failure)>;
    GoodsFetch fetch;

    // Filter data handed on to the detail (may be empty).
    std::shared_ptr<MarketFilterMaps> datasDic;
    std::vector<std::string> datasType;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    void cellViewAction(long index);

protected:
    // What the subclasses decide.
    virtual bool showsStatus() const { return false; }
    virtual std::string listBackground() const { return "#f0eff5"; }
    virtual void detailOpened(const std::shared_ptr<class MarketDetailCon>&, long) {}
    void fetchRows(const kit::Value& params, std::function<void(kit::Array rows)> ok,
                   std::function<void()> failed) override;
    void loadFailed(bool first) override;
    bool showsWait() const override { return true; }
};

class MarketMainCon : public MarketGoodsList, public FilterViewSelectDelegate, public BoardSearchBar {
public:
    static constexpr const char* kTitle = "校园集市";

    void viewDidLoad() override;

    // Filter state sent with every list request (the search word is the bar's).
    std::optional<std::string> type;
    std::optional<std::string> listOrder;

    void initActivityDatas();
    void rightConfig();
    void refreshingloadData();
    void updateNewTable(const std::string& newId);

    void selectRow(const std::optional<kit::IndexPath>& path) override;
    void selectRows() override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;

protected:
    int selectType() const override { return 3; }
    double tableTop() const override { return 44; }
    void decorateRequest(kit::Dictionary& params, bool first) override;
    void detailOpened(const std::shared_ptr<MarketDetailCon>& detail, long index) override;

    BSViewController& searchHost() override { return *this; }
    std::shared_ptr<kit::TableView> searchedTable() const override { return table; }
    bool listEmpty() const override;
    bool listLoaded() const override;
    void startAfresh() override;
    // The panel needs the filter lists; without them they are fetched and the user told.
    bool filterReady() override;
    bool filterConfirms() const override { return true; }
    void filterConfirmed() override { selectRows(); }

private:
    void initFilterView();
    bool refreshing_ = false;
};

class MarketMyCon : public MarketGoodsList {
public:
    // 0 the user's published goods, 1 the collected goods.
    int type = 0;
    void viewDidLoad() override;

protected:
    int selectType() const override { return type; }
    bool showsStatus() const override { return true; }
    std::string listBackground() const override { return "#E7E7E7"; }
    void detailOpened(const std::shared_ptr<MarketDetailCon>& detail, long index) override;
};

} // namespace pellak
