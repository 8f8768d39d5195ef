/*
 * Fills and lays out the two rows of a participant list. Both build the same info view for the
 * head and texts; the normal row adds one or two action buttons chosen by managerType and the
 * row's state, the edit row a tick. The screen sets the row's data first and then asks for the
 * drawing: managerType and dic before configButtons, setDic before setSelectedModel.
 */
#include "activitymanage/ParticipantCells.h"

#include "CoreLib/Color+Custom.h"
#include "activitymanage/ManagerRecords.h"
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
class ParticipantInfoView : public ReviewRowInfoView {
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
        // The texts start at 80 and leave 50 free on the right. At a width of 375 that gives 245,
        // so the name takes its limit of 120 and the mark stands at 206. A row without width yet
        // gets 0 instead of a negative size.
        const double textWidth = std::max(0.0, width - 80 - 50);
        nickname->setFrame(kit::Rect(80, 12, textWidth, 20));
        name->setFrame(kit::Rect(80, 34, std::min(textWidth, 120.0), 16));
        verified->setFrame(kit::Rect(80 + std::min(textWidth, 120.0) + 6, 35, 38, 14));
        major->setFrame(kit::Rect(80, 52, textWidth, 15));
        applied->setFrame(kit::Rect(80, 68, width - 95, 15));
    }
    // Writes every label and the picture on each call, so that a reused row keeps nothing of the
    // participant it showed before.
    void fill(const kit::Value& row) override {
        nickname->setText(cellField(row, "nickname"));
        const std::string realName = cellField(row, "name");
        name->setText(realName);
        // The mark depends on the name alone: without a name on record there is nothing to mark.
        verified->setHidden(realName.empty());
        major->setText(cellField(row, "professionalName"));
        applied->setText("申请时间:" + cellField(row, "gmtCreate"));
        const auto placeholder = kit::Image::named(kCellHeadPlaceholder);
        const kit::Value header = row["header"];
        // A missing, null or empty address shows the placeholder at once and starts no load.
        if (header.isText() && !header.text()->empty()) {
            WebCache::setImageWithURL(head, *header.text(), placeholder);
        } else {
            head->setImage(placeholder);
        }
    }

    std::shared_ptr<kit::Label> nickname;
    std::shared_ptr<kit::Label> name;
    std::shared_ptr<kit::Label> verified;
    std::shared_ptr<kit::Label> major;
    std::shared_ptr<kit::Label> applied;
};

std::shared_ptr<ReviewRowInfoView> ActivityManagersBaseViewCell::makeInfo() {
    return kit::create<ParticipantInfoView>();
}

// Chooses the buttons for the current managerType and dic, so both must be set before the call.
// Either the two halves or the wide button are visible, never both.
void ActivityManagersBaseViewCell::configButtons() {
    const bool refused = managerType == 0 && cellField(dic, "selected") == "2";
    const bool single = managerType == 2 || refused;
    leftButton->setHidden(single);
    rightButton->setHidden(single);
    spaceView->setHidden(single);
    bigButton->setHidden(!single);
    // The wide button of a refused applicant is a label in effect: it shows the state and cannot
    // be tapped.
    bigButton->setEnabled(!refused);
    switch (managerType) {
    case 0:
        styleButton(leftButton, "拒绝", "#FD5056", "jujue_2x_.png");
        styleButton(rightButton, "通过", "#32CB97", "tongguo_2x_.png");
        styleButton(bigButton, "已拒绝", "#999999", "yiju_2x_.png");
        break;
    case 2:
        styleButton(bigButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        break;
    case 3:
        styleButton(leftButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        styleButton(rightButton, "异常审核", "#FD5056", "yichang_2x_");
        break;
    default:
        styleButton(leftButton, "取消资格", "#FD5056", "quxiao_2x_.png");
        styleButton(rightButton, "发送消息", "#32CB97", "xiaoxi_2x_.png");
        break;
    }
    // Each picture stands on its own at a fixed place in its button, the title centred alone: a
    // quarter of the screen's width less 52 in a half button, half of it less 52 in the wide one.
    const double width = kit::Screen::main().bounds().width();
    // On a screen 375 wide the picture stands at 41.75 in a half button and at 135.5 in the wide
    // one.
    const std::pair<std::shared_ptr<kit::Button>, double> placed[] = {
        {leftButton, width * 0.25 - 52}, {rightButton, width * 0.25 - 52}, {bigButton, width * 0.5 - 52}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& [button, x] = placed[i];
        auto& picture = pictures_[i];
        // The picture views are made on the first pass and kept, since a reused row comes through
        // here again and would otherwise collect one more view each time.
        if (!picture) {
            picture = kit::create<kit::ImageView>(kit::Rect());
            picture->userInteractionEnabled = false;
            button->addSubview(picture);
        }
        picture->setFrame(kit::Rect(x, 10, 21.5, 21.5));
        // The styling above puts the picture on the button, so it is moved to its own view on each
        // pass. It must be read before the button's image is cleared.
        picture->setImage(button->currentImage());
        button->setImage(nullptr);
    }
    info->fill(dic);
    setNeedsLayout();
}

std::shared_ptr<ReviewRowInfoView> ActivityManagersBaseViewEditCell::makeInfo() {
    return kit::create<ParticipantInfoView>();
}

// Clears the tick on purpose, because a reused row may still show that of another participant.
void ActivityManagersBaseViewEditCell::setDic(const kit::Value& row) {
    dic = row;
    showRow(row, false);
}

void ActivityManagersBaseViewEditCell::setSelectedModel(
    std::shared_ptr<AdminActivityManagerCellSelectedInfoModel> record) {
    // Redraws from dic, which therefore has to be the new row already. No record means no tick.
    selectedModel = std::move(record);
    showRow(dic, selectedModel && selectedModel->selected);
}

} // namespace pellak
