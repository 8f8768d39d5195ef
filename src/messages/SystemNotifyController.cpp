/*
 * Shows notices as table rows with a time badge, a white card of text and, for some kinds, a link
 * line. viewDidLoad builds the table and listens for arriving notices; receive puts one into
 * dataArry and reloads, and the table then asks for heights and cells. isActive picks the layout
 * from the notice's kind, and its answer must be the same for the height, the reuse identifier and
 * setCell. Heights and frames use one text measure at one width, so that a row has room for what
 * its cell draws.
 */
#include "messages/SystemNotifyController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/String+XTSize.h"
#include "Entity/MessageObject.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "messages/MessageIntake.h"
#include "messages/MessageService.h"
#include "store/ObjectStore.h"
#include "widgets/GradualColorLayerTool.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace pellak {

namespace {

double textHeight(const std::string& text, double width) {
    return XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(15), width).height;
}

// Ten points of margin on either side: a screen 320 wide gives 300. Measuring and layout share
// this width; if they differed, the text would wrap into another number of lines than its row was
// sized for.
double noticeTextWidth() {
    return kit::Screen::main().bounds().width() - 20;
}

} // namespace

void NewContentView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
}

kit::Size NewContentView::caculateTextHeigh(const std::string& text, bool showAll) {
    kit::Size size = XTSize::sizeWithFontByWidth(text, kit::Font::systemFont(15), noticeTextWidth());
    if (!showAll) {
        // The cap cuts the height alone; the measured width is returned as it is.
        size.height = std::min(size.height, 80.0);
    }
    return size;
}

// The layout is fixed for the cell's life, so each layout has its own reuse identifier: a dequeued
// cell then already has the card its notice needs.
SystemNotifyCell::SystemNotifyCell(bool isActive)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, isActive
                                                               ? SystemNotifyController::kLinkIdentifier
                                                               : SystemNotifyController::kPlainIdentifier),
      isActive_(isActive) {}

void SystemNotifyCell::didCreate() {
    kit::TableViewCell::didCreate();
    setBackgroundColor(Custom::colorWithHexString(kit::Value("E3E1E2")));
    contentView()->setBackgroundColor(Custom::colorWithHexString(kit::Value("E3E1E2")));
    timeButton = kit::Button::buttonWithType(kit::ButtonType::Custom);
    timeButton->titleLabel()->setFont(kit::Font::systemFont(12));
    timeButton->setTitleColor(kit::Color::whiteColor(), kit::ControlStateNormal);
    timeButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("c7c7c7")));
    timeButton->layer.cornerRadius = 4;
    if (isActive_) {
        auto card = kit::create<NewContentView>(kit::Rect());
        // The card's own members are weak pointers; the cell's shared ones own the label and the
        // badge.
        card->contentLable = contentLable = kit::create<kit::Label>(kit::Rect());
        card->timeButton = timeButton;
        backView = card;
    } else {
        backView = kit::create<kit::View>(kit::Rect());
        contentLable = kit::create<kit::Label>(kit::Rect());
    }
    backView->setBackgroundColor(kit::Color::whiteColor());
    // Both branches above make contentLable, so its common styling has to come after them.
    contentLable->setFont(kit::Font::systemFont(15));
    contentLable->setNumberOfLines(0);
    contentLable->setTextColor(Custom::colorWithHexString(kit::Value("333333")));
    linkLable = kit::create<kit::Label>(kit::Rect());
    linkLable->setFont(kit::Font::systemFont(14));
    linkLable->setTextColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    linkLable->setHidden(!isActive_);
    contentView()->addSubview(timeButton);
    contentView()->addSubview(backView);
    backView->addSubview(contentLable);
    backView->addSubview(linkLable);
    selectionStyle = kit::TableViewCellSelectionStyle::None;
}

// Repeats the arithmetic of caculateCellHeight. For text 36 high with a link line, the card starts
// at 45 and is 36 + 20 + 31 = 87 high, ending at 132, in a row of 36 + 70 + 46 = 152. Without the
// link line it ends at 101 in a row of 121. Either way 20 points stay free below the card, so a
// change to one sum needs the same change in the other.
void SystemNotifyCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    timeButton->setFrame(kit::Rect((width - 140) / 2, 15, 140, 20));
    // The text is as wide as its height was measured: the screen less 20, in a card across the row.
    const double textH = textHeight(contentLable->text().value_or(""), noticeTextWidth());
    contentLable->setFrame(kit::Rect(10, 10, noticeTextWidth(), textH));
    linkLable->setFrame(kit::Rect(10, 10 + textH + 8, noticeTextWidth(), 22));
    backView->setFrame(kit::Rect(0, 45, width, textH + 20 + (isActive_ ? 31 : 0)));
}

// isActive must be the value the cell was built with: this fills the link line but does not
// rebuild the card. The text sets the frames' heights, hence the new layout pass at the end.
void SystemNotifyCell::setCell(const std::shared_ptr<MessageObject>& notice, bool isActive) {
    type = notice->headType;
    timeButton->setTitle(notice->messageTime, kit::ControlStateNormal);
    contentLable->setText(notice->messageContent);
    if (isActive) {
        linkLable->setText(kit::format("  %@", kit::Value(notice->title)));
        linkLable->setHidden(false);
    }
    setNeedsLayout();
}

double SystemNotifyCell::caculateCellHeight(const std::shared_ptr<MessageObject>& notice, bool isActive) {
    return textHeight(notice->messageContent.value_or(""), noticeTextWidth()) + 70 + (isActive ? 46 : 15);
}

void SystemNotifyController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("系统通知"));
    const auto screen = kit::Screen::main().bounds();
    tableView = kit::create<kit::TableView>(kit::Rect(0, 0, screen.width(), screen.height() - 64),
                                            kit::TableViewStyle::Plain);
    tableView->setBackgroundColor(Custom::colorWithHexString(kit::Value("E3E1E2")));
    tableView->setSeparatorStyle(kit::TableViewCellSeparatorStyle::None);
    tableView->setTableFooterView(kit::create<kit::View>(kit::Rect()));
    tableView->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<SystemNotifyController>()));
    tableView->setDelegate(
        std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<SystemNotifyController>()));
    view()->addSubview(tableView);
    const auto owner = sharedAs<SystemNotifyController>();
    // The observer is bound weakly, so that listening does not keep a closed screen alive. A
    // notification without a MessageObject under "receiveMessage" changes nothing.
    kit::NotificationCenter::defaultCenter().addObserver(
        owner, MessageIntake::kSystemChanged, nullptr,
        kit::weakly(owner, [](SystemNotifyController& self, const kit::Notification& note) {
            if (auto notice = note.userInfo["receiveMessage"].objectAs<MessageObject>()) {
                self.receive(notice);
            }
        }));
}

// The bar is brought back on each appearance, without animation, in case the screen before this
// one had hidden it. Outside a navigation stack there is nothing to do.
void SystemNotifyController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto stack = navigationController()) {
        stack->setNavigationBarHidden(false, false);
    }
}

// Inserting at the front keeps the newest notice in row 0. The notice is marked seen in the store
// at once, since the person is looking at the list; a missing id or time is passed on as empty
// text.
void SystemNotifyController::receive(const std::shared_ptr<MessageObject>& notice) {
    dataArry.insert(dataArry.begin(), notice);
    MessageService::sharedInstance()->updateSeeMessage(
        notice->messageId.value_or(""), notice->messageTime.value_or(""), ObjectStore::context());
    // Before viewDidLoad there is no table yet; the notice then waits in dataArry, which the table
    // reads once it exists.
    if (tableView) {
        tableView->reloadData();
    }
}

std::shared_ptr<kit::TableViewCell>
SystemNotifyController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    const auto& notice = dataArry.at(path.row);
    const bool active = isActive(notice->headType);
    // The cast gives null when no cell of this layout waits for reuse, and a new one is then built
    // with the same flag.
    auto cell = std::dynamic_pointer_cast<SystemNotifyCell>(
        table.dequeueReusableCellWithIdentifier(active ? kLinkIdentifier : kPlainIdentifier));
    if (!cell) {
        cell = kit::create<SystemNotifyCell>(active);
    }
    cell->setCell(notice, active);
    return cell;
}

std::optional<double> SystemNotifyController::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath& path) {
    const auto& notice = dataArry.at(path.row);
    return SystemNotifyCell::caculateCellHeight(notice, isActive(notice->headType));
}

// The row is checked against dataArry before it is read, so a tap on a row that is no longer there
// does nothing. The notice's kind and target id together tell toConByMessage what to open.
void SystemNotifyController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row >= dataArry.size()) {
        return;
    }
    const auto& notice = dataArry[path.row];
    toConByMessage(notice->headType, notice->typeId);
}

} // namespace pellak
