#include "orgadmin/ApplicantCells.h"

#include "CoreLib/Color+Custom.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "orgadmin/ApplicantRecords.h"
#include "widgets/ImageView+WebCache.h"

#include <algorithm>

namespace pellak {

namespace {

constexpr const char* kApplicantHeadPlaceholder = "user_head_defalut@2x.png";
constexpr const char* kApplicantTickImage = "gouxuan_2x_";

kit::Color applicantHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

std::shared_ptr<kit::Label> applicantLabel(double size, const char* color) {
    auto made = kit::create<kit::Label>(kit::Rect());
    made->setFont(kit::Font::systemFont(size));
    made->setTextColor(applicantHex(color));
    return made;
}

} // namespace

// The applicant's picture and texts, shared by both rows.
class ApplicantInfoView : public kit::View {
public:
    void didCreate() override {
        kit::View::didCreate();
        head = kit::create<kit::ImageView>(kit::Rect(15, 16, 54, 54));
        head->layer.cornerRadius = 27;
        head->setClipsToBounds(true);
        head->userInteractionEnabled = true;
        addSubview(head);
        userName = applicantLabel(15, "#333333");
        addSubview(userName);
        sexImage = kit::create<kit::ImageView>(kit::Rect());
        addSubview(sexImage);
        userSpecialty = applicantLabel(12, "#999999");
        addSubview(userSpecialty);
        userApplyTime = applicantLabel(12, "#999999");
        addSubview(userApplyTime);
    }
    void layoutSubviews() override {
        const double width = bounds().width();
        const double textWidth = std::max(0.0, width - 84 - 60);
        const double nameWidth = std::min(textWidth, userName->sizeThatFits(kit::Size(textWidth, 20)).width);
        userName->setFrame(kit::Rect(84, 16, nameWidth, 20));
        sexImage->setFrame(kit::Rect(84 + nameWidth + 6, 19, 14, 14));
        userSpecialty->setFrame(kit::Rect(84, 40, width - 84 - 15, 16));
        userApplyTime->setFrame(kit::Rect(84, 58, width - 84 - 15, 16));
    }
    void fill(const kit::Value& row) {
        const auto record = OrgDetailOrgApplyModel::fromDictionary(row);
        userName->setText(record->name.value_or(""));
        userSpecialty->setText(record->classes.value_or(""));
        // The third line carries the department.
        userApplyTime->setText(record->department.value_or(""));
        if (auto mark = sexImageName(record->sex)) {
            sexImage->setImage(kit::Image::named(*mark));
            sexImage->setHidden(false);
        } else {
            sexImage->setImage(nullptr);
            sexImage->setHidden(true);
        }
        const auto placeholder = kit::Image::named(kApplicantHeadPlaceholder);
        if (record->header && !record->header->empty()) {
            WebCache::setImageWithURL(head, *record->header, placeholder);
        } else {
            WebCache::cancelImageLoad(head);
            head->setImage(placeholder);
        }
        setNeedsLayout();
    }

    std::shared_ptr<kit::ImageView> head;
    std::shared_ptr<kit::Label> userName;
    std::shared_ptr<kit::ImageView> sexImage;
    std::shared_ptr<kit::Label> userSpecialty;
    std::shared_ptr<kit::Label> userApplyTime;
};

namespace {

std::shared_ptr<kit::Button> applicantButton() {
    auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
    button->titleLabel()->setFont(kit::Font::systemFont(12));
    button->setBackgroundColor(kit::Color::whiteColor());
    return button;
}

void applicantStyle(const std::shared_ptr<kit::Button>& button, const char* title, const char* color,
                    const char* icon) {
    button->setTitle(std::string(title));
    button->setTitleColor(applicantHex(color));
    button->setImage(kit::Image::named(icon));
    button->setImageEdgeInsets(kit::EdgeInsets(0, 0, 0, 8));
}

void applicantOnHeadTap(const std::shared_ptr<ApplicantInfoView>& info, const std::function<void()>& tapped) {
    info->head->addGestureRecognizer(
        kit::create<kit::TapGestureRecognizer>([tapped](kit::GestureRecognizer&) { tapped(); }));
}

} // namespace

CommunityCell::CommunityCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void CommunityCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(applicantHex("#E7E7E7"));
    info = kit::create<ApplicantInfoView>();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    leftButton = applicantButton();
    rightButton = applicantButton();
    bigButton = applicantButton();
    spaceView = kit::create<kit::View>();
    spaceView->setBackgroundColor(applicantHex("#F2F2F2"));
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(leftButton), std::static_pointer_cast<kit::View>(rightButton),
          std::static_pointer_cast<kit::View>(bigButton), spaceView}) {
        contentView()->addSubview(view);
    }
    std::weak_ptr<CommunityCell> weak = sharedAs<CommunityCell>();
    auto report = [weak](auto member) {
        return [weak, member](kit::Control&) {
            if (auto me = weak.lock(); me && me->actions.*member) {
                (me->actions.*member)(me->model);
            }
        };
    };
    leftButton->addTarget(kit::ControlEventTouchUpInside, report(&ApplicantRowActions::left));
    rightButton->addTarget(kit::ControlEventTouchUpInside, report(&ApplicantRowActions::right));
    applicantOnHeadTap(info, [weak] {
        if (auto me = weak.lock(); me && me->actions.head) {
            me->actions.head(me->model);
        }
    });
}

void CommunityCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    info->setFrame(kit::Rect(0, 6, width, 86));
    leftButton->setFrame(kit::Rect(0, 93, width / 2, 42));
    rightButton->setFrame(kit::Rect(width / 2, 93, width / 2, 42));
    bigButton->setFrame(kit::Rect(0, 93, width, 42));
    spaceView->setFrame(kit::Rect(width / 2, 103, 1, 22));
}

void CommunityCell::configButtons() {
    const bool refused = isRefusedRow(model);
    leftButton->setHidden(refused);
    rightButton->setHidden(refused);
    spaceView->setHidden(refused);
    bigButton->setHidden(!refused);
    bigButton->setEnabled(false);
    applicantStyle(leftButton, "拒绝", "#FD5056", "jujue_2x_.png");
    switch (cellType) {
    case FirstChose:
        applicantStyle(rightButton, "初次筛选", "#32CB97", "tongguo_2x_.png");
        break;
    case Interview:
        applicantStyle(rightButton, "面试通过", "#32CB97", "tongguo_2x_.png");
        break;
    default:
        applicantStyle(rightButton, "通过", "#32CB97", "tongguo_2x_.png");
        break;
    }
    applicantStyle(bigButton, "已拒绝", "#999999", "yiju_2x_.png");
    info->fill(model);
    setNeedsLayout();
}

CommunityEditCell::CommunityEditCell(const std::string& reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, reuseIdentifier) {}

void CommunityEditCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    setBackgroundColor(applicantHex("#E7E7E7"));
    info = kit::create<ApplicantInfoView>();
    info->setBackgroundColor(kit::Color::whiteColor());
    contentView()->addSubview(info);
    selectedButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    selectedButton->setBackgroundColor(kit::Color::whiteColor());
    selectedButton->layer.borderWidth = 1;
    selectedButton->layer.borderColor = applicantHex("#8C8C8C");
    contentView()->addSubview(selectedButton);
    std::weak_ptr<CommunityEditCell> weak = sharedAs<CommunityEditCell>();
    selectedButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        auto me = weak.lock();
        if (!me) {
            return;
        }
        me->isClicked = !me->isClicked;
        me->showTick();
        if (me->actions.tick) {
            me->actions.tick(me->model, me->isClicked);
        }
    });
    applicantOnHeadTap(info, [weak] {
        if (auto me = weak.lock(); me && me->actions.head) {
            me->actions.head(me->model);
        }
    });
}

void CommunityEditCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    info->setFrame(kit::Rect(0, 6, width, 87));
    selectedButton->setFrame(kit::Rect(width - 40, 38, 22, 22));
}

void CommunityEditCell::setModel(const kit::Value& row, bool ticked) {
    model = row;
    info->fill(row);
    isClicked = ticked;
    showTick();
    setNeedsLayout();
}

void CommunityEditCell::showTick() {
    selectedButton->setImage(isClicked ? kit::Image::named(kApplicantTickImage) : nullptr);
}

} // namespace pellak
