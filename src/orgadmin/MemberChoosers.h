#pragma once
// The two single-choice sheets of a club's information:
//  - OrgDetailInfoPositionController, on which an officer gives a member another position. It
//    lists the positions the officer may give, ticks the member's current one, and sends the
//    change on "确定" once a position is chosen; on success it closes and tells the information
//    tab to reload its members ("OrgDetailInfoReloadInfoData").
//  - OrgDetailInfoChoseController, the list of types or parent organisations of the information
//    editing: a touch on a name hands it back and closes the list.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "org/OrgDetialInfoEditView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

// Declared for the club page that presents the position chooser; the chooser never sends it.
class OrgDetailInfoPositionControllerDelegate {
public:
    virtual ~OrgDetailInfoPositionControllerDelegate() = default;
    virtual void getChosedName(const std::string& name, int clickType) = 0;
};

// Hears the name picked on the choice list, with the list's kind (0 type, 1 parent organisation).
class OrgDetailInfoChoseControllerDelegate {
public:
    virtual ~OrgDetailInfoChoseControllerDelegate() = default;
    virtual void getChosedName(const std::string& name, int clickType) = 0;
};

class OrgDetailInfoPositionController : public BSViewController,
                                        public kit::TableViewDataSource,
                                        public kit::TableViewDelegate,
                                        public OrgDetailInfoButtonsCellDelegate {
public:
    static constexpr double kRowHeight = 42;

    std::string currentName;
    // The positions ({id, level, name}) in the server's order; ticks the current one. Anything
    // but a list (the positions never loaded) leaves the sheet without rows, the buttons' included.
    void setDataArray(const kit::Value& positions);
    const std::vector<kit::Value>& dataArray() const { return dataArray_; }
    // The member whose position changes: `userId`, `beforepId`.
    kit::Value personInfo;
    std::string clubId;
    std::optional<kit::Value> chosedModel;
    std::vector<std::string> visibleArray;
    std::weak_ptr<OrgDetailInfoPositionControllerDelegate> delegate;

    void viewDidLoad() override;
    void choose(std::size_t index);
    void cancelBtnAction() override;
    void confirmBtnAction() override;

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    std::shared_ptr<kit::TableView> tableView;
    std::shared_ptr<kit::Button> cancelButton;
    std::shared_ptr<kit::Button> confirmButton;

private:
    void buildList();
    std::vector<kit::Value> dataArray_;
    bool positionsSet_ = false;
    std::shared_ptr<OrgDetailInfoButtonsCell> buttonsCell_;
};

class OrgDetailInfoChoseController : public BSViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
public:
    std::string currentName;
    // 0 type, 1 parent organisation; handed back unchanged.
    int clickType = 0;
    void setDataArray(std::vector<std::string> names);
    const std::vector<std::string>& dataArray() const { return dataArray_; }
    std::vector<std::string> visibleArray;
    std::string chosedName;
    std::weak_ptr<OrgDetailInfoChoseControllerDelegate> delegate;

    void viewDidLoad() override;
    void choose(std::size_t index);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    std::shared_ptr<kit::TableView> tableView;

private:
    std::vector<std::string> dataArray_;
};

} // namespace pellak
