#pragma once
// "系统通知": the assistant's notices (kinds 3 to 8) newest first. A tap opens the notice's target
// through the router; a notice that arrives while the list is shown goes on top, marked seen.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

struct MessageObject;

class SystemNotifyCell : public kit::TableViewCell {
public:
    // The link layout (kinds 4 to 7) shows the notice's title as a link line.
    SystemNotifyCell(bool isActive);
    void didCreate() override;
    void layoutSubviews() override;
    void setCell(const std::shared_ptr<MessageObject>& notice, bool isActive);
    static double caculateCellHeight(const std::shared_ptr<MessageObject>& notice, bool isActive,
                                     double width);

    std::shared_ptr<kit::Button> timeButton;
    std::shared_ptr<kit::Label> contentLable;
    std::shared_ptr<kit::Label> linkLable;
    std::shared_ptr<kit::View> backView;
    std::int64_t type = 0;

private:
    bool isActive_;
};

class SystemNotifyController : public BSViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
public:
    static constexpr const char* kLinkIdentifier = "SystemNotifyCell";
    static constexpr const char* kPlainIdentifier = "SystemNotifyCell1";

    std::vector<std::shared_ptr<MessageObject>> dataArry;
    std::shared_ptr<kit::TableView> tableView;

    static bool isActive(std::int64_t headType) { return headType >= 4 && headType <= 7; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // A notice arriving while the list is on display.
    void receive(const std::shared_ptr<MessageObject>& notice);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return dataArry.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
