#pragma once
// OrgDetialInfoEditController ("编辑"): an officer changes the club's name, type, parent
// organisation and introduction. The form (OrgDetialInfoEditView) limits the name to 12 and the
// introduction to 120 characters while typing (whole characters: an emoji counts once); only the
// club's "-1" officer may change the name, type and parent organisation. What is saved is what
// the form shows. The club page's record changes only when the server accepts the change, then
// "OrgDetailInfoRefresh" makes the page reload the club.

#include "base/BSViewController.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct OrgDetailVCModel;

class OrgDetialInfoEditView : public kit::View {
public:
    static std::shared_ptr<OrgDetialInfoEditView> orgDetialInfoEditView();
    void didCreate() override;
    void layoutSubviews() override;

    std::shared_ptr<kit::TextField> nameField;
    std::shared_ptr<kit::Button> choseTypeBtn;
    std::shared_ptr<kit::Button> choseOrgBtn;
    std::shared_ptr<kit::TextView> introduceTextView;
    std::shared_ptr<kit::Label> countLabel;
    void setChoseTypeBtnTitle(const std::string& name);
    void setChoseOrgBtnTitle(const std::string& name);
};

class OrgDetialInfoEditController : public BSViewController,
                                    public kit::TextFieldDelegate,
                                    public kit::TextViewDelegate {
public:
    static constexpr std::size_t kNameLimit = 12;
    static constexpr std::size_t kIntroduceLimit = 120;

    std::string clubId;
    // The club page's own record; changed only when a save is accepted.
    std::shared_ptr<OrgDetailVCModel> model;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void choseTypeAction();
    void choseOrgAction();
    void getChosedName(const std::string& name, int clickType);
    void save();

    bool shouldChangeCharactersInRange(kit::TextField&, kit::Range range,
                                       const std::string& replacement) override;
    bool shouldChangeTextInRange(kit::TextView&, kit::Range range, const std::string& replacement) override;
    void textViewDidChange(kit::TextView&) override;

    std::shared_ptr<OrgDetialInfoEditView> editView;
    // The choices ({id, name}); empty until loaded.
    std::vector<kit::Value> editTypeModel;
    std::vector<kit::Value> editOrgModel;
    // The names chosen on this screen (the record's until then).
    std::string typeName;
    std::string orgName;
    // Whether this officer may change the name, type and parent organisation.
    bool mayRename() const;

private:
    void loadChoices();
    void openChoices(int clickType);
    void updateCounter();
};

// Whole characters of a text (code points), and the text cut to at most that many.
std::size_t clubTextLength(const std::string& text);
std::string clubTextCut(const std::string& text, std::size_t characters);

} // namespace pellak
