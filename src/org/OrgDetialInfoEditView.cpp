/*
 * Builds and lays out the form for editing a club, and keeps its two texts within their limits.
 * setModel fills the controls from a record and enables the name, type and parent organisation for
 * the head of the club alone. An edit takes two steps: the delegate is asked first and may refuse,
 * then the change handler cuts a text that came out too long. Lengths and ranges are in UTF-16
 * units, while the strings are cut by bytes. The controls are created in didCreate, so that has to
 * run before a record is set or a layout is done.
 */
#include "org/OrgDetialInfoEditView.h"

#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/Label.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"

#include <algorithm>

namespace pellak {

std::size_t clubTextLength(const std::string& text) {
    return kit::text::length16(text);
}

std::string clubTextCut(const std::string& text, std::size_t characters) {
    // A character of two units that would be split is left out whole.
    return kit::text::substringTo16(text, characters);
}

// Maps the range from UTF-16 units to byte offsets, because substr works on bytes. In "国ab" the
// range at location 1 with length 1 becomes bytes 3 to 4 in UTF-8, so just the "a" is replaced.
// Both offsets are held to the text's size, since substr throws for a start beyond the end.
std::string clubTextReplaced(const std::string& text, kit::Range range, const std::string& replacement) {
    const std::size_t from = std::min(kit::text::byteOffset(text, range.location), text.size());
    const std::size_t to = std::min(kit::text::byteOffset(text, range.location + range.length), text.size());
    // If location plus length wraps round, the end could fall before the start; taking the larger
    // of the two keeps a part of the text from being repeated.
    return text.substr(0, from) + replacement + text.substr(std::max(from, to));
}

namespace {

// The frame stays empty here, as layoutSubviews places the headings.
std::shared_ptr<kit::Label> editHeading(const char* text) {
    auto label = kit::create<kit::Label>(kit::Rect());
    label->setText(std::string(text));
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(orgHex("#999999"));
    return label;
}

std::shared_ptr<kit::View> editLine() {
    auto line = kit::create<kit::View>(kit::Rect());
    line->setBackgroundColor(orgHex("#F2F2F2"));
    return line;
}

void editBorder(kit::View& view) {
    view.layer.borderWidth = 1;
    view.layer.borderColor = orgHex("DEDEDE");
}

// Three rows of 36 points with their lines, then the introduction's heading above its box, and its
// counter below.
constexpr double kRow = 36;
// Each row takes 36 points and a line of 1, so the introduction starts at 3 * 36 + 3 = 111. The
// heading's 26 points and a gap of 1 then put the box at 138.
constexpr double kIntroduceTop = 3 * kRow + 3;
constexpr double kBoxTop = kIntroduceTop + 27;
// Room for the counter, which is 18 points high and starts 1 point below the box.
constexpr double kCounterRoom = 20;
// Shared by the real box and the sample in fittingHeight; with two different sizes the measured
// height would no longer match.
constexpr double kIntroduceFontSize = 14;

} // namespace

// Measures a sample text view, so that its own wrapping counts. The sum is the reverse of
// layoutSubviews: a measured height of 150 gives 138 + 150 + 20 = 308, and a form 308 high gives
// the box 308 - 138 - 20 = 150 again. The side margins and the constants must stay the same in
// both.
double OrgDetialInfoEditView::fittingHeight(double width) {
    // The longest introduction of the widest characters (one em each), as the box wraps it.
    auto sample = kit::create<kit::TextView>(kit::Rect(15, kBoxTop, width - 30, 100));
    sample->setFont(kit::Font::systemFont(kIntroduceFontSize));
    std::string longest;
    for (std::size_t i = 0; i < kOrgIntroduceLimit; ++i) {
        longest += "国";
    }
    sample->setText(longest);
    return kBoxTop + sample->sizeThatFits({width - 30, 0}).height + kCounterRoom;
}

// ---- The form ----------------------------------------------------------------------------------

std::shared_ptr<OrgDetialInfoEditView> OrgDetialInfoEditView::orgDetialInfoEditView() {
    return kit::create<OrgDetialInfoEditView>();
}

void OrgDetialInfoEditView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    orgNameLabel = editHeading("名称");
    typeLabel = editHeading("类型");
    orgLabel = editHeading("上级组织");
    introduceLabel = editHeading("介绍");
    introduceLabel->tag = kIntroduceLabelTag;
    for (const auto& label : {orgNameLabel, typeLabel, orgLabel, introduceLabel}) {
        addSubview(label);
    }
    orgNameSpace = editLine();
    typeSpaceLine = editLine();
    orgSpaceLine = editLine();
    for (const auto& line : {orgNameSpace, typeSpaceLine, orgSpaceLine}) {
        addSubview(line);
    }
    // The form owns the controls below, so their handlers take it through kit::weakly; a handler
    // holding it strongly would keep the form and the control alive together.
    auto self = sharedAs<OrgDetialInfoEditView>();
    orgNameTextField = kit::create<kit::TextField>(kit::Rect());
    orgNameTextField->setFont(kit::Font::systemFont(15));
    orgNameTextField->setTextColor(orgHex("#333333"));
    orgNameTextField->tag = kNameFieldTag;
    orgNameTextField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
    orgNameTextField->addTarget(
        kit::ControlEventEditingChanged,
        kit::weakly(self, [](OrgDetialInfoEditView& me, kit::Control&) { me.textFieldDidChange(); }));
    editBorder(*orgNameTextField);
    addSubview(orgNameTextField);
    // Builds both choice buttons alike. The captured this does not outlive the method, since the
    // lambda is called just below and is not stored.
    auto choice = [this] {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitleColor(orgHex("#333333"));
        // The grey shows that the record's role may not choose; setModel switches the state.
        button->setTitleColor(orgHex("#999999"), kit::ControlStateDisabled);
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        orgFitLabel(button->titleLabel());
        button->contentHorizontalAlignment = kit::ContentHorizontalAlignment::Left;
        editBorder(*button);
        addSubview(button);
        return button;
    };
    selectTypeBtn = choice();
    selectOrgBtn = choice();
    selectTypeBtn->addTarget(kit::ControlEventTouchUpInside,
                             kit::weakly(self, [](OrgDetialInfoEditView& me, kit::Control&) {
                                 // The delegate is held weakly, so it may be gone by the time of
                                 // the tap; then nothing happens.
                                 if (auto host = me.delegate.lock()) {
                                     host->choseTypeAction();
                                 }
                             }));
    selectOrgBtn->addTarget(kit::ControlEventTouchUpInside,
                            kit::weakly(self, [](OrgDetialInfoEditView& me, kit::Control&) {
                                if (auto host = me.delegate.lock()) {
                                    host->choseOrgAction();
                                }
                            }));
    // An empty strip beside the introduction's heading, so that a tap there also leads into the
    // text box.
    inputTopImageVIew = kit::create<kit::View>(kit::Rect());
    inputTopImageVIew->setBackgroundColor(kit::Color::whiteColor());
    inputTopImageVIew->userInteractionEnabled = true;
    inputTopImageVIew->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(kit::weakly(
        self, [](OrgDetialInfoEditView& me, kit::GestureRecognizer&) { me.clickInputTextView(); })));
    addSubview(inputTopImageVIew);
    introduceTextView = kit::create<kit::TextView>(kit::Rect());
    introduceTextView->setFont(kit::Font::systemFont(kIntroduceFontSize));
    introduceTextView->delegate = std::static_pointer_cast<kit::TextViewDelegate>(self);
    editBorder(*introduceTextView);
    addSubview(introduceTextView);
    inputCountLabel = kit::create<kit::Label>(kit::Rect());
    inputCountLabel->setFont(kit::Font::systemFont(12));
    inputCountLabel->setTextColor(orgHex("#C5C5C5"));
    inputCountLabel->setTextAlignment(kit::TextAlignment::Right);
    addSubview(inputCountLabel);
}

void OrgDetialInfoEditView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    const double height = bounds().height();
    const double row = kRow;
    // Headings start at 15 and controls at 95. A control width of width - 110 leaves 15 points at
    // the right edge: at a width of 320 it ends at 95 + 210 = 305. The controls are 30 points high
    // and sit 3 points inside each 36-point row.
    orgNameLabel->setFrame(kit::Rect(15, 0, 80, row));
    orgNameTextField->setFrame(kit::Rect(95, 3, width - 110, 30));
    orgNameSpace->setFrame(kit::Rect(0, row, width, 1));
    typeLabel->setFrame(kit::Rect(15, row + 1, 80, row));
    selectTypeBtn->setFrame(kit::Rect(95, row + 4, width - 110, 30));
    typeSpaceLine->setFrame(kit::Rect(0, 2 * row + 1, width, 1));
    orgLabel->setFrame(kit::Rect(15, 2 * row + 2, 80, row));
    selectOrgBtn->setFrame(kit::Rect(95, 2 * row + 5, width - 110, 30));
    orgSpaceLine->setFrame(kit::Rect(0, 3 * row + 2, width, 1));
    introduceLabel->setFrame(kit::Rect(15, kIntroduceTop, 80, 26));
    inputTopImageVIew->setFrame(kit::Rect(95, kIntroduceTop, width - 110, 26));
    const double textTop = kBoxTop;
    // The box takes what the height leaves, but at least 36 points. A form 300 high gives 300 -
    // 138 - 20 = 142; one of 150 would give -8, so the minimum applies.
    const double textHeight = std::max(36.0, height - textTop - kCounterRoom);
    introduceTextView->setFrame(kit::Rect(15, textTop, width - 30, textHeight));
    inputCountLabel->setFrame(kit::Rect(width - 95, textTop + textHeight + 1, 80, 18));
}

// Touches that reach the form itself also move the cursor into the introduction.
void OrgDetialInfoEditView::touchesEnded(const std::vector<kit::Touch>& touches) {
    kit::View::touchesEnded(touches);
    clickInputTextView();
}

void OrgDetialInfoEditView::clickInputTextView() {
    introduceTextView->becomeFirstResponder();
}

bool OrgDetialInfoEditView::mayRename(const std::shared_ptr<OrgDetailVCModel>& record) {
    // Only the head of the club renames it or moves it; a role the record does not know may not.
    return orgRoleOf(record) == OrgRole::Head;
}

// Replaces the whole content, so text typed before the call is lost. A null record empties both
// texts, leaves a single space as the title of each choice button and sets the counter to "0/120".
// A field without a value counts as empty text.
void OrgDetialInfoEditView::setModel(const std::shared_ptr<OrgDetailVCModel>& record) {
    model_ = record;
    const std::string type = record ? record->type.value_or("") : std::string();
    const std::string org = record ? record->org.value_or("") : std::string();
    selectOrgBtn->setTitle(" " + org);
    selectTypeBtn->setTitle(" " + type);
    // Cut before it is shown and counted, so the counter starts from what the box really holds and
    // cannot begin above 120.
    const std::string introduce =
        clubTextCut(record ? record->introduce.value_or("") : std::string(), kOrgIntroduceLimit);
    introduceTextView->setText(introduce);
    orgNameTextField->setText(record ? record->name.value_or("") : std::string());
    inputCountLabel->setText(kit::format("%ld/120", static_cast<long>(clubTextLength(introduce))));
    // Just these three controls depend on the role; the introduction's box is not touched.
    const bool rename = mayRename(record);
    orgNameTextField->setEnabled(rename);
    selectTypeBtn->setEnabled(rename);
    selectOrgBtn->setEnabled(rename);
}

// Takes the title as it is. The space that setModel puts in front of its titles is not added here,
// so a caller that wants the same indent has to pass it.
void OrgDetialInfoEditView::setChoseTypeBtnTitle(const std::string& title) {
    selectTypeBtn->setTitle(title);
}

void OrgDetialInfoEditView::setChoseOrgBtnTitle(const std::string& title) {
    selectOrgBtn->setTitle(title);
}

// Asked before the name changes. Without a delegate the change goes through, and
// textFieldDidChange still holds the limit afterwards.
bool OrgDetialInfoEditView::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                          const std::string& replacement) {
    auto host = delegate.lock();
    return !host || host->textFieldAction(field, range, replacement);
}

// Works like the check for the name, but also hands over the counter label, because this class
// writes the count only in setModel.
bool OrgDetialInfoEditView::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                                    const std::string& replacement) {
    auto host = delegate.lock();
    return !host || host->textViewAction(textView, range, replacement, *inputCountLabel);
}

// Cuts after the change, which covers input that the check beforehand let through, such as a long
// paste with no delegate set. Text within the limit is left alone, so ordinary typing does not
// reset the box. After a cut the length is at most 120, so a further call would change nothing.
void OrgDetialInfoEditView::textViewDidChange(kit::TextView&) {
    const std::string& text = introduceTextView->text();
    if (clubTextLength(text) > kOrgIntroduceLimit) {
        introduceTextView->setText(clubTextCut(text, kOrgIntroduceLimit));
    }
}

// Holds the name to its limit in the same way. With 11 letters and an emoji of two units the
// length is 13, over the limit of 12; a cut at 12 would split the emoji, so it goes as a whole and
// the 11 letters remain.
void OrgDetialInfoEditView::textFieldDidChange() {
    const std::string& text = orgNameTextField->text();
    if (clubTextLength(text) > kOrgNameLimit) {
        orgNameTextField->setText(clubTextCut(text, kOrgNameLimit));
    }
}

// ---- The chooser's buttons ---------------------------------------------------------------------

OrgDetailInfoButtonsCell::OrgDetailInfoButtonsCell()
    : kit::TableViewCell(kit::TableViewCellStyle::Default, kReuseId) {}

void OrgDetailInfoButtonsCell::didCreate() {
    kit::TableViewCell::didCreate();
    // Taps are meant for the two buttons, so the row itself shows no selection.
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    cancelButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    cancelButton->setTitle(std::string("取消"));
    cancelButton->setTitleColor(orgHex("#999999"));
    cancelButton->titleLabel()->setFont(kit::Font::systemFont(15));
    cancelButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<OrgDetailInfoButtonsCell>(), [](OrgDetailInfoButtonsCell& me, kit::Control&) {
            if (auto host = me.delegate.lock()) {
                host->cancelBtnAction();
            }
        }));
    confirmButton = kit::create<kit::Button>(kit::ButtonType::Custom);
    confirmButton->setTitle(std::string("确定"));
    confirmButton->setTitleColor(orgHex("#32CBBA"));
    // This cell does not disable the button itself; the grey is for an owner that does.
    confirmButton->setTitleColor(orgHex("#CCCCCC"), kit::ControlStateDisabled);
    confirmButton->titleLabel()->setFont(kit::Font::systemFont(15));
    confirmButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<OrgDetailInfoButtonsCell>(), [](OrgDetailInfoButtonsCell& me, kit::Control&) {
            if (auto host = me.delegate.lock()) {
                host->confirmBtnAction();
            }
        }));
    contentView()->addSubview(cancelButton);
    contentView()->addSubview(confirmButton);
}

// Splits the row into two equal halves without a gap: at a width of 320, cancel covers 0 to 160
// and confirm 160 to 320.
void OrgDetailInfoButtonsCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const auto area = contentView()->bounds();
    cancelButton->setFrame(kit::Rect(0, 0, area.width() / 2, area.height()));
    confirmButton->setFrame(kit::Rect(area.width() / 2, 0, area.width() / 2, area.height()));
}

} // namespace pellak
