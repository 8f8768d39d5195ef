/*
 * Draws the header of a club's page and settles, from the record and the viewer's role in it,
 * which of its buttons can be seen. The controls are made once in didCreate; setOrgModel then
 * keeps the record and has setupDetailInfo fill them, again for each new record, so whatever the
 * one before left behind must be overwritten. Taps are passed on to the delegate. EmptyHintView
 * stands apart from this: a small picture with a line of text for places that have nothing to
 * show.
 */
#include "org/OrgDetailTopView.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"
#include "widgets/ImageView+WebCache.h"

namespace pellak {

std::shared_ptr<OrgDetailTopView> OrgDetailTopView::orgDetailTopView() {
    // The fixed layout counts on this height: the lower buttons start 38 above the bottom, at 162,
    // and the number's label ends at 156. Under 194 points the two rows would overlap.
    return kit::create<OrgDetailTopView>(kit::Rect(0, 0, orgScreenWidth(), 200));
}

void OrgDetailTopView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    backImage = kit::create<kit::ImageView>();
    backImage->contentMode = kit::ContentMode::ScaleAspectFill;
    backImage->setClipsToBounds(true);
    backImage->setImage(kit::Image::named(kOrgDefaultPicture));
    backImage->userInteractionEnabled = true;
    addSubview(backImage);
    headerImage = kit::create<kit::ImageView>();
    headerImage->setClipsToBounds(true);
    headerImage->layer.borderWidth = 2;
    headerImage->layer.borderColor = kit::Color::whiteColor();
    headerImage->setImage(kit::Image::named(kOrgDefaultPicture));
    headerImage->userInteractionEnabled = true;
    addSubview(headerImage);
    originizationName = kit::create<kit::Label>();
    originizationName->setFont(kit::Font::boldSystemFont(16));
    originizationName->setTextColor(kit::Color::whiteColor());
    originizationName->setTextAlignment(kit::TextAlignment::Center);
    orgFitLabel(originizationName);
    addSubview(originizationName);
    originizationId = kit::create<kit::Label>();
    originizationId->setFont(kit::Font::systemFont(12));
    originizationId->setTextColor(kit::Color::whiteColor());
    originizationId->setTextAlignment(kit::TextAlignment::Center);
    orgFitLabel(originizationId);
    addSubview(originizationId);

    // Wraps a delegate call as a button handler. The view is held weakly, because it owns the
    // buttons that keep the handler, and the delegate is looked up at the tap: one set after
    // creation is found, and one that is gone makes the tap do nothing.
    auto report = [self = sharedAs<OrgDetailTopView>()](auto call) {
        return kit::weakly(self, [call](OrgDetailTopView& me, kit::Control&) {
            if (auto delegate = me.delegate.lock()) {
                call(me, *delegate);
            }
        });
    };
    backBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    backBtn->setImage(kit::Image::named("common_navbar_back_nor"));
    backBtn->addTarget(kit::ControlEventTouchUpInside,
                       report([](OrgDetailTopView&, OrgDetailTopViewDelegate& d) { d.backBtnAction(); }));
    addSubview(backBtn);
    changePicBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    changePicBtn->setTitle(std::string(kChangeCoverTitle));
    changePicBtn->titleLabel()->setFont(kit::Font::systemFont(13));
    changePicBtn->layer.cornerRadius = 5;
    changePicBtn->setClipsToBounds(true);
    changePicBtn->setBackgroundColor(kit::Color::colorWithWhite(0, 0.7));
    changePicBtn->setTitleColor(kit::Color::whiteColor());
    changePicBtn->addTarget(kit::ControlEventTouchUpInside,
                            report([](OrgDetailTopView& me, OrgDetailTopViewDelegate& d) {
                                d.changePicBtnAction(me.changePicBtn);
                            }));
    addSubview(changePicBtn);
    editHeaderImageBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    editHeaderImageBtn->setTitle(std::string("换头像"));
    editHeaderImageBtn->titleLabel()->setFont(kit::Font::systemFont(10));
    editHeaderImageBtn->setTitleColor(kit::Color::whiteColor());
    editHeaderImageBtn->setBackgroundColor(kit::Color::colorWithWhite(0, 0.5));
    editHeaderImageBtn->layer.cornerRadius = 4;
    editHeaderImageBtn->setClipsToBounds(true);
    editHeaderImageBtn->addTarget(
        kit::ControlEventTouchUpInside,
        report([](OrgDetailTopView&, OrgDetailTopViewDelegate& d) { d.editHeaderImageBtnAction(); }));
    addSubview(editHeaderImageBtn);
    editNameBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    editNameBtn->setTitle(std::string("编辑"));
    editNameBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    editNameBtn->setTitleColor(orgHex("#32CBBA"));
    editNameBtn->setBackgroundColor(kit::Color::whiteColor());
    editNameBtn->layer.cornerRadius = 5;
    editNameBtn->setClipsToBounds(true);
    editNameBtn->layer.borderWidth = 1;
    editNameBtn->layer.borderColor = orgHex("#32CBBA");
    editNameBtn->addTarget(
        kit::ControlEventTouchUpInside,
        report([](OrgDetailTopView&, OrgDetailTopViewDelegate& d) { d.editNameBtnAction(); }));
    addSubview(editNameBtn);
    applyManageBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    applyManageBtn->setTitle(std::string("申请人管理"));
    applyManageBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    applyManageBtn->layer.cornerRadius = 5;
    applyManageBtn->setClipsToBounds(true);
    applyManageBtn->setBackgroundColor(orgHex("#FD9379"));
    applyManageBtn->setTitleColor(kit::Color::whiteColor());
    applyManageBtn->addTarget(
        kit::ControlEventTouchUpInside, report([](OrgDetailTopView& me, OrgDetailTopViewDelegate& d) {
            // The category is read at the tap, not when the handler is made, so it belongs to the
            // latest record; with no record or no category it is empty.
            d.applyManageBtnAction(me.orgModel_ ? me.orgModel_->category.value_or("") : "");
        }));
    addSubview(applyManageBtn);
    queryCodeBtn = kit::create<kit::Button>(kit::ButtonType::Custom);
    queryCodeBtn->setTitle(std::string("二维码"));
    queryCodeBtn->titleLabel()->setFont(kit::Font::systemFont(12));
    queryCodeBtn->setTitleColor(kit::Color::whiteColor());
    queryCodeBtn->setBackgroundColor(kit::Color::colorWithWhite(0, 0.5));
    queryCodeBtn->layer.cornerRadius = 5;
    queryCodeBtn->setClipsToBounds(true);
    queryCodeBtn->addTarget(
        kit::ControlEventTouchUpInside,
        report([](OrgDetailTopView&, OrgDetailTopViewDelegate& d) { d.queryCodeBtnAction(); }));
    addSubview(queryCodeBtn);
    bottomSpaceLine = kit::create<kit::View>();
    bottomSpaceLine->setBackgroundColor(orgHex("#F2F2F2"));
    addSubview(bottomSpaceLine);

    // The two pictures cannot use report, whose handlers take a control and not a recognizer. A
    // tap on the head picture makes the same call as its button.
    headerImage->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<OrgDetailTopView>(), [](OrgDetailTopView& me, kit::GestureRecognizer&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->editHeaderImageBtnAction();
            }
        })));
    backImage->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
        kit::weakly(sharedAs<OrgDetailTopView>(), [](OrgDetailTopView& me, kit::GestureRecognizer&) {
            if (auto delegate = me.delegate.lock()) {
                delegate->clickBackImageAction();
            }
        })));
    // Hidden until a record tells the viewer's rights; setupDetailInfo then sets the hidden state
    // of these four afresh for each record.
    for (const auto& button : {queryCodeBtn, applyManageBtn, changePicBtn, editNameBtn}) {
        button->setHidden(true);
    }
}

void OrgDetailTopView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    backImage->setFrame(kit::Rect(0, 0, width, height - 1));
    bottomSpaceLine->setFrame(kit::Rect(0, height - 1, width, 1));
    backBtn->setFrame(kit::Rect(0, 20, 44, 44));
    queryCodeBtn->setFrame(kit::Rect(width - 64, 28, 54, 26));
    headerImage->setFrame(kit::Rect((width - 70) / 2, 40, 70, 70));
    // Half of the 70-point side, which makes the picture a circle; the two have to change
    // together.
    headerImage->layer.cornerRadius = 35;
    editHeaderImageBtn->setFrame(kit::Rect(width / 2 + 20, 92, 44, 18));
    originizationName->setFrame(kit::Rect(60, 116, width - 120, 22));
    // Begins at width - 60, just where the name's label ends, so the label and the button do not
    // overlap.
    editNameBtn->setFrame(kit::Rect(width - 60, 114, 44, 24));
    originizationId->setFrame(kit::Rect(60, 140, width - 120, 16));
    changePicBtn->setFrame(kit::Rect(12, height - 38, 80, 28));
    applyManageBtn->setFrame(kit::Rect(width - 122, height - 38, 110, 28));
}

void OrgDetailTopView::setOrgModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    orgModel_ = record;
    // A null record is stored too but leaves the header looking as it was. setupDetailInfo reads
    // the record without a test, so it must not run without one.
    if (record) {
        setupDetailInfo();
    }
}

void OrgDetailTopView::setupDetailInfo() {
    const auto& record = *orgModel_;
    WebCache::setImageWithURL(backImage, record.image.value_or(""), kit::Image::named(kOrgDefaultPicture));
    WebCache::setImageWithURL(headerImage, record.headPic.value_or(""),
                              kit::Image::named(kOrgDefaultPicture));
    // A missing name is written as an empty text, and a missing number leaves the bare "社团ID:", so
    // neither label keeps the words of an earlier record.
    originizationName->setText(record.name.value_or(""));
    originizationId->setText(kit::format("社团ID:%@", kit::Value(record.number.value_or(""))));
    // A missing count reads as "0". Both "0" and an empty text give the plain title, while "3"
    // gives "申请人管理(3)".
    const std::string pending = record.pending.value_or("0");
    applyManageBtn->setTitle(pending == "0" || pending.empty()
                                 ? std::string("申请人管理")
                                 : kit::format("申请人管理(%@)", kit::Value(pending)));
    // The rights come from this club's own record; a role the app does not know is an outsider's.
    const OrgRole role = record.orgRole();
    const bool officer = orgRoleIsOfficer(role);
    // Both flags are texts, and only "1" turns them on; a missing value counts as off.
    const bool recruiting = record.visible.value_or("") == "1";
    const bool applied = record.isjoined.value_or("") == "1";
    applyManageBtn->setHidden(!officer);
    // One button does two jobs. An outsider has it as the way to join, seen only while visible is
    // "1": with isjoined "1" as well it reads kAppliedTitle, otherwise kApplyTitle. A plain member
    // has neither job, and the title can stay as it is because the other two branches set it
    // whenever they show the button.
    if (role == OrgRole::Outsider) {
        changePicBtn->setHidden(!recruiting);
        changePicBtn->setTitle(std::string(applied ? kAppliedTitle : kApplyTitle));
    } else if (role == OrgRole::Member) {
        changePicBtn->setHidden(true);
    } else {
        // The title is set again for every officer's record: one left at "申请加入" by an earlier
        // record would apply to join where the officer means to change the cover.
        changePicBtn->setTitle(std::string(kChangeCoverTitle));
        changePicBtn->setHidden(false);
    }
    // Tied to the one role Head and not to officer, unlike the applicants' button and the head
    // picture's.
    editNameBtn->setHidden(role != OrgRole::Head);
    editHeaderImageBtn->setHidden(!officer);
    // The picture and its button lead to the same delegate call, so both follow officer; hiding
    // the button alone would leave the tap open to everyone else.
    headerImage->userInteractionEnabled = officer;
    // Depends on the club and not on the role: whoever looks at the page gets the code button
    // while visible is "1".
    queryCodeBtn->setHidden(!recruiting);
}

std::shared_ptr<EmptyHintView> EmptyHintView::emptyHintView() {
    return kit::create<EmptyHintView>(kit::Rect(0, 0, 140, 60));
}

void EmptyHintView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(orgHex("#E7E7E7"));
    picture_ = kit::create<kit::ImageView>();
    picture_->setImage(kit::Image::named("loadingEmpty"));
    picture_->contentMode = kit::ContentMode::ScaleAspectFit;
    addSubview(picture_);
    text_ = kit::create<kit::Label>();
    text_->setText(std::string("暂无内容"));
    text_->setFont(kit::Font::systemFont(13));
    text_->setTextColor(orgHex("#999999"));
    text_->setTextAlignment(kit::TextAlignment::Center);
    addSubview(text_);
}

void EmptyHintView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    picture_->setFrame(kit::Rect(0, 0, width, bounds().height() - 20));
    // At the 60-point height the picture takes 0 to 40 and the text 42 to 60. In a lower view the
    // picture gives way while the text keeps its 18 points.
    text_->setFrame(kit::Rect(0, bounds().height() - 18, width, 18));
}

} // namespace pellak
