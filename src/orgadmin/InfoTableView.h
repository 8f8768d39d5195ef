#pragma once
// InfoTableView: the information tab ("信息") of a club's page, two rows in a pull-to-refresh
// table: the introduction (type, parent organisation, introduction, and for officers the edit
// button) and the member grid (officers first, then the members, a page of 20 members at a
// time). Officers switch the grid to edit mode, where a tile's position button and delete button
// reach the club page (the position button only for "-1", and for "1" on tiles other than its
// own). Rights come from the role in the tab's own club record, never from another club's.
//
// Member pages page on the paged-list engine, guarded: a reply counts only for the latest member
// request. A page shorter than 20 ends the grid, as do the members held reaching the club's total.

#include "kit/ui/RefreshTableView.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgInfoViews.h"
#include "org/OrgMemberGrid.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class PagedList;

class InfoTableView : public OrgInfoTab,
                      public kit::TableViewDataSource,
                      public kit::TableViewDelegate,
                      public kit::RefreshTableViewDelegate,
                      public InfoCellDelegate,
                      public InfoSecondCellDelegate {
public:
    static constexpr std::size_t kMemberPage = 20;
    static std::shared_ptr<InfoTableView> infoTableView();

    void didCreate() override;
    void layoutSubviews() override;

    // The record sets the rights and loads the positions this viewer may give.
    void setModel(const std::shared_ptr<OrgDetailVCModel>& record) override;
    void loadData() override;
    void loadMoreData();
    void loadPositions();
    void reloadInfoData() { loadData(); }

    // The viewer's role in this club ("0" until the record says otherwise).
    std::string role() const;
    bool mayEdit() const;

    // The officers (from the first page) and the members shown.
    std::vector<kit::Value> topInfoModel;
    std::vector<kit::Value> normalInfoModel;
    kit::Value positionModel;
    bool editMode() const;
    const std::shared_ptr<PagedList>& list() const { return list_; }

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;
    // Officers' edit button: the club page opens the editing.
    void edtiBtnAction(InfoCell& cell) override;
    void choseLevelBtnAction(CollectionEditCell& tile, const kit::Value& positions) override;
    void deletePersonBtnAction(CollectionEditCell& tile) override;
    void headerClicked(const std::string& userId, const std::string& header, const std::string& name,
                       const std::string& sex) override;

    std::shared_ptr<kit::RefreshTableView> tableView;
    std::shared_ptr<InfoCell> infoCell;
    std::shared_ptr<InfoSecondCell> secondCell;

private:
    void makeList();
    void showRows();
    double gridHeight() const;
    std::shared_ptr<PagedList> list_;
    std::shared_ptr<void> positionHandle_;
};

} // namespace pellak
