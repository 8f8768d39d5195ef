#pragma once
// "系统通知": the assistant's notices (kinds 3 to 8) newest first. A tap opens the notice's target
// through the router; a notice that arrives while the list is shown goes on top, marked seen (the
// unread counter is the message centre's to recount when it shows again).

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class View;
} // namespace kit

namespace pellak {

struct MessageObject;
struct PushMessageVO;
class GeneralView;

// The card behind a link notice's text. Nothing fills it (setCell does nothing); its two height
// rules are kept for layouts that ask for them.
class NewContentView : public kit::View {
public:
    using kit::View::View;
    void didCreate() override;

    void setCell(const std::shared_ptr<PushMessageVO>&) {}
    // The text in the 15-point system font wrapped at the screen width less 20; at most 80
    // high unless showAll.
    static kit::Size caculateTextHeigh(const std::string& text, bool showAll);
    static double caculateCellHeight(const std::shared_ptr<PushMessageVO>&, bool, int) { return 75; }

    std::weak_ptr<GeneralView> genview;
    std::weak_ptr<kit::Label> contentLable;
    std::weak_ptr<kit::Button> timeButton;
    std::weak_ptr<kit::ImageView> headImage;
    std::shared_ptr<PushMessageVO> messageVO;
};

class SystemNotifyCell : public kit::TableViewCell {
public:
    // The link layout (kinds 4 to 7) shows the notice's title as a link line.
    SystemNotifyCell(bool isActive);
    void didCreate() override;
    void layoutSubviews() override;
    void setCell(const std::shared_ptr<MessageObject>& notice, bool isActive);
    // The notice's text in the 15-point system font at the screen width less 20, plus 70, plus
    // 46 with the link line or 15 without.
    static double caculateCellHeight(const std::shared_ptr<MessageObject>& notice, bool isActive);

    std::shared_ptr<kit::Button> timeButton;
    std::shared_ptr<kit::Label> contentLable;
    std::shared_ptr<kit::Label> linkLable;
    // The link layout's card is a NewContentView, the plain layout's a plain view.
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
