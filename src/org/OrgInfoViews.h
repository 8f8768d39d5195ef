#pragma once
// The information tab's introduction row (InfoCell): the club's type, parent organisation and
// introduction, with an edit button for the club's officers; and the plain information tab the
// club page shows when the club administration screens give it no tab of their own.

#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "org/OrgAdminHooks.h"

#include <memory>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailVCModel;
class InfoCell;

// Hears the introduction row's edit button.
class InfoCellDelegate {
public:
    virtual ~InfoCellDelegate() = default;
    virtual void edtiBtnAction(InfoCell& cell) = 0;
};

class InfoCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseId = "DetailInfoCellId";
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;

    // Fills the row; the edit button shows for the club's officers (rights from the record).
    void setModel(const std::shared_ptr<OrgDetailVCModel>& record);
    const std::shared_ptr<OrgDetailVCModel>& model() const { return model_; }
    std::weak_ptr<InfoCellDelegate> delegate;
    // The row's height for a record: the introduction's height plus 110.
    static double heightFor(const std::shared_ptr<OrgDetailVCModel>& record);

    std::shared_ptr<kit::Label> orgInfoTitle;
    std::shared_ptr<kit::Label> typeTitle;
    std::shared_ptr<kit::Label> orgTitle;
    std::shared_ptr<kit::Label> infroduceTitle;
    std::shared_ptr<kit::Label> typeLabel;
    std::shared_ptr<kit::Label> orgLabel;
    std::shared_ptr<kit::Label> introduceLabel;
    std::shared_ptr<kit::Button> editBtn;
    std::shared_ptr<kit::View> groupInfoLine;

private:
    std::shared_ptr<OrgDetailVCModel> model_;
};

// The information tab without the administration screens: the introduction row alone.
class OrgPlainInfoTab : public OrgInfoTab,
                        public kit::TableViewDataSource,
                        public kit::TableViewDelegate,
                        public InfoCellDelegate {
public:
    using OrgInfoTab::OrgInfoTab;
    void didCreate() override;
    void layoutSubviews() override;
    void setModel(const std::shared_ptr<OrgDetailVCModel>& record) override;
    void loadData() override;
    std::shared_ptr<kit::TableView> tableView;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    // The club page opens the editing.
    void edtiBtnAction(InfoCell&) override;
};

} // namespace pellak
