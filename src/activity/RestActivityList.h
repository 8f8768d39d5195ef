#pragma once
// The activity module's lists on the paged-list engine, as its two list screens (the school's
// activities and the user's own) share them: pages of ten from page 0, a page of another size
// ends the list (a first page never takes the end off), a next page goes on from the last row's
// id. A row is the activity's id and its record, drawn as a SchoolActivityCell; the own lists
// show each row's status picture, the school's list does not. The load-more row stays below the
// rows: a failed load turns it into the retry form. Main thread.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/RefreshTableView.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class PagedList;
struct SchoolActivityEntity;

inline constexpr const char* kRestListEmpty = "没有找到相应的内容";
inline constexpr const char* kRestLoadFailed = "加载数据失败";
inline constexpr std::size_t kRestPageRows = 10;
// The pull actions of these lists run a second after the pull.
inline constexpr double kRestPullDelay = 1.0;

// Ends editing in the key window.
void restEndEditing();

// A list row: the activity's id and its record; the record of a row; the records of rows.
kit::Value restRow(const std::shared_ptr<SchoolActivityEntity>& entity);
std::shared_ptr<SchoolActivityEntity> restEntity(const kit::Value& row);
std::vector<std::shared_ptr<SchoolActivityEntity>> restEntities(const std::vector<kit::Value>& rows);
// A text parameter of a request, absent when not given.
std::optional<std::string> restParam(const kit::Value& params, const char* key);

// What the two list screens share: the rows and the load-more row under them, the next page
// asked once a pull has shown, the first page again from the retry form.
class RestActivityListScreen : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate,
                               public kit::RefreshTableViewDelegate {
public:
    std::shared_ptr<kit::RefreshTableView> table;
    std::vector<std::shared_ptr<SchoolActivityEntity>> datas;
    // The list's end, as its engine marked it.
    bool atEnd = false;

    // The table drawn afresh from the rows.
    virtual void applyRows() = 0;
    // The first page, the list scrolled to its top.
    void initData();
    void loadMoreData();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

protected:
    explicit RestActivityListScreen(bool showsStatus) : showsStatus_(showsStatus) {}

    // The list (selectType: PortAPI::queryActivity's).
    void makeRestList(int selectType);
    // The list's title in the bar; a tap on it brings the first row to the middle.
    void showTitle(std::optional<std::string> text);
    bool isMoreRow(std::size_t row) const { return row == datas.size(); }
    // A tap on the load-more row: after a failure it turns back into the spinner, and the first
    // page is asked again when no row is shown (the next one follows as the row shows).
    void retryFromMoreRow();
    // A pull up asks for the next page once the pull has shown, at most one ask at a time.
    void startLoadMore();

    std::shared_ptr<PagedList> list_;

private:
    const bool showsStatus_;
    bool loadMorePending_ = false;
};

} // namespace pellak
