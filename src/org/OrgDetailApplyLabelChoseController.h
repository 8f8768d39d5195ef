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

// One label's toggle.
class LabelChoseCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    void didCreate() override;
    void layoutSubviews() override;
    void setLabelModel(const std::shared_ptr<OrgDetailApplyLabelModel>& label, bool lit);
    const std::shared_ptr<OrgDetailApplyLabelModel>& labelModel() const { return label_; }
    bool isLit() const { return lit_; }
    std::function<void(LabelChoseCell&, bool lit)> toggled;
    std::shared_ptr<kit::Button> toggle;

private:
    void show();
    std::shared_ptr<OrgDetailApplyLabelModel> label_;
    bool lit_ = false;
};

class OrgDetailLabelView : public kit::View, public kit::TableViewDataSource, public kit::TableViewDelegate {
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
    std::function<void(const std::vector<std::string>& ids)> confirmed;
    std::function<void()> cancelled;

    void loadCellData();
    void labelBtnChoseAction(const OrgDetailApplyLabelModel& label);
    void labelBtnUnChoseAction(const OrgDetailApplyLabelModel& label);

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

class OrgDetailApplyLabelChoseController : public BSViewController {
public:
    static constexpr const char* kTitle = "组织申请标签";
    std::string clubId;
    std::weak_ptr<OrgDetailApplyLabelChoseControllerDelegate> delegate;
    std::shared_ptr<OrgDetailLabelView> labelView;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
};

} // namespace pellak
