#pragma once
// The application label chooser ("组织申请标签"): the club's labels as toggles under a hint, with
// cancel and confirm. It only collects the ids of the lit labels, in the order they were lit, and
// hands them to its opener, which decides what they are for.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailApplyLabelModel;
class OrgDetailApplyLabelChoseController;

class LabelChoseCell;

// What a label row reports: lit, or put out again; the row's labelModel names the label.
class LabelChoseCellDelegate {
public:
    virtual ~LabelChoseCellDelegate() = default;
    virtual void labelBtnChoseAction(LabelChoseCell& cell) = 0;
    virtual void labelBtnUnChoseAction(LabelChoseCell& cell) = 0;
};

// One label's toggle: grey #959595 while unlit, #32CBBA lit; a tap tells the delegate first and
// then flips the flag.
class LabelChoseCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    // A reused row is given the lit state of the label it now carries.
    void setLabelModel(const std::shared_ptr<OrgDetailApplyLabelModel>& label, bool lit);
    const std::shared_ptr<OrgDetailApplyLabelModel>& labelModel() const { return label_; }
    void labelBtnClicked();
    bool isLabelBtnClicked = false;
    std::weak_ptr<LabelChoseCellDelegate> delegate;
    std::shared_ptr<kit::Button> labelBtn;

private:
    void paint(bool lit);
    std::shared_ptr<OrgDetailApplyLabelModel> label_;
};

// What the label view reports to its screen: confirm with the lit ids, or cancel.
class OrgDetailLabelViewDelegate {
public:
    virtual ~OrgDetailLabelViewDelegate() = default;
    virtual void labelChoseConfirmBtnLCicked(const std::vector<std::string>& ids) = 0;
    virtual void labelChoseCancelBtnClicked() = 0;
};

class OrgDetailLabelView : public kit::View,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public LabelChoseCellDelegate {
public:
    static constexpr const char* kHint = "请点击下面标签进行信息确认(点亮即代表符合条件)";
    static std::shared_ptr<OrgDetailLabelView> orgDetailLabelView();
    using kit::View::View;
    void didCreate() override;
    void layoutSubviews() override;

    std::string clubId;
    std::vector<std::shared_ptr<OrgDetailApplyLabelModel>> labelModel;
    // The ids of the lit labels, in the order they were lit.
    std::vector<std::string> selectedLabels;
    std::shared_ptr<kit::Label> titleLabel;
    std::shared_ptr<kit::TableView> tableView;
    std::shared_ptr<kit::Button> cancelBtn;
    std::shared_ptr<kit::Button> confirmBtn;
    std::weak_ptr<OrgDetailLabelViewDelegate> delegate;

    void loadCellData();
    void confirmBtnClicked();
    void cancelBtnClicked();
    void labelBtnChoseAction(LabelChoseCell& cell) override;
    void labelBtnUnChoseAction(LabelChoseCell& cell) override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class OrgDetailApplyLabelChoseControllerDelegate {
public:
    virtual ~OrgDetailApplyLabelChoseControllerDelegate() = default;
    virtual void labelConfirmAction(const std::vector<std::string>& ids,
                                    const std::shared_ptr<OrgDetailApplyLabelChoseController>& chooser) = 0;
};

class OrgDetailApplyLabelChoseController : public BSViewController, public OrgDetailLabelViewDelegate {
public:
    static constexpr const char* kTitle = "组织申请标签";
    std::string clubId;
    std::weak_ptr<OrgDetailApplyLabelChoseControllerDelegate> delegate;
    std::shared_ptr<OrgDetailLabelView> labelView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void labelChoseConfirmBtnLCicked(const std::vector<std::string>& ids) override;
    void labelChoseCancelBtnClicked() override;
};

} // namespace pellak
