#pragma once
// OrgDetialInfoEditController ("编辑"): an officer changes the club's name, type, parent
// organisation and introduction. The form (OrgDetialInfoEditView) limits the name to 12 and the
// introduction to 120 characters while typing (whole characters: an emoji counts once); only the
// club's "-1" officer may change the name, type and parent organisation. What is saved is what
// the form shows. The club page's record changes only when the server accepts the change, then
// "OrgDetailInfoRefresh" makes the page reload the club.

#include "base/BSViewController.h"
#include "org/OrgDetialInfoEditView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct OrgDetailVCModel;

class OrgDetialInfoEditController : public BSViewController, public OrgDetialInfoEditViewDelegate {
public:
    static constexpr std::size_t kNameLimit = kOrgNameLimit;
    static constexpr std::size_t kIntroduceLimit = kOrgIntroduceLimit;

    std::string clubId;
    // The club page's own record; changed only when a save is accepted.
    std::shared_ptr<OrgDetailVCModel> model;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void choseTypeAction() override;
    void choseOrgAction() override;
    void getChosedName(const std::string& name, int clickType);
    void save();

    bool textViewAction(kit::TextView& textView, kit::Range range, const std::string& replacement,
                        kit::Label& textLabel) override;
    bool textFieldAction(kit::TextField& textField, kit::Range range,
                         const std::string& replacement) override;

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
};

} // namespace pellak
