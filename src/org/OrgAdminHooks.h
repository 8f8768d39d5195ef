#pragma once
// What the club page needs of the club administration screens, which live on a higher level and
// fill these hooks when the app is assembled: the information tab and the screens the page opens
// for officers (applicant management, information editing, the position chooser, a member's card).
// Without the administration screens the page shows a plain information tab and opens placeholder
// screens by class name.

#include "kit/foundation/Value.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <string>

namespace kit {
class ViewController;
}

namespace pellak {

struct OrgDetailVCModel;

// The page's answers to its information tab.
class InfoTableViewDelegate {
public:
    virtual ~InfoTableViewDelegate() = default;
    // The edit button of the introduction row: information editing.
    virtual void infoFirstCellEditBtnClicked() = 0;
    // A member tile's position button: the position chooser, given the tile's member record and the
    // club's positions.
    virtual void infoSecondCellChoseLevelAction(const kit::Value& member, const kit::Value& positions) = 0;
    // A member tile's delete button: the page confirms and removes the member.
    virtual void infoSecondCellDeleteAction(const std::string& userId, const std::string& userName) = 0;
    // A member's picture: the profile card.
    virtual void showUserInfoWith(const std::string& userId, const std::string& header,
                                  const std::string& name, const std::string& sex) = 0;
};

// The information tab of the club page.
class OrgInfoTab : public kit::View {
public:
    using kit::View::View;
    // The club's record (none until loaded); the tab takes the viewer's rights from it.
    virtual void setModel(const std::shared_ptr<OrgDetailVCModel>& record) { model_ = record; }
    const std::shared_ptr<OrgDetailVCModel>& model() const { return model_; }
    std::string clubId;
    std::weak_ptr<InfoTableViewDelegate> delegate;
    // Reloads the introduction and the members.
    virtual void loadData() {}

protected:
    std::shared_ptr<OrgDetailVCModel> model_;
};

struct OrgAdminHooks {
    using Screen = std::shared_ptr<kit::ViewController>;
    using Record = std::shared_ptr<OrgDetailVCModel>;

    // The information tab; empty: a plain tab with the introduction.
    std::function<std::shared_ptr<OrgInfoTab>()> infoTableView;
    // Applicant management of the record's club (two-stage clubs: category "2").
    std::function<void(const Screen& from, const Record& record)> openApplicantManagement;
    // Information editing; the record is the page's own and is replaced when the edit is accepted.
    std::function<void(const Screen& from, const Record& record)> openInfoEdit;
    // The position chooser for a member of the club.
    std::function<void(const Screen& from, const Record& record, const kit::Value& member,
                       const kit::Value& positions)>
        openPositionChooser;
    // A member's or applicant's profile card.
    std::function<void(const Screen& from, const std::string& userId, const std::string& header,
                       const std::string& name, const std::string& sex)>
        openUserCard;

    static OrgAdminHooks& shared();
};

} // namespace pellak
