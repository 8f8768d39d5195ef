#pragma once
// The signed-in user's own activities of the REST server's activity module: published (0),
// collected (1) or joined (2), ten a page from page 0, each row with its status badge. A row opens
// the activity's detail; leaving a collected or joined activity there takes its row off.

#include "activity/SchoolActivityLists.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class SchoolActivityMyCon : public BSViewController,
                            public kit::TableViewDataSource,
                            public kit::TableViewDelegate,
                            public kit::RefreshTableViewDelegate {
public:
    // 0 published by the user, 1 collected, 2 joined.
    int type = 0;
    std::optional<ActivityFilters> datasDic;

    void viewDidLoad() override;
    void initData();
    void loadMoreData();
    static std::optional<std::string> titleFor(int type);
    static std::optional<std::string> statusImageFor(const std::optional<std::string>& status);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

    std::shared_ptr<kit::RefreshTableView> table;
    std::vector<std::shared_ptr<SchoolActivityEntity>> datas;
    bool atEnd = false;
    void applyRows();

private:
    void startLoadMore();
    std::shared_ptr<PagedList> list_;
    bool loadMorePending_ = false;
};

} // namespace pellak
