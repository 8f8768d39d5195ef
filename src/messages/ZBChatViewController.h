#pragma once
// The one-to-one chat: the conversation's stored messages as bubbles with time rows between them
// (a new time row when more than 60 seconds passed), the input bar that sends a text through the
// server with an optimistic row (which turns into a resend control when sending fails), the
// messages of this peer that arrive while the chat is open, and the blacklist sheet. The
// assistant's conversation (peer "100") is read-only; its notices open their targets.

#include "base/BSViewController.h"
#include "kit/foundation/Date.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class View;
} // namespace kit

namespace pellak {

struct MessageObject;
struct MessageShow;

// One row of the chat: a time row (time set) or a message row (entity and its row view).
struct ChatRow {
    std::optional<kit::Date> time;
    std::shared_ptr<MessageObject> entity;
    std::shared_ptr<kit::View> view;
};

class ZBChatViewDelegate {
public:
    virtual ~ZBChatViewDelegate() = default;
    virtual void sendMsgBtnTap(const std::string& text) = 0;
    // The name-card button of the panel under the bar, and the hold-to-talk button's press and
    // release; a delegate that has nothing to do with them need not answer.
    virtual void nameCardButtonTap() {}
    virtual void talkButtonDown() {}
    virtual void talkButtonUp() {}
};

class ZBChatCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "contentCell";
    ZBChatCell();
    void didCreate() override;
    void prepareForReuse() override;
    std::shared_ptr<kit::Button> timeButton;
    std::shared_ptr<MessageObject> entity;
};

// The resend control beside an own message that was not sent.
class UIButtonNoSend;

class ZBChatView : public kit::View,
                   public kit::TableViewDataSource,
                   public kit::TableViewDelegate,
                   public kit::TextViewDelegate,
                   public kit::ActionSheetDelegate {
public:
    static constexpr const char* kResend = "重新发送";
    static constexpr const char* kNoNetwork = "当前网络不可用，请检查你的网络设置";
    // Said over a conversation with no messages yet: an invitation to write the first one, or,
    // where nothing can be written (the assistant's notices), that there is nothing to read.
    static constexpr const char* kEmptyHint = "还没有小纸条，在下面写下第一张吧";
    static constexpr const char* kEmptyNotices = "暂无消息";

    explicit ZBChatView(const kit::Rect& frame);
    void didCreate() override;

    std::weak_ptr<ZBChatViewDelegate> delegate;
    std::vector<ChatRow>* chatArray = nullptr;
    std::optional<kit::Date> lastTime;
    std::function<void(std::int64_t headType, const std::optional<std::string>& typeId)> TapBackBlock;
    // The screen that owns the chat (for toasts and the resend's store work).
    std::weak_ptr<kit::ViewController> owner;

    std::shared_ptr<kit::TableView> tView;
    std::shared_ptr<kit::View> toolBar;
    std::shared_ptr<kit::TextView> textView;
    std::shared_ptr<kit::Button> showMoreButton;
    std::shared_ptr<kit::View> footView;
    std::shared_ptr<kit::Label> emptyHint;

    void reloadData();
    void scrollToBottom(bool animated);
    void keyboardShow();
    void hiddenTextView();
    void updateLayoutWhenKeyBoardFrameChange(double y, double height, double duration);
    void sendMsgBtnTap();
    // The panel's name-card button: tells the delegate.
    void nameCardButtonTap();
    static constexpr int kNameCardTag = 202;
    // The resend control of a message row.
    void reSendMessage(const std::shared_ptr<MessageObject>& entity);
    void resend(const std::shared_ptr<MessageObject>& entity);

    // "HH:mm" today, "MM-dd HH:mm" on another day.
    static std::string timeText(kit::Date date);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void clickedButtonAtIndex(kit::ActionSheet&, long buttonIndex) override;

private:
    void showEmptyHint();
    std::shared_ptr<MessageObject> entity_;
};

class ZBChatViewController : public BSViewController,
                             public ZBChatViewDelegate,
                             public kit::ActionSheetDelegate {
public:
    static constexpr const char* kChatChanged = "ZBChatViewController";
    static constexpr double kTimeGap = 60;

    std::shared_ptr<MessageShow> news;
    std::vector<std::shared_ptr<MessageObject>> messageObjectList;
    std::string type;
    bool isShowRigthButton = false;
    bool isDisMiss = false;

    std::vector<ChatRow> chatArray;
    std::shared_ptr<ZBChatView> chatView;
    std::optional<kit::Date> lastTime;
    bool isFirst = true;
    bool isBlack = false;
    std::optional<std::string> blackId;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void bsBackAction() override;

    void processMsgArray(const std::vector<std::shared_ptr<MessageObject>>& list);
    void messageDidSend(const std::shared_ptr<MessageObject>& message);
    void sendMsgBtnTap(const std::string& text) override;
    // The chat has no name card and no voice messages: these do nothing.
    void nameCardButtonTap() override {}
    void talkButtonDown() override {}
    void talkButtonUp() override {}
    // A new message of this conversation while the chat is open.
    void updateTableView(const kit::Value& userInfo);
    std::shared_ptr<kit::View> bubbleView(const std::string& content, bool senderIsSelf,
                                          std::int64_t headType, const std::optional<std::string>& title);
    // Whole seconds from the first date to the second (a missing first date counts as 0).
    static long showTime(const std::optional<kit::Date>& start, kit::Date end);

    // Blacklist.
    void getDetaieInfo();
    void showActionView();
    void clickedButtonAtIndex(kit::ActionSheet&, long buttonIndex) override;

    std::string peerId() const;

private:
    // Appends a time row when the message's time is more than a minute after the last one.
    void placeTime(const std::shared_ptr<MessageObject>& message, bool first);
    void takeOpenerFields();
    std::shared_ptr<kit::ActionSheet> sheet_;
};

} // namespace pellak
