#pragma once
// The two pages of two-stage recruitment, each a paged list of applicant rows that reports every
// row action to its host through its delegate:
//  - ChoseTableView, "初次筛选": the new applicants, passed through first screening ("初次筛选")
//    or refused;
//  - InterviewTableView, "面试通过": the first-screened applicants, accepted or refused one by
//    one, or ticked in the host's edit mode and handled together. Each first page it takes is
//    announced ("OrgDetailApplySendMsgRefresh"), so a host can recount the first-screened set.
// A page without a delegate drops its rows' events.

#include "kit/foundation/Value.h"
#include "kit/ui/RefreshTableView.h"
#include "orgadmin/ApplicantCells.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
class ViewController;
} // namespace kit

namespace pellak {

class PagedList;

// What the first-screening page reports, each with the row (the host reads the applicant from
// its `model`). The page never sends interViewBtnClicked.
class ChoseTableViewDelegate {
public:
    virtual ~ChoseTableViewDelegate() = default;
    virtual void refuseBtnClicked(CommunityCell& cell) = 0;
    virtual void firstChoseBtnClicked(CommunityCell& cell) = 0;
    virtual void interViewBtnClicked(CommunityCell&) {}
    virtual void normalCellHeaderClicked(CommunityCell& cell) = 0;
    virtual void editCellHeaderClicked(CommunityEditCell& cell) = 0;
};

// What the interview page reports, each with the row.
class InterviewTableViewDelegate {
public:
    virtual ~InterviewTableViewDelegate() = default;
    virtual void interviewCellRefuseBtnAction(CommunityCell& cell) = 0;
    virtual void interviewCellPassBtnAction(CommunityCell& cell) = 0;
    virtual void interviewCellHeaderBtnAction(CommunityCell& cell) = 0;
    virtual void interviewEditCellHeaderBtnAction(CommunityEditCell& cell) = 0;
};

// What both pages share; the rows report to the page, which passes each report on.
class ApplyPageView : public kit::View,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::RefreshTableViewDelegate,
                      public OrgApplyCellDelegate,
                      public OrgApplyEditCellDelegate {
public:
    // 0 first screening (state 0), 1 interview (state 1).
    explicit ApplyPageView(int cellType);
    void didCreate() override;
    void layoutSubviews() override;

    void setClubId(const std::string& clubId);
    const std::string& clubId() const { return clubId_; }
    int cellType() const { return cellType_; }
    // Whether the page is online; empty: always.
    std::function<bool()> online;

    // The first page (also the pull-down, which drops a label filter), the next page (the
    // pull-up).
    void loadCellData();
    // The first page of the new applicants who chose one of the labels; the chooser the labels
    // came from closes when the list arrives.
    void loadFilterCellData(const std::vector<std::string>& labels,
                            const std::shared_ptr<kit::ViewController>& chooser);
    void loadMoreCellData();
    const std::shared_ptr<PagedList>& list() const { return list_; }
    std::vector<kit::Value> shownRows() const;

    // Edit mode of the interview page, set by the host.
    bool isEditButtonClicked = false;
    int editType = 1;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;
    // A tick records the applicant in the selection, an untick takes him out.
    void selectBtnClicked(CommunityEditCell& cell) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<kit::Label> emptyHint;

protected:
    virtual void firstPageTaken() {}

private:
    void makeList();
    std::weak_ptr<kit::ViewController> filterChooser_;
    int cellType_;
    std::string clubId_;
    std::shared_ptr<PagedList> list_;
};

class ChoseTableView : public ApplyPageView {
public:
    ChoseTableView() : ApplyPageView(0) {}
    static std::shared_ptr<ChoseTableView> choseTableView();
    std::weak_ptr<ChoseTableViewDelegate> delegate;

    void cellLeftButtonClicked(CommunityCell& cell) override;
    void cellRightButtonClicked(CommunityCell& cell) override;
    void cellUserHeadViewClicked(CommunityCell& cell) override;
    void editCellUserHeadViewClicked(CommunityEditCell& cell) override;
};

class InterviewTableView : public ApplyPageView {
public:
    InterviewTableView() : ApplyPageView(1) {}
    static std::shared_ptr<InterviewTableView> interviewTableView();
    std::weak_ptr<InterviewTableViewDelegate> delegate;

    void cellLeftButtonClicked(CommunityCell& cell) override;
    void cellRightInterviewClicked(CommunityCell& cell) override;
    void cellUserHeadViewClicked(CommunityCell& cell) override;
    void editCellUserHeadViewClicked(CommunityEditCell& cell) override;

protected:
    void firstPageTaken() override;
};

} // namespace pellak
