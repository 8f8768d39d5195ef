#pragma once
// The form of a club's information editing (OrgDetialInfoEditView): the club's name, type, parent
// organisation and introduction, with the introduction's "%ld/120" counter. The form only shows
// and limits: before each change it asks its delegate (the editing screen), and after a change it
// cuts the name to 12 and the introduction to 120 whole characters (an emoji counts once, and a
// cut never splits one). Only the club's "-1" officer may change the name, type and parent
// organisation; the other officers change the introduction.
//
// Also the cancel and confirm row of the position chooser (OrgDetailInfoButtonsCell).

#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <string>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailVCModel;

inline constexpr std::size_t kOrgNameLimit = 12;
inline constexpr std::size_t kOrgIntroduceLimit = 120;

// The length of a text in UTF-16 units (a character beyond the basic plane counts two), and the
// text cut to at most that many.
std::size_t clubTextLength(const std::string& text);
std::string clubTextCut(const std::string& text, std::size_t characters);
// The text with a range (in the text's UTF-16 units) replaced.
std::string clubTextReplaced(const std::string& text, kit::Range range, const std::string& replacement);

class OrgDetialInfoEditViewDelegate {
public:
    virtual ~OrgDetialInfoEditViewDelegate() = default;
    virtual void choseTypeAction() = 0;
    virtual void choseOrgAction() = 0;
    // The introduction is about to change; the delegate keeps the counter.
    virtual bool textViewAction(kit::TextView& textView, kit::Range range, const std::string& replacement,
                                kit::Label& textLabel) = 0;
    // The name is about to change.
    virtual bool textFieldAction(kit::TextField& textField, kit::Range range,
                                 const std::string& replacement) = 0;
};

class OrgDetialInfoEditView : public kit::View, public kit::TextFieldDelegate, public kit::TextViewDelegate {
public:
    static constexpr int kIntroduceLabelTag = 135;
    static constexpr int kNameFieldTag = 136;
    static std::shared_ptr<OrgDetialInfoEditView> orgDetialInfoEditView();
    // The form's height at a width whose introduction box shows the longest introduction whole,
    // every line of it.
    static double fittingHeight(double width);
    void didCreate() override;
    void layoutSubviews() override;
    void touchesEnded(const std::vector<kit::Touch>& touches) override;

    const std::shared_ptr<OrgDetailVCModel>& model() const { return model_; }
    // Fills the form from the club, and enables what the club's role may change.
    void setModel(const std::shared_ptr<OrgDetailVCModel>& record);
    // Whether the record's role may change the name, type and parent organisation.
    static bool mayRename(const std::shared_ptr<OrgDetailVCModel>& record);
    void setChoseTypeBtnTitle(const std::string& title);
    void setChoseOrgBtnTitle(const std::string& title);
    // Puts the cursor into the introduction.
    void clickInputTextView();
    std::weak_ptr<OrgDetialInfoEditViewDelegate> delegate;

    bool shouldChangeCharactersInRange(kit::TextField&, kit::Range range,
                                       const std::string& replacement) override;
    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView&) override;
    void textFieldDidChange();

    std::shared_ptr<kit::Label> orgNameLabel;
    std::shared_ptr<kit::Label> typeLabel;
    std::shared_ptr<kit::Label> orgLabel;
    std::shared_ptr<kit::Label> introduceLabel;
    std::shared_ptr<kit::TextField> orgNameTextField;
    std::shared_ptr<kit::Button> selectTypeBtn;
    std::shared_ptr<kit::Button> selectOrgBtn;
    std::shared_ptr<kit::TextView> introduceTextView;
    std::shared_ptr<kit::Label> inputCountLabel;
    std::shared_ptr<kit::View> inputTopImageVIew;
    std::shared_ptr<kit::View> orgNameSpace;
    std::shared_ptr<kit::View> typeSpaceLine;
    std::shared_ptr<kit::View> orgSpaceLine;

private:
    std::shared_ptr<OrgDetailVCModel> model_;
};

class OrgDetailInfoButtonsCellDelegate {
public:
    virtual ~OrgDetailInfoButtonsCellDelegate() = default;
    virtual void cancelBtnAction() = 0;
    virtual void confirmBtnAction() = 0;
};

class OrgDetailInfoButtonsCell : public kit::TableViewCell {
public:
    static constexpr const char* kReuseId = "InfoBottomBtnCellId";
    OrgDetailInfoButtonsCell();
    void didCreate() override;
    void layoutSubviews() override;
    std::weak_ptr<OrgDetailInfoButtonsCellDelegate> delegate;
    std::shared_ptr<kit::Button> cancelButton;
    std::shared_ptr<kit::Button> confirmButton;
};

} // namespace pellak
