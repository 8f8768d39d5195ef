#pragma once
// What the goods lists and the notice lists share: ten records a page on the paged-list engine,
// whose rows hold the records themselves; older records load when the last rows come into sight
// (one load at a time, a second after the footer shows); newer ones come on a pull. Every first
// page (a new search, filter or sort) starts a new request generation: replies of an older
// generation, newer records included, are dropped, and a page delivered twice adds nothing. A
// failed load shows its row with a retry. Coming back to the list shows the navigation bar.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace pellak {

class PagedList;

class BoardPagedList : public BSViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate,
                       public kit::RefreshTableViewDelegate {
public:
    static constexpr long kPageRowNo = 10;

    void viewWillAppear(bool animated) override;

    const std::shared_ptr<PagedList>& list() const { return list_; }
    std::shared_ptr<kit::RefreshTableView> table;

    // The first page again, from the start of the paging.
    void initData();
    void loadMoreData();
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

protected:
    // 3 the public list; the others are the user's own or collected records.
    virtual int selectType() const = 0;
    virtual double tableTop() const { return 0; }
    virtual void decorateRequest(kit::Dictionary&, bool) {}
    // One page as list rows, for the request's parameters.
    virtual void fetchRows(const kit::Value& params, std::function<void(kit::Array rows)> ok,
                           std::function<void()> failed) = 0;
    // The list's own answer to a failed page of the current generation.
    virtual void loadFailed(bool first) = 0;
    // Whether a first page shows the waiting box.
    virtual bool showsWait() const { return false; }

    void makeList();
    void makeTable(const kit::Color& background);
    void reloadTable();
    // Newer records from a pull, for the generation they were asked in: put on top, once.
    void newerRowsArrived(std::uint64_t sentGeneration, const kit::Array& rows);
    // The failed-row tap: the retry of what failed.
    void retryAfterFailure(bool listEmpty);
    // The generation of the newest first page.
    std::uint64_t generation() const { return generation_; }
    bool moreScheduled_ = false;

private:
    std::shared_ptr<PagedList> list_;
    std::uint64_t generation_ = 0;
};

} // namespace pellak
