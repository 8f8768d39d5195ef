#include "activitymanage/ParticipantCells.h"

#include "CoreLib/Color+Custom.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

namespace {

constexpr const char* kCellHeadPlaceholder = "user_head_defalut@2x.png";
constexpr const char* kCellTickImage = "gouxuan_2x_";

kit::Color cellHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Label> cellLabel(double size, const char* color) {
    auto made = kit::create<kit::Label>(kit::Rect());
    made->setFont(kit::Font::systemFont(size));
    made->setTextColor(cellHex(color));
    return made;
}

// A row's text by key; numbers as their text, anything else empty.
std::string cellField(const kit::Value& row, const char* key) {
    return row[key].stringValue();
}

} // namespace

// The participant's head and texts, shared by both rows.
class ParticipantInfoView : public kit::View {
public:
    void didCreate() override {
        kit::View::didCreate();
        head = kit::create<kit::ImageView>(kit::Rect(15, 16, 50, 50));
        head->layer.cornerRadius = 25;
        head->setClipsToBounds(true);
        head->userInteractionEnabled = true;
        addSubview(head);
        nickname = cellLabel(15, "#333333");
        addSubview(nickname);
        name = cellLabel(13, "#666666");
        addSubview(name);
        verified = cellLabel(10, "#FFFFFF");
        verified->setText(std::string("已认证"));
        verified->setTextAlignment(kit::TextAlignment::Center);
        verified->setBackgroundColor(kit::Color::colorWithRed(48 / 255.0, 203 / 255.0, 185 / 255.0));
        verified->layer.cornerRadius = 2;
        verified->setClipsToBounds(true);
        addSubview(verified);
        major = cellLabel(12, "#999999");
        addSubview(major);
        applied = cellLabel(12, "#999999");
        addSubview(applied);
    }
    void layoutSubviews() override {
        const double width = bounds().width();
        const double textWidth = std::max(0.0, width - 80 - 50);
        nickname->setFrame(kit::Rect(80, 12, textWidth, 20));
        name->setFrame(kit::Rect(80, 34, std::min(textWidth, 120.0), 16));
        verified->setFrame(kit::Rect(80 + std::min(textWidth, 120.0) + 6, 35, 38, 14));
        major->setFrame(kit::Rect(80, 52, textWidth, 15));
        applied->setFrame(kit::Rect(80, 68, width - 95, 15));
    }
    void fill(const kit::Value& row) {
        nickname->setText(cellField(row, "nickname"));
        const std::string realName = cellField(row, "name");
        name->setText(realName);
        verified->setHidden(realName.empty());
        major->setText(cellField(row, "professionalName"));
        applied->setText("申请时间:" + cellField(row, "gmtCreate"));
        const auto placeholder = kit::Image::named(kCellHeadPlaceholder);
        const kit::Value header = row["header"];
        if (header.isText() && !header.text()->empty()) {
            WebCache::setImageWithURL(head, *header.text(), placeholder);
        } else {
            head->setImage(placeholder);
        }
    }

    std::shared_ptr<kit::ImageView> head;
    std::shared_ptr<kit::Label> nickname;
    std::shared_ptr<kit::Label> name;
    std::shared_ptr<kit::Label> verified;
    std::shared_ptr<kit::Label> major;
    std::shared_ptr<kit::Label> applied;
};

namespace {

std::shared_ptr<kit::Button> cellActionButton() {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->titleLabel()->setFont(kit::Font::systemFont(12));
    button->setBackgroundColor(kit::Color::whiteColor());
    return button;
}

void cellStyleButton(const std::shared_ptr<kit::Button>& button, const char* title, const char* color,
                     const char* icon) {
    button->setTitle(std::string(title));
    button->setTitleColor(cellHex(color));
    button->setImage(kit::Image::named(icon));
    button->setImageEdgeInsets(kit::EdgeInsets(0, 0, 0, 8));
}

void cellOnHeadTap(const std::shared_ptr<ParticipantInfoView>& info, const std::function<void()>& tapped) {
    info->head->addGestureRecognizer(
        kit::create<kit::TapGestureRecognizer>([tapped](kit::GestureRecognizer&) { tapped(); }));
}

} // namespace

ActivityManagersBaseViewCell::ActivityManagersBaseViewCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void ActivityManagersBaseViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(cellHex("#E7E7E7"));
    info = kit::create<ParticipantInfoView>();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    leftButton = cellActionButton();
    rightButton = cellActionButton();
    bigButton = cellActionButton();
    spaceView = kit::create<kit::View>();
    spaceView->setBackgroundColor(cellHex("#F2F2F2"));
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(leftButton), std::static_pointer_cast<kit::View>(rightButton),
          std::static_pointer_cast<kit::View>(bigButton), spaceView}) {
        contentView()->addSubview(view);
    }
    std::weak_ptr<ActivityManagersBaseViewCell> weak = sharedAs<ActivityManagersBaseViewCell>();
    auto report = [weak](auto member) {
        return [weak, member](kit::Control&) {
            if (auto me = weak.lock(); me && me->actions.*member) {
                (me->actions.*member)(me->dic);
            }
        };
    };
    leftButton->addTarget(kit::ControlEventTouchUpInside, report(&ParticipantRowActions::left));
    rightButton->addTarget(kit::ControlEventTouchUpInside, report(&ParticipantRowActions::right));
    bigButton->addTarget(kit::ControlEventTouchUpInside, report(&ParticipantRowActions::big));
    cellOnHeadTap(info, [weak] {
        if (auto me = weak.lock(); me && me->actions.head) {
            me->actions.head(me->dic);
        }
    });
}

void ActivityManagersBaseViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    info->setFrame(kit::Rect(0, 6, width, 86));
    leftButton->setFrame(kit::Rect(0, 93, width / 2, 42));
    rightButton->setFrame(kit::Rect(width / 2, 93, width / 2, 42));
    bigButton->setFrame(kit::Rect(0, 93, width, 42));
    spaceView->setFrame(kit::Rect(width / 2, 103, 1, 22));
}

void ActivityManagersBaseViewCell::configButtons() {
    const bool refused = managerType == 0 && cellField(dic, "selected") == "2";
    const bool single = managerType == 2 || refused;
    leftButton->setHidden(single);
    rightButton->setHidden(single);
    spaceView->setHidden(single);
    bigButton->setHidden(!single);
    bigButton->setEnabled(!refused);
    switch (managerType) {
    case 0:
        cellStyleButton(leftButton, "拒绝", "#FD5056", "jujue_2x_.png");
        cellStyleButton(rightButton, "通过", "#32CB97", "tongguo_2x_.png");
        cellStyleButton(bigButton, "已拒绝", "#999999", "yiju_2x_.png");
        break;
    case 2:
        cellStyleButton(bigButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        break;
    case 3:
        cellStyleButton(leftButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        cellStyleButton(rightButton, "异常审核", "#FD5056", "yichang_2x_");
        break;
    default:
        cellStyleButton(leftButton, "取消资格", "#FD5056", "quxiao_2x_.png");
        cellStyleButton(rightButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        break;
    }
    info->fill(dic);
    setNeedsLayout();
}

ActivityManagersBaseViewEditCell::ActivityManagersBaseViewEditCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void ActivityManagersBaseViewEditCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(cellHex("#E7E7E7"));
    info = kit::create<ParticipantInfoView>();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    selectedButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    selectedButton->setBackgroundColor(kit::Color::whiteColor());
    selectedButton->layer.borderWidth = 1;
    selectedButton->layer.borderColor = cellHex("#8C8C8C");
    contentView()->addSubview(selectedButton);
    std::weak_ptr<ActivityManagersBaseViewEditCell> weak = sharedAs<ActivityManagersBaseViewEditCell>();
    selectedButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->isClicked = !me->isClicked;
        me->showTick();
        if (me->actions.tick) {
            me->actions.tick(me->dic, me->isClicked);
        }
    });
    cellOnHeadTap(info, [weak] {
        if (auto me = weak.lock(); me && me->actions.head) {
            me->actions.head(me->dic);
        }
    });
}

void ActivityManagersBaseViewEditCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    info->setFrame(kit::Rect(0, 6, width, 87));
    selectedButton->setFrame(kit::Rect(width - 40, 38, 22, 22));
}

void ActivityManagersBaseViewEditCell::setDic(const kit::Value& row, bool ticked) {
    dic = row;
    info->fill(row);
    isClicked = ticked;
    showTick();
    setNeedsLayout();
}

void ActivityManagersBaseViewEditCell::showTick() {
    selectedButton->setImage(isClicked ? kit::Image::named(kCellTickImage) : nullptr);
}

} // namespace pellak
