#pragma once
// Shipping addresses: the list screen ("收货地址管理") with one card per address and one default,
// and the edit screen ("编辑地址" / "添加新地址"). The list lives in the list screen's memory only.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class TextField;
} // namespace kit

namespace pellak {

struct addressVO {
    std::string name;
    std::string phone;
    std::string address;
    std::string isDefault; // "YES" or "NO"

    static std::shared_ptr<addressVO> createByName(const std::string& name, const std::string& phone,
                                                   const std::string& address, const std::string& isDefault);
};

class ManageCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ManageCell";
    ManageCell();
    void didCreate() override;
    std::shared_ptr<kit::View> cellBackView;
    std::shared_ptr<kit::Button> nameBtn, phoneBtn;
    std::shared_ptr<kit::Label> whereTitle;
    std::shared_ptr<kit::Button> morenBtn, editBtn, delegateBtn, whereLogBtn;
    std::shared_ptr<kit::View> otherView;
    void layoutSubviews() override;
};

class ManageAddressCon : public BSViewController,
                         public kit::TableViewDataSource,
                         public kit::TableViewDelegate {
public:
    std::shared_ptr<kit::TableView> tableview;
    std::shared_ptr<kit::Button> addButton;
    std::vector<std::shared_ptr<addressVO>> dataArray;
    // The default address's row, or -1 when no row is the default.
    std::int32_t nowDefault = 0;

    void viewDidLoad() override;
    void test();
    void addButtonClick();
    void clickMoren(std::size_t row);
    void clickEdit(std::size_t row);
    void clickDelete(std::size_t row);
    static double getHeight(const std::string& address);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return dataArray.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class EditAddressCon : public BSViewController {
public:
    std::shared_ptr<kit::TextField> manTextFiled, phoneTextFiled, zoneTextFiled, addressTextFiled;
    std::shared_ptr<addressVO> vo;
    std::string addOrEdit; // "Edit" or "add"

    void viewDidLoad() override;
    void updateUI();
    void done() {}
};

} // namespace pellak
