/*
 * Runs a one-to-one chat: a view with the message table and typing bar, and a controller that owns
 * the rows and talks to the store and the server. The controller turns messages into time rows and
 * bubble rows in chatArray, which the view reads through a plain pointer and must be told to
 * reload. Typed text goes from the view through its delegate to the controller, which shows the
 * message before sending it. Received messages, blacklist answers and keyboard moves come as
 * notifications. Both sides keep a lastTime, and whoever changes it has to pass it to the other.
 */
#include "messages/ZBChatViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/String+XTSize.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/MessageObject.h"
#include "Entity/MessageShow.h"
#include "kit/foundation/Calendar.h"
#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/TextMeasurer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "messages/MessageCalls.h"
#include "messages/MessageIntake.h"
#include "messages/MessageService.h"
#include "net/NetworkObject.h"
#include "net/PortAPI+Account.h"
#include "store/ObjectStore.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

// The typing bar, the status and navigation bars above the chat, the panel below the bar, and the
// widest a bubble's text may run before it wraps.
constexpr double kBarHeight = 44;
constexpr double kNavHeight = 64;
constexpr double kPanelHeight = 138;
constexpr double kWrapWidth = 210;

// One formatter, built on first use, both writes the time of a sent message and reads stored times
// back, so the two formats cannot drift apart.
const kit::DateFormatter& timeFormatter() {
    static const kit::DateFormatter formatter("yyyy-MM-dd HH:mm:ss");
    return formatter;
}

// Missing or empty text gives no date; callers then leave out the time row and keep the last known
// time.
std::optional<kit::Date> parseTime(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return timeFormatter().dateFromString(*text);
}

kit::Size screenSize() {
    return kit::Screen::main().bounds().size;
}

} // namespace

// The mark beside an own message that was not sent. It holds the message it stands for;
// cellForRowAtIndexPath adds it and prepareForReuse takes it away together with the bubble.
class UIButtonNoSend : public kit::Button {
public:
    UIButtonNoSend() : kit::Button(kit::ButtonType::Custom) {}
    std::shared_ptr<MessageObject> entity;
};

// ---- Cell ---------------------------------------------------------------------------------------

ZBChatCell::ZBChatCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

void ZBChatCell::didCreate() {
    kit::TableViewCell::didCreate();
    setBackgroundColor(kit::Color::clearColor());
    contentView()->setBackgroundColor(kit::Color::clearColor());
    timeButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    timeButton->titleLabel()->setFont(kit::Font::systemFont(12));
    timeButton->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    timeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("c7c7c7")));
    timeButton->layer.cornerRadius = 4;
    timeButton->setHidden(true);
    contentView()->addSubview(timeButton);
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

// Everything except the time badge is taken out, because bubbles and unsent marks are added afresh
// for each row. The loop runs over the list taken beforehand, as removing views changes the
// content view's own list.
void ZBChatCell::prepareForReuse() {
    kit::TableViewCell::prepareForReuse();
    // A reused cell keeps nothing of the row it showed before.
    const auto shown = contentView()->subviews();
    for (const auto& view : shown) {
        if (view != timeButton) {
            view->removeFromSuperview();
        }
    }
    timeButton->setHidden(true);
    entity.reset();
}

// ---- Chat view ----------------------------------------------------------------------------------

ZBChatView::ZBChatView(const kit::Rect& frame) : kit::View(frame) {}

// Lays the parts out in the area below the navigation bar. On a screen 568 high the table covers 0
// to 460, the typing bar 460 to 504, and the panel 504 to 642, just past the visible bottom edge.
// The panel comes into sight when the keyboard moves the bar up and later goes down again. The
// controller makes this view taller by the panel's height to hold it.
void ZBChatView::didCreate() {
    kit::View::didCreate();
    const auto screen = screenSize();
    const double w = screen.width;
    const double h = screen.height;
    tView = kit::create<kit::TableView>(kit::Rect(0, 0, w, h - kNavHeight - kBarHeight),
                                        kit::TableViewStyle::Plain);
    tView->setBackgroundColor(Custom::colorWithHexString(kit::Value("#E3E1E2")));
    tView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tView->setTableFooterView(kit::create<kit::View>(kit::Rect()));
    emptyHint = kit::create<kit::Label>(kit::Rect(0, 0, w, 60));
    emptyHint->setFont(kit::Font::systemFont(14));
    emptyHint->setTextColor(Custom::colorWithHexString(kit::Value("#999999")));
    emptyHint->setTextAlignment(kit::TextAlignment::Center);
    emptyHint->setNumberOfLines(0);
    // The hint lies in the table's background view, behind the rows.
    auto behind = kit::create<kit::View>(tView->bounds());
    behind->addSubview(emptyHint);
    tView->setBackgroundView(behind);
    addSubview(tView);
    toolBar = kit::create<kit::View>(kit::Rect(0, h - kNavHeight - kBarHeight, w, kBarHeight));
    toolBar->setBackgroundColor(Custom::colorWithHexString(kit::Value("ededed")));
    addSubview(toolBar);
    textView = kit::create<kit::TextView>(kit::Rect(9, 6, w - 50, 32));
    textView->setFont(kit::Font::systemFont(14));
    textView->returnKeyType = kit::ReturnKeyType::Send;
    textView->layer.cornerRadius = 1;
    textView->setClipsToBounds(true);
    toolBar->addSubview(textView);
    showMoreButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    showMoreButton->setFrame(kit::Rect(w - 40, 2, 40, 40));
    showMoreButton->setImage(kit::Image::named("chat_bottom_up_nor"));
    showMoreButton->setImageEdgeInsets(kit::EdgeInsets(7, 7, 7, 7));
    // A tap here sends the typed text, just as the Return key does.
    showMoreButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<ZBChatView>(), [](ZBChatView& self, kit::Control&) { self.sendMsgBtnTap(); }));
    toolBar->addSubview(showMoreButton);
    footView = kit::create<kit::View>(kit::Rect(0, h - kNavHeight, w, kPanelHeight));
    footView->setBackgroundColor(kit::Color(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
    auto nameCard = kit::Button::buttonWithType(kit::ButtonType::Custom);
    nameCard->tag = kNameCardTag;
    nameCard->setFrame(kit::Rect(23, 23, 56, 90));
    nameCard->setImage(kit::Image::named("nameCard"));
    nameCard->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<ZBChatView>(),
                                    [](ZBChatView& self, kit::Control&) { self.nameCardButtonTap(); }));
    footView->addSubview(nameCard);
    addSubview(footView);
    tView->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<ZBChatView>()));
    tView->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<ZBChatView>()));
    textView->delegate = std::static_pointer_cast<kit::TextViewDelegate>(sharedAs<ZBChatView>());
    // Comes last, as the hint reads toolBar to choose its text. chatArray is not set yet at this
    // point, which counts as empty.
    showEmptyHint();
}

// Use this instead of reloading the table directly after a change to the rows, or the hint may
// stay over a filled list or be missing from an empty one.
void ZBChatView::reloadData() {
    tView->reloadData();
    showEmptyHint();
}

// A conversation with no rows says why it is empty, near the top where the keyboard leaves it in
// sight.
void ZBChatView::showEmptyHint() {
    const bool empty = !chatArray || chatArray->empty();
    emptyHint->setText(std::string(toolBar->isHidden() ? kEmptyNotices : kEmptyHint));
    emptyHint->setHidden(!empty);
}

void ZBChatView::scrollToBottom(bool animated) {
    // The size is unsigned, so on an empty list the last row's index would wrap round to a huge
    // number.
    if (chatArray && !chatArray->empty()) {
        tView->scrollToRowAtIndexPath(kit::IndexPath(0, chatArray->size() - 1),
                                      kit::TableViewScrollPosition::Bottom, animated);
    }
}

void ZBChatView::keyboardShow() {
    if (!toolBar->isHidden()) {
        textView->becomeFirstResponder();
    }
}

// Turns the chat into a list for reading only. The hidden bar serves as the flag for this:
// keyboardShow and the keyboard layout do nothing from then on, and the hint changes its text. The
// table gains the 44 points of the bar.
void ZBChatView::hiddenTextView() {
    toolBar->setHidden(true);
    const auto screen = screenSize();
    tView->setFrame(kit::Rect(0, 0, screen.width, screen.height - kNavHeight));
    showEmptyHint();
}

// Moves the bar to the keyboard's top edge and shortens the table by the same amount. With a
// screen 568 high and a keyboard of 216, the table is 568 - 64 - 44 - 216 = 244 high and the bar
// starts at 244. A keyboard whose top is at or below the screen's bottom is leaving, and both go
// back to their resting places.
void ZBChatView::updateLayoutWhenKeyBoardFrameChange(double y, double height, double duration) {
    if (toolBar->isHidden()) {
        return;
    }
    const auto screen = screenSize();
    const double w = screen.width;
    const double h = screen.height;
    const double bar = toolBar->frame().height();
    const bool leaving = y >= h;
    kit::View::animate(duration, [this, leaving, w, h, bar, height] {
        if (leaving) {
            tView->setFrame(kit::Rect(0, 0, w, h - kNavHeight - kBarHeight));
            toolBar->setFrame(kit::Rect(0, h - kNavHeight - bar, w, bar));
        } else {
            tView->setFrame(kit::Rect(0, 0, w, h - kNavHeight - kBarHeight - height));
            toolBar->setFrame(kit::Rect(0, h - kNavHeight - bar - height, w, bar));
        }
        // Set after the bar, because the panel hangs from the bar's new bottom edge.
        footView->setFrame(kit::Rect(0, toolBar->frame().maxY(), w, kPanelHeight));
    });
    // A shorter table would otherwise hide the latest messages behind the keyboard.
    scrollToBottom(true);
}

// The text is copied before the field is cleared. The field is emptied whether or not a delegate
// took the text.
void ZBChatView::sendMsgBtnTap() {
    const std::string text = textView->text();
    if (auto target = delegate.lock()) {
        target->sendMsgBtnTap(text);
    }
    textView->setText("");
}

void ZBChatView::nameCardButtonTap() {
    if (auto target = delegate.lock()) {
        target->nameCardButtonTap();
    }
}

// The Return key arrives as a replacement of exactly one newline: it sends, and false keeps the
// newline out of the field. Pasted text that merely contains newlines goes in unchanged.
bool ZBChatView::shouldChangeTextInRange(kit::TextView&, kit::Range, const std::string& replacement) {
    if (replacement == "\n") {
        sendMsgBtnTap();
        return false;
    }
    return true;
}

// Day, month and year must all match today's; the day alone would also match the same day of
// another month. Today's times show hours and minutes, others the month and day as well.
std::string ZBChatView::timeText(kit::Date date) {
    const auto calendar = kit::Calendar::current();
    const bool today = calendar.component(kit::CalendarUnit::Day, date) ==
                           calendar.component(kit::CalendarUnit::Day, kit::Date::now()) &&
                       calendar.component(kit::CalendarUnit::Month, date) ==
                           calendar.component(kit::CalendarUnit::Month, kit::Date::now()) &&
                       calendar.component(kit::CalendarUnit::Year, date) ==
                           calendar.component(kit::CalendarUnit::Year, kit::Date::now());
    return kit::DateFormatter(today ? "HH:mm" : "MM-dd HH:mm").stringFromDate(date);
}

std::size_t ZBChatView::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return chatArray ? chatArray->size() : 0;
}

std::optional<double> ZBChatView::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (!chatArray || path.row >= chatArray->size()) {
        return 0.0;
    }
    const auto& row = (*chatArray)[path.row];
    // A time row is the 20-point badge with 5 above and 5 below. A message row is as high as its
    // bubble view, made beforehand by bubbleView, with 10 points of space to the next.
    return row.time ? 30.0 : row.view->frame().height() + 10;
}

std::shared_ptr<kit::TableViewCell> ZBChatView::cellForRowAtIndexPath(kit::TableView& table,
                                                                      const kit::IndexPath& path) {
    auto cell = std::dynamic_pointer_cast<ZBChatCell>(
        table.dequeueReusableCellWithIdentifier(ZBChatCell::kIdentifier));
    if (!cell) {
        cell = kit::create<ZBChatCell>();
    } else {
        // Must run before the row is filled, or the bubble and unsent mark of the cell's former
        // row would stay beneath the new ones.
        cell->prepareForReuse();
    }
    const auto& row = chatArray->at(path.row);
    const double width = table.bounds().width();
    if (row.time) {
        const std::string text = timeText(*row.time);
        // The badge is as wide as its text and 6 points more, and centred in the table.
        const double textWidth = XTSize::sizeWithFontByHeight(text, kit::Font::systemFont(12), 20).width + 6;
        cell->timeButton->setTitle(text, kit::ControlStateNormal);
        cell->timeButton->setFrame(kit::Rect((width - textWidth) * 0.5, 5, textWidth, 20));
        cell->timeButton->setHidden(false);
        return cell;
    }
    cell->entity = row.entity;
    // Own messages whose send failed get a button to send them again, in the 30 points left of the
    // bubble and level with its bottom. A row view 35 high puts it at y = 5.
    if (row.entity && row.entity->isSelf && !row.entity->isSendSuccess) {
        auto control = kit::create<UIButtonNoSend>();
        control->entity = row.entity;
        const auto frame = row.view->frame();
        control->setFrame(kit::Rect(frame.x() - 30, frame.height() - 30, 30, 30));
        control->setImage(kit::Image::named("message_no_send"));
        control->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<ZBChatView>(), [weakEntity = std::weak_ptr(row.entity)](
                                                                   ZBChatView& self, kit::Control&) {
                               if (auto entity = weakEntity.lock()) {
                                   self.reSendMessage(entity);
                               }
                           }));
        cell->contentView()->addSubview(control);
    }
    // The bubble view belongs to the row and is used again whenever the row comes into sight, so
    // it may still sit in the cell that showed it last.
    row.view->removeFromSuperview();
    cell->contentView()->addSubview(row.view);
    return cell;
}

// Any tap on a row closes the keyboard first. Time rows carry no message, and kind 1, the kind
// given to typed messages, has no target to open; the rest are passed to the controller's block.
void ZBChatView::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    endEditing(true);
    if (!chatArray || path.row >= chatArray->size()) {
        return;
    }
    const auto& row = (*chatArray)[path.row];
    if (row.entity && row.entity->headType != 1 && TapBackBlock) {
        TapBackBlock(row.entity->headType, row.entity->typeId);
    }
}

// Asks before sending again. The message is remembered in entity_, because the sheet's answer
// brings back a button index and not the message. Without a network the person gets a toast and no
// sheet.
void ZBChatView::reSendMessage(const std::shared_ptr<MessageObject>& entity) {
    endEditing(true);
    if (!NetworkObject::isReachable()) {
        kit::ToastCenter::defaultCenter().addToast(std::string(kNoNetwork));
        return;
    }
    entity_ = entity;
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<ZBChatView>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{kResend});
    sheet->showInView(sharedAs<kit::View>());
}

void ZBChatView::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    // The sheet has one button besides cancel; every other index means the person backed out.
    if (buttonIndex != sheet.firstOtherButtonIndex() || !entity_) {
        return;
    }
    resend(entity_);
}

// Sends the message again and, on success, moves its row to the end of the list under its new id.
// The work is split in two: the first step updates the store and the message without needing the
// view, the second rearranges the view's rows. On failure the rows stay as they are.
void ZBChatView::resend(const std::shared_ptr<MessageObject>& entity) {
    MyMBProgressHUD::showView(std::nullopt, sharedAs<kit::View>());
    // Taken before the call, since success overwrites the message's id while the store still has
    // to find the record by the old one.
    const std::string oldId = entity->messageId.value_or("");
    MessageCalls::sendReUserMessage(
        *this, entity,
        kit::weaklyAfter(
            [entity, oldId](const std::string& newId) {
                MessageService::sharedInstance()->updateNotSendMessage(
                    newId, oldId, entity->messageTime.value_or(""), ObjectStore::context());
                // The row shares this object, so the check for repeated messages in
                // updateTableView compares against the new id from here on.
                entity->messageId = newId;
                MyMBProgressHUD::hidden();
            },
            sharedAs<ZBChatView>(),
            [entity](const std::shared_ptr<ZBChatView>& self, const std::string&) {
                if (!self->chatArray) {
                    return;
                }
                auto& rows = *self->chatArray;
                auto found = std::find_if(rows.begin(), rows.end(),
                                          [&](const ChatRow& row) { return row.entity == entity; });
                // The rows may have been rebuilt while the answer was on its way; if the message
                // is no longer among them, there is nothing to move.
                if (found == rows.end()) {
                    return;
                }
                // Copied first, because erasing makes the iterator invalid.
                ChatRow moved = *found;
                rows.erase(found);
                // A time row left with no message under it goes too.
                if (!rows.empty() && rows.back().time) {
                    rows.pop_back();
                }
                if (auto when = parseTime(entity->messageTime)) {
                    // The same gap rule as placeTime, measured here from the view's own lastTime.
                    if (ZBChatViewController::showTime(self->lastTime, *when) >
                        ZBChatViewController::kTimeGap) {
                        rows.push_back(ChatRow{*when, nullptr, nullptr});
                    }
                    self->lastTime = *when;
                    // The controller's lastTime decides the time row of the next message; its
                    // observer for this notification takes the value over.
                    kit::NotificationCenter::defaultCenter().post(
                        "UpdateTimeMessage", nullptr,
                        kit::Value(kit::Dictionary{{"lastTime", kit::Value(*when)}}));
                }
                rows.push_back(moved);
                // The list stays where the person left it: the resent message now ends it.
                self->reloadData();
                kit::NotificationCenter::defaultCenter().post("ReSendMessage");
            }),
        [](const std::string& text) {
            MyMBProgressHUD::hidden();
            // An error without a text of its own shows the general server error.
            kit::ToastCenter::defaultCenter().addToast(
                Formatter::isNullOrEmpty(kit::Value(text)) ? std::string(MessageCalls::kServerError) : text);
        });
}

// ---- Chat screen --------------------------------------------------------------------------------

long ZBChatViewController::showTime(const std::optional<kit::Date>& start, kit::Date end) {
    const auto first = start ? static_cast<long>(start->timeIntervalSince1970()) : 0L;
    return static_cast<long>(end.timeIntervalSince1970()) - first;
}

std::string ZBChatViewController::peerId() const {
    return news ? news->otherId.value_or("") : "";
}

// Two ways lead in. An opener that sets news has to fill messageObjectList, type and the two flags
// itself, since this returns at once. Otherwise the attached otherId picks the conversation from
// the store, and the attached name and picture replace the stored ones when they are not empty.
void ZBChatViewController::takeOpenerFields() {
    if (news) {
        return;
    }
    // Opened by name (a user page, a detail, the bridge): the conversation comes from the store.
    const std::string otherId = attached("otherId").stringValue();
    news = MessageService::sharedInstance()->selectMessageByOtherId(otherId, ObjectStore::context());
    if (const auto name = attached("userName"); name.isText() && !name.stringValue().empty()) {
        news->userName = name.stringValue();
    }
    if (const auto picture = attached("imageURL"); picture.isText() && !picture.stringValue().empty()) {
        news->imageURL = picture.stringValue();
    }
    messageObjectList = news->messageObjectList;
    type = attached("type").stringValue();
    isShowRigthButton = attached("isShowRigthButton").boolValue();
    isDisMiss = attached("isDisMiss").boolValue();
}

// The order matters: the opener's fields come first because peerId and the title read news, then
// the chat view with its links to this controller, then the rows, since filling them reloads the
// view. The observers follow, as their handlers use the chat view as well.
void ZBChatViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    takeOpenerFields();
    // After this the attached id matches the peer whichever way the chat was opened.
    attach("otherId", kit::Value(peerId()));
    // This screen moves its own bar with the keyboard, so the shared manager is switched off until
    // bsBackAction switches it on again.
    kit::KeyboardManager::sharedManager()->enable = false;
    // The panel's grey shows where the keyboard rises.
    view()->setBackgroundColor(kit::Color(230 / 255.0, 230 / 255.0, 230 / 255.0, 1));
    chatArray.clear();
    const auto screen = screenSize();
    chatView =
        kit::create<ZBChatView>(kit::Rect(0, 0, screen.width, screen.height - kNavHeight + kPanelHeight));
    // A plain pointer into this controller: the view sees changes to the rows without a copy, and
    // chatArray has to outlive the view's use of it.
    chatView->chatArray = &chatArray;
    chatView->delegate = std::static_pointer_cast<ZBChatViewDelegate>(sharedAs<ZBChatViewController>());
    chatView->owner = sharedAs<kit::ViewController>();
    const auto owner = sharedAs<ZBChatViewController>();
    chatView->TapBackBlock = kit::weakly(
        owner, [](ZBChatViewController& self, std::int64_t headType,
                  const std::optional<std::string>& typeId) { self.toConByMessage(headType, typeId); });
    view()->addSubview(chatView);
    if (!messageObjectList.empty()) {
        processMsgArray(messageObjectList);
    }
    auto& center = kit::NotificationCenter::defaultCenter();
    center.addObserver(owner, kChatChanged, nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           self.updateTableView(note.userInfo);
                       }));
    setTitle(news->userName);
    // The answer to the question getDetaieInfo asked. It is remembered by clearing isFirst, so
    // later taps on the menu open the sheet without asking again. The record id is text, and a
    // number other than 0 means the peer is blacklisted.
    center.addObserver(owner, "SelectIsBlackUserSuccess", nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           // The answer is for this chat only when it names this peer (or names
                           // none).
                           const auto peer = note.userInfo["otherId"];
                           if (!peer.isNil() && peer.stringValue() != self.peerId()) {
                               return;
                           }
                           self.blackId = note.userInfo["blackId"].stringValue();
                           self.isBlack = kit::Value(*self.blackId).integerValue() != 0;
                           self.isFirst = false;
                           self.showActionView();
                       }));
    center.addObserver(owner, "AddBlackSuccess", nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           const auto peer = note.userInfo["otherId"];
                           if (!peer.isNil() && peer.stringValue() != self.peerId()) {
                               return;
                           }
                           // Set, not flipped: an add gives a record id, a removal none.
                           const auto id = note.userInfo["blackId"];
                           self.blackId =
                               id.isNil() ? std::nullopt : std::optional<std::string>(id.stringValue());
                           self.isBlack = self.blackId && kit::Value(*self.blackId).integerValue() != 0;
                       }));
    // Sent by the view after a resend has moved a message to the end; a value that is not a date
    // is ignored.
    center.addObserver(owner, "UpdateTimeMessage", nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           if (note.userInfo["lastTime"].isDate()) {
                               self.lastTime = note.userInfo["lastTime"].date();
                           }
                       }));
    center.addObserver(owner, kit::KeyboardWillShowNotification, nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           const auto end = kit::rectValue(note.userInfo[kit::KeyboardFrameEndUserInfoKey]);
                           self.chatView->updateLayoutWhenKeyBoardFrameChange(
                               end.y(), end.height(),
                               note.userInfo[kit::KeyboardAnimationDurationUserInfoKey].doubleValue());
                       }));
    center.addObserver(owner, kit::KeyboardWillHideNotification, nullptr,
                       kit::weakly(owner, [](ZBChatViewController& self, const kit::Notification& note) {
                           // The screen's height as the keyboard's top edge selects the branch
                           // that puts the bar back at the bottom.
                           self.chatView->updateLayoutWhenKeyBoardFrameChange(
                               screenSize().height, 0,
                               note.userInfo[kit::KeyboardAnimationDurationUserInfoKey].doubleValue());
                       }));
    if (isDisMiss) {
        // Presented on a stack of its own, the chat is that stack's root: its back arrow closes it.
        NavBar::setLeftButtonWithImage(
            sharedAs<kit::ViewController>(), kit::Image::named("common_navbar_back_nor"),
            kit::Image::named("common_navbar_back_hl"), std::nullopt,
            kit::weakly(owner, [](ZBChatViewController& self) { self.bsBackAction(); }));
    }
    // Peer 100 cannot be written to: the typing bar goes, and no menu is offered. For others the
    // menu needs both the opener's flag and a peer number other than 0, as the blacklist works on
    // that peer.
    if (kit::Value(peerId()).integerValue() == 100) {
        chatView->hiddenTextView();
    } else if (isShowRigthButton && kit::Value(peerId()).integerValue() != 0) {
        NavBar::setRightButtonWithTitle(
            sharedAs<kit::ViewController>(), std::string("•••"),
            kit::weakly(owner, [](ZBChatViewController& self) { self.getDetaieInfo(); }));
    }
}

// Seen messages are written to the store before the recount, so that the new unread figure leaves
// them out. Clearing the list keeps a later appearance from doing the work again. The keyboard
// then opens by itself unless the typing bar is hidden.
void ZBChatViewController::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    // Whatever of this chat was unseen has now been seen.
    if (news && !news->notSeeIDList.empty()) {
        MessageService::sharedInstance()->updateNotSeeMessage(news->notSeeIDList, ObjectStore::context());
        news->notSeeIDList.clear();
        MessageIntake::recountUnread();
        kit::NotificationCenter::defaultCenter().post("ReSendMessage");
    }
    chatView->keyboardShow();
}

// Editing ends before the screen goes, so the keyboard leaves with it. A presented chat is
// dismissed; a pushed one goes back to the root of its stack, past any screens in between.
void ZBChatViewController::bsBackAction() {
    view()->endEditing(true);
    if (isDisMiss) {
        dismissViewController(true);
    } else if (auto stack = navigationController()) {
        stack->popToRootViewController(true);
    }
    kit::KeyboardManager::sharedManager()->enable = true;
}

// Puts a time row before the message when it is the first or comes more than kTimeGap seconds
// after the one before. lastTime moves on with each readable time, even where no row is added, so
// the gap is measured between neighbouring messages and not from the last time shown. Call it
// before adding the message's own row.
void ZBChatViewController::placeTime(const std::shared_ptr<MessageObject>& message, bool first) {
    auto when = parseTime(message->messageTime);
    if (!when) {
        return;
    }
    if (first || showTime(lastTime, *when) > kTimeGap) {
        chatArray.push_back(ChatRow{*when, nullptr, nullptr});
    }
    lastTime = *when;
    // The view needs the same value when it places a resent message.
    chatView->lastTime = lastTime;
}

// Appends to chatArray without clearing it; a caller that rebuilds the list clears the rows and
// lastTime first. With lastTime empty, the first message gets a time row if its time can be read.
// The table is reloaded once, after the whole list.
void ZBChatViewController::processMsgArray(const std::vector<std::shared_ptr<MessageObject>>& list) {
    bool first = true;
    for (const auto& message : list) {
        placeTime(message, first && !lastTime);
        first = false;
        chatArray.push_back(ChatRow{std::nullopt, message,
                                    bubbleView(message->messageContent.value_or(""), message->isSelf,
                                               message->headType, message->title)});
    }
    chatView->reloadData();
    chatView->scrollToBottom(true);
}

// Adds one message at the end, sent or received: sendMsgBtnTap and updateTableView both come
// through here, and isSelf picks the side of the bubble.
void ZBChatViewController::messageDidSend(const std::shared_ptr<MessageObject>& message) {
    placeTime(message, false);
    chatArray.push_back(ChatRow{std::nullopt, message,
                                bubbleView(message->messageContent.value_or(""), message->isSelf,
                                           message->headType, message->title)});
    chatView->reloadData();
    chatView->scrollToBottom(true);
}

// Builds the message, shows it and then sends it, so the person sees it without waiting for the
// server. Empty text, or a chat without a conversation, sends nothing.
void ZBChatViewController::sendMsgBtnTap(const std::string& text) {
    if (text.empty() || !news) {
        return;
    }
    const std::string now = timeFormatter().stringFromDate(kit::Date::now());
    auto message = MessageObject::create();
    message->headType = 1;
    message->userId = MessageService::owner();
    message->otherId = news->otherId;
    message->messageContent = text;
    message->isSelf = true;
    message->messageTime = now;
    // Assumed sent while the call is out, so no unsent mark appears yet. The table is reloaded on
    // either outcome, and the mark then follows this flag as it stands on the shared object.
    message->isSendSuccess = true;
    message->imgUrl = news->imageURL;
    message->userName = news->userName;
    // The first ten characters of the time, the yyyy-MM-dd part.
    message->messageDate = kit::text::substr16(now, 0, 10);
    message->isSeeMessage = true;
    message->isLast = true;
    // Its own id until the server's replaces it: two sends within a second must not share one.
    message->messageId = MessageService::localMessageId();
    messageDidSend(message);
    auto reload = kit::weakly(sharedAs<ZBChatViewController>(),
                              [](ZBChatViewController& self) { self.chatView->reloadData(); });
    MessageCalls::sendUserMessage(*this, news, text, message, reload, reload);
}

// Handles two kinds of change. Without a dictionary, or with a filled "updateTableView" entry, the
// rows are rebuilt from messageObjectList. Otherwise the notification is taken as one received
// message, which is shown if it comes from this peer.
void ZBChatViewController::updateTableView(const kit::Value& userInfo) {
    if (!userInfo.isDictionary() || !Formatter::isNullOrEmpty(userInfo["updateTableView"])) {
        chatArray.clear();
        // Forgetting the last time lets the rebuilt list start with a time row again.
        lastTime.reset();
        if (!messageObjectList.empty()) {
            processMsgArray(messageObjectList);
        }
        // Needed for an empty list, where processMsgArray and its reload are skipped.
        chatView->reloadData();
        setTitle(news->userName);
        return;
    }
    auto message = userInfo["receiveMessage"].objectAs<MessageObject>();
    if (!message || message->otherId.value_or("") != peerId()) {
        return;
    }
    // Shown once, however often it is announced.
    for (const auto& row : chatArray) {
        // Rows without a message or without an id are passed over, so two missing ids do not count
        // as the same message.
        if (row.entity && row.entity->messageId && row.entity->messageId == message->messageId) {
            return;
        }
    }
    // Kept in the list too, so that a later rebuild still shows it.
    messageObjectList.push_back(message);
    messageDidSend(message);
    // The chat is open, so the message counts as seen; the store is updated before the unread
    // count is taken again.
    MessageService::sharedInstance()->updateSeeMessage(
        message->messageId.value_or(""), message->messageTime.value_or(""), ObjectStore::context());
    MessageIntake::recountUnread();
    setTitle(news->userName);
}

// Builds the whole view of a message row: bubble, avatar, text and, for a peer's notices, a link
// line. Text is measured first, then the bubble is sized round it, then the row round both. The
// frame it leaves on the row is what heightForRowAtIndexPath reads and what places the unsent
// mark.
std::shared_ptr<kit::View> ZBChatViewController::bubbleView(const std::string& content, bool senderIsSelf,
                                                            std::int64_t headType,
                                                            const std::optional<std::string>& title) {
    const double screenWidth = screenSize().width;
    auto label = kit::create<kit::Label>(kit::Rect());
    label->setFont(kit::Font::systemFont(15));
    label->setNumberOfLines(0);
    label->setLineBreakMode(kit::LineBreakMode::CharWrap);
    label->setBackgroundColor(kit::Color::clearColor());
    label->setTextColor(senderIsSelf ? kit::Color::blackColor()
                                     : kit::Color(32 / 255.0, 32 / 255.0, 32 / 255.0, 1));
    label->setText(content);
    // Measured with the label's own font and wrapping, at any height. Rounding up keeps a fraction
    // of a point from pushing the last character onto a new line.
    const auto size = kit::TextMeasurer::current()->boundingSize(
        content, kit::Font::systemFont(15), kit::Size(kWrapWidth, 1e9), kit::LineBreakMode::CharWrap);
    const double cw = std::ceil(size.width);
    const double ch = std::ceil(size.height);
    auto row = kit::create<kit::View>(kit::Rect());
    row->setBackgroundColor(kit::Color::clearColor());
    auto bubble = kit::create<kit::ImageView>(kit::Rect());
    bubble->userInteractionEnabled = true;
    // Stretched between its caps, so that the tail and the rounded corners keep their size and the
    // text stands inside the bubble at any length.
    if (auto picture = kit::Image::named(senderIsSelf ? "chatto_bg_normal" : "chatfrom_bg_normal")) {
        bubble->setImage(picture->resizableImage({20, 20, 5, 20}, kit::ImageResizingMode::Stretch));
    }
    auto avatar = kit::create<kit::ImageView>(kit::Rect(0, 0, 35, 35));
    avatar->setClipsToBounds(true);
    avatar->layer.cornerRadius = 17.5;
    // The text has 10 points on its plain side and 17 on the side of the avatar, 27 in all, and 10
    // above and below.
    double bw = cw + 27;
    double bh = ch + 20;
    const std::string peer = peerId();
    const std::int64_t peerNumber = kit::Value(peer).integerValue();
    if (senderIsSelf) {
        // Own rows stand against the right edge on every screen width.
        bubble->setFrame(kit::Rect(0, 0, bw, bh));
        label->setFrame(kit::Rect(10, 10, cw, ch));
        avatar->setFrame(kit::Rect(bw + 2, 0, 35, 35));
        // With text 100 wide on a screen of 320, the bubble is 127 wide and the row starts at 320
        // - 14 - 37 - 127 = 142. It is 164 wide and ends at 306, 14 points from the edge. The
        // height is at least 35, so that the avatar fits beside a low bubble.
        row->setFrame(kit::Rect(screenWidth - 14 - 37 - bw, 0, bw + 37, std::max(bh, 35.0)));
        WebCache::setImageWithURL(avatar, kit::UserDefaults::standard().stringForKey("headImg").value_or(""),
                                  kit::Image::named("user_head_defalut"));
    } else {
        avatar->setFrame(kit::Rect(14, 0, 35, 35));
        bubble->setFrame(kit::Rect(51, 0, bw, bh));
        label->setFrame(kit::Rect(68, 10, cw, ch));
        row->setFrame(kit::Rect(0, 0, 51 + bw, std::max(bh, 35.0)));
        // An empty, zero or 100 peer has no user behind it: it gets a built-in picture and is not
        // passed to showUserInfo.
        const bool house = peer.empty() || peerNumber == 0 || peerNumber == 100;
        if (house) {
            avatar->setImage(kit::Image::named("userRetrunImage"));
        } else {
            WebCache::setImageWithURL(avatar, news ? news->imageURL.value_or("") : "",
                                      kit::Image::named("user_head_defalut"));
            showUserInfo(avatar, peer, news ? news->userName : std::nullopt,
                         news ? news->imageURL : std::nullopt);
        }
    }
    // The bubble goes in first, so that the text and the link line lie on top of it.
    row->addSubview(bubble);
    row->addSubview(avatar);
    row->addSubview(label);
    if (!senderIsSelf && headType != 1 && headType != 3 && headType != 8) {
        const double x = label->frame().x();
        // The link line is as wide as the text above it, and wider where the title needs it (up to
        // the text's wrapping width): a short notice text must not leave its title no room.
        const auto titleFont = kit::Font::systemFont(15);
        const double titleWidth =
            std::ceil(kit::TextMeasurer::current()->size(title.value_or(""), titleFont).width);
        // Of the line's width, 17.5 goes to the arrow and the space before it. Text 60 wide with a
        // title of 100 gives max(60, min(117.5, 210)) = 117.5, which leaves the title its 100. A
        // title of 250 is held to a line of 210 and gets 192.5.
        const double lineWidth = std::max(cw, std::min(titleWidth + 17.5, kWrapWidth));
        auto divider = kit::create<kit::ImageView>(kit::Rect(x, label->frame().maxY() + 5, lineWidth, 1));
        divider->setImage(kit::Image::named("spadier"));
        auto titleLabel =
            kit::create<kit::Label>(kit::Rect(x, divider->frame().maxY() + 5, lineWidth - 17.5, 20));
        titleLabel->setFont(titleFont);
        titleLabel->setTextColor(Custom::colorWithHexString(kit::Value("666666")));
        titleLabel->setText(title);
        auto arrow =
            kit::create<kit::ImageView>(kit::Rect(x + lineWidth - 7.5, titleLabel->frame().y() + 5, 7.5, 10));
        arrow->setImage(kit::Image::named("school_>"));
        bw = lineWidth + 27;
        // The sum of the parts below the text: 5 of space, 1 for the divider, 5 of space and 20
        // for the title. The 10 points under the text now lie under the title.
        bh += 31;
        // Both frames were set for the text alone and have to grow with the wider line and the
        // added height.
        bubble->setFrame(kit::Rect(bubble->frame().x(), 0, bw, bh));
        row->setFrame(kit::Rect(row->frame().x(), 0, 51 + bw, std::max(bh, 35.0)));
        row->addSubview(divider);
        row->addSubview(titleLabel);
        row->addSubview(arrow);
    }
    return row;
}

// ---- Blacklist ----------------------------------------------------------------------------------

void ZBChatViewController::getDetaieInfo() {
    view()->endEditing(true);
    if (!isFirst) {
        showActionView();
        return;
    }
    MyMBProgressHUD::showView(std::nullopt, view());
    PortAPI::isBlackUser(*this, peerId(), nullptr, nullptr);
}

// The sheet offers a single action, the opposite of the current state, so isBlack has to be up to
// date before this is called.
void ZBChatViewController::showActionView() {
    sheet_ = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<ZBChatViewController>()),
        std::string("取消"), std::nullopt,
        std::vector<std::string>{isBlack ? "从黑名单中移除" : "拉入黑名单"});
    sheet_->showInView(view());
}

// Picking the sheet's action only opens a second question that names the peer; the request goes
// out when that is confirmed.
void ZBChatViewController::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    if (buttonIndex != sheet.firstOtherButtonIndex()) {
        return;
    }
    const std::string name = news ? news->userName.value_or("") : "";
    std::weak_ptr<ZBChatViewController> weak = sharedAs<ZBChatViewController>();
    // Copied, so that the confirmed action is the one the question described, even if a
    // notification changes isBlack while the alert is open.
    const bool black = isBlack;
    MessageAlert::alert()
        ->setTitle(std::string(black ? "移除黑名单？" : "加入黑名单"))
        ->setMessage(black ? std::string("您是否把%@从黑名单中移除？")
                           : std::string("您是否把%@加入黑名单？"),
                     kit::Value(name))
        ->addButton(std::string("取消"), nullptr)
        ->addButton(std::string("确认"),
                    [weak, black](MessageAlert& alert) {
                        auto self = weak.lock();
                        if (self) {
                            MyMBProgressHUD::showView(std::nullopt, self->view());
                            if (black) {
                                // Removal works on the blacklist record's id, adding on the peer's
                                // id. Neither branch changes isBlack here; that is left to the
                                // observers set up in viewDidLoad.
                                PortAPI::deleteBlack(
                                    *self, self->blackId.value_or(""),
                                    [] {
                                        kit::NotificationCenter::defaultCenter().post(
                                            "DeleteBlackNameNotification");
                                    },
                                    nullptr);
                            } else {
                                PortAPI::addBlack(
                                    *self, self->peerId(),
                                    [](const std::string& id) {
                                        kit::NotificationCenter::defaultCenter().post(
                                            "AddBlackNameNotification", nullptr,
                                            kit::Value(kit::Dictionary{{"blackId", kit::Value(id)}}));
                                    },
                                    nullptr);
                            }
                        }
                        // The alert closes even when the chat has gone in the meantime and no
                        // request is made.
                        alert.dismiss();
                    })
        ->show();
}

} // namespace pellak
