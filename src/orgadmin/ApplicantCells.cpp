/*
 * Fills and wires the rows of the applicant lists. Both row classes build the same
 * ApplicantInfoView in makeInfo(), so picture, texts and sex mark come from one place. On creation
 * each row runs its base class first and then puts its handlers into `actions`; a tap travels from
 * there to the weakly held delegate and is dropped when that is gone. The normal row needs model
 * and cellType set before configButtons(), which reads both; the edit row takes its data through
 * setModel().
 */
#include "orgadmin/ApplicantCells.h"

#include "CoreLib/Color+Custom.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "orgadmin/ApplicantRecords.h"
#include "widgets/ImageView+WebCache.h"

#include "kit/foundation/WeakBind.h"
#include <algorithm>

namespace pellak {

namespace {

constexpr const char* kApplicantHeadPlaceholder = "user_head_defalut@2x.png";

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
class ApplicantInfoView : public ReviewRowInfoView {
public:
    void didCreate() override {
        kit::View::didCreate();
        head = kit::create<kit::ImageView>(kit::Rect(15, 16, 54, 54));
        // Half of the 54-point side, which makes the square a circle; the clipping below is what
        // cuts the picture itself to that shape.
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
        // Texts start at 84, which is the picture's 15 + 54 plus a gap of 15. The name gives up
        // another 60 on the right so that the mark after it still fits. At width 375 the name may
        // take 231; a name 40 wide puts the mark at x = 130. The clamp keeps a very narrow row
        // from asking for a negative width.
        const double textWidth = std::max(0.0, width - 84 - 60);
        const double nameWidth = std::min(textWidth, userName->sizeThatFits(kit::Size(textWidth, 20)).width);
        userName->setFrame(kit::Rect(84, 16, nameWidth, 20));
        sexImage->setFrame(kit::Rect(84 + nameWidth + 6, 19, 14, 14));
        userSpecialty->setFrame(kit::Rect(84, 40, width - 84 - 15, 16));
        userApplyTime->setFrame(kit::Rect(84, 58, width - 84 - 15, 16));
    }
    // Writes each view on every call, with an empty text, a hidden mark or the placeholder for a
    // missing field, so a row filled a second time keeps nothing of the applicant before.
    void fill(const kit::Value& row) override {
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
            // A load begun for an earlier applicant could still finish and replace the
            // placeholder, so it is cancelled before the placeholder is set.
            WebCache::cancelImageLoad(head);
            head->setImage(placeholder);
        }
        // The name's width decides where the sex mark stands, so new text needs a new layout.
        setNeedsLayout();
    }

    std::shared_ptr<kit::Label> userName;
    std::shared_ptr<kit::ImageView> sexImage;
    std::shared_ptr<kit::Label> userSpecialty;
    std::shared_ptr<kit::Label> userApplyTime;
};

void CommunityCell::didCreate() {
    ReviewRowCell::didCreate();
    const auto self = sharedAs<CommunityCell>();
    // Turns a member function into a handler. The reference to `self` is used only while
    // didCreate() runs; the handler itself copies the member pointer and is bound through
    // kit::weakly, because the row owns `actions` and a strong pointer back to it would keep it
    // alive.
    auto report = [&self](void (CommunityCell::*operation)()) {
        return kit::weakly(self, [operation](CommunityCell& me, const kit::Value&) { (me.*operation)(); });
    };
    actions.left = report(&CommunityCell::leftButtonClicked);
    actions.right = report(&CommunityCell::rightButtonClicked);
    actions.big = report(&CommunityCell::bigButtonClicked);
    actions.head = kit::weakly(self, [](CommunityCell& me, const kit::Value&) {
        if (auto delegate = me.delegate.lock()) {
            delegate->cellUserHeadViewClicked(me);
        }
    });
}

void CommunityCell::leftButtonClicked() {
    if (auto owner = delegate.lock()) {
        owner->cellLeftButtonClicked(*this);
    }
}

void CommunityCell::rightButtonClicked() {
    auto owner = delegate.lock();
    if (!owner) {
        return;
    }
    if (cellType == Interview) {
        // The interview decision exists only in the wider delegate type. A delegate of the plain
        // type gets no call at all here: the tap does not fall back to cellRightButtonClicked(),
        // which would report a different decision.
        if (auto pages = std::dynamic_pointer_cast<OrgApplyCellDelegate>(owner)) {
            pages->cellRightInterviewClicked(*this);
        }
        return;
    }
    owner->cellRightButtonClicked(*this);
}

void CommunityCell::bigButtonClicked() {
    if (auto owner = delegate.lock()) {
        owner->cellBigButtonClicked(*this);
    }
}

std::shared_ptr<ReviewRowInfoView> CommunityCell::makeInfo() {
    return kit::create<ApplicantInfoView>();
}

// Shows either the two buttons with their spacer or the single big one, by the state in `model`.
// Hidden buttons are styled too, so each call sets the whole row afresh and a row can change from
// refused to open and back.
void CommunityCell::configButtons() {
    const bool refused = isRefusedRow(model);
    leftButton->setHidden(refused);
    rightButton->setHidden(refused);
    spaceView->setHidden(refused);
    bigButton->setHidden(!refused);
    bigButton->setEnabled(false);
    styleButton(leftButton, "拒绝", "#FD5056", "jujue_2x_.png");
    switch (cellType) {
    case FirstChose:
        styleButton(rightButton, "初次筛选", "#32CBBA", "shaixuan@2x.png");
        break;
    case Interview:
        styleButton(rightButton, "面试通过", "#32CBBA", "tongguo_2x_.png");
        break;
    // cellType is a plain int, so any value other than FirstChose and Interview ends here and is
    // shown as Pass.
    default:
        styleButton(rightButton, "通过", "#32CB97", "tongguo_2x_.png");
        break;
    }
    styleButton(bigButton, "已拒绝", "#999999", "yiju_2x_.png");
    info->fill(model);
    setNeedsLayout();
}

std::shared_ptr<ReviewRowInfoView> CommunityEditCell::makeInfo() {
    return kit::create<ApplicantInfoView>();
}

void CommunityEditCell::didCreate() {
    ReviewEditRowCell::didCreate();
    // The new tick state passed as the bool is not forwarded; the delegate gets the row and reads
    // the state from it.
    actions.tick =
        kit::weakly(sharedAs<CommunityEditCell>(), [](CommunityEditCell& me, const kit::Value&, bool) {
            if (auto delegate = me.delegate.lock()) {
                delegate->selectBtnClicked(me);
            }
        });
    actions.head = kit::weakly(sharedAs<CommunityEditCell>(), [](CommunityEditCell& me, const kit::Value&) {
        if (auto delegate = me.delegate.lock()) {
            delegate->editCellUserHeadViewClicked(me);
        }
    });
}

void CommunityEditCell::setModel(const kit::Value& row, bool ticked) {
    // Stored before showRow() because shownRow() hands out this member, so both see the same
    // applicant.
    model = row;
    showRow(row, ticked);
}

} // namespace pellak
