#pragma once
// The "消息" tab: the conversations the store keeps for the signed-in user: one row for all
// system notices, a row of comment notices per sender, and a row per private chat, with unread
// badges. A tap opens the system notices, the comment notices or the chat and marks the row's
// messages seen; a swipe deletes a conversation (not the system row).

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct MessageShow;

class MessageMainCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "messageMainCell";
    MessageMainCell();
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::ImageView> headImage;
    std::shared_ptr<kit::Label> headTextLabe;
    std::shared_ptr<kit::Label> contentLabel;
    std::shared_ptr<kit::Label> dateTimeLabel;
    std::shared_ptr<kit::Label> numberLabel;
};

class NewMessageCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "NewMessageCell";
    NewMessageCell();
    void didCreate() override;
    void layoutSubviews() override;
    std::shared_ptr<kit::ImageView> headImage;
    std::shared_ptr<kit::Label> commentLabel;
    std::shared_ptr<kit::Label> redNumberLable;
    std::shared_ptr<kit::ImageView> logImage;
};

// The badge text of a count: nothing for 0, "99+" from 100 on.
std::optional<std::string> badgeText(std::int64_t count);

class MessageMainController : public BSViewController,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate {
public:
    static constexpr const char* kEmptyText =
        "这位童鞋，你还没有跟其他童鞋联系过哟！快去发现怎么联系别人吧！";

    std::vector<std::shared_ptr<MessageShow>> rows;
    std::shared_ptr<kit::TableView> tableView;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Rebuilds the rows from the store: the system row first, comment rows next, then the chats.
    void loadRows();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    bool canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void commitEditingStyle(kit::TableView&, kit::TableViewCellEditingStyle, const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    // No header or footer: the rows start at the list's top. A sliver of a tenth of a point would
    // show nothing, yet set every row a fifth of a pixel off the pixel grid, so that each row's
    // ground, separator, head and texts blended at their edges.
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 0.0; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 0.0; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    bool observing_ = false;
};

} // namespace pellak
