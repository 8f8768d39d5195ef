#pragma once
// OrgDetialInfoEditController ("编辑"): an officer changes the club's name, type, parent
// organisation and introduction. The name and the introduction to save follow the typing: a change
// that would make the name longer than 12 characters, or the introduction longer than 120, is
// refused (the counter then reads "120/120"). Saving checks both (a club without an introduction
// saves only once one was typed, an empty one included) and sends the ids of the type and parent
// organisation named in the club page's record, which a pick changes at once; only the club's "-1"
// officer may change the name, type and parent organisation. A saved change is announced with
// "OrgDetailInfoRefresh", on which the club page reloads the club.

#include "base/BSViewController.h"
#include "org/OrgDetialInfoEditView.h"
#include "orgadmin/MemberChoosers.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

struct OrgDetailVCModel;

class OrgDetialInfoEditController : public BSViewController,
                                    public OrgDetialInfoEditViewDelegate,
                                    public OrgDetailInfoChoseControllerDelegate {
public:
    static constexpr std::size_t kNameLimit = kOrgNameLimit;
    static constexpr std::size_t kIntroduceLimit = kOrgIntroduceLimit;

    std::string clubId;
    // The club page's own record: a type or parent organisation picked here is written into it.
    std::shared_ptr<OrgDetailVCModel> model;
    // The name and the introduction to save, as the typing left them.
    std::optional<std::string> uploadOrgName;
    std::optional<std::string> uploadText;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void choseTypeAction() override;
    void choseOrgAction() override;
    // The picked type (0) or parent organisation (1) shows on its button and goes into the record.
    void getChosedName(const std::string& name, int clickType) override;
    void save();

    bool textViewAction(kit::TextView& textView, kit::Range range, const std::string& replacement,
                        kit::Label& textLabel) override;
    bool textFieldAction(kit::TextField& textField, kit::Range range,
                         const std::string& replacement) override;

    std::shared_ptr<OrgDetialInfoEditView> editView;
    // The choices ({id, name}); empty until loaded.
    std::vector<kit::Value> editTypeModel;
    std::vector<kit::Value> editOrgModel;
    // Whether this officer may change the name, type and parent organisation.
    bool mayRename() const;

private:
    void loadChoices();
    void openChoices(int clickType);
};

} // namespace pellak
