/*
 * Lets an officer edit a club's details, keeping two kinds of pending change. Typed text passes
 * through textFieldAction() and textViewAction(), which accept or refuse each edit and record the
 * result in uploadOrgName and uploadText. Picks from the chooser come back to getChosedName() as
 * names and are written into the shared model. loadChoices() fetches the id and name rows that
 * fill the chooser, and save() uses the same rows to turn the model's names back into ids before
 * sending everything in one request.
 */
#include "orgadmin/OrgDetialInfoEditController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/MemberChoosers.h"
#include "orgadmin/MemberRecords.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace {

kit::Color editHex(const char* text) {
    return Custom::colorWithHexString(kit::Value(text));
}

// Ids may arrive as numbers or text, and both come out as text: 7 and "7" give the same string.
// Anything else, a missing key included, gives an empty string.
std::string editText(const kit::Value& row, const char* key) {
    const kit::Value value = row[key];
    return value.isText() || value.isNumber() ? value.stringValue() : std::string();
}

} // namespace

// ---- The screen --------------------------------------------------------------------------------

bool OrgDetialInfoEditController::mayRename() const {
    // The rule is the edit view's own, so the view and this controller cannot disagree about who
    // may edit.
    return OrgDetialInfoEditView::mayRename(model);
}

void OrgDetialInfoEditController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(editHex("#F2F2F2"));
    // A title set by the opener is kept.
    if (!title() || title()->empty()) {
        setTitle(std::string("编辑"));
    }
    auto saveButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 70, 30));
    saveButton->setTitle(std::string("保存"));
    saveButton->setTitleColor(editHex("#FFFFFF"));
    saveButton->titleLabel()->setFont(kit::Font::systemFont(16));
    saveButton->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<OrgDetialInfoEditController>(),
                                      [](OrgDetialInfoEditController& me, kit::Control&) { me.save(); }));
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(saveButton));

    editView = OrgDetialInfoEditView::orgDetialInfoEditView();
    editView->delegate =
        std::static_pointer_cast<OrgDetialInfoEditViewDelegate>(sharedAs<OrgDetialInfoEditController>());
    // Tall enough that the introduction's box shows the longest one whole.
    const double width = view()->bounds().width();
    editView->setFrame(kit::Rect(0, 2, width, OrgDetialInfoEditView::fittingHeight(width)));
    view()->addSubview(editView);
    editView->setModel(model);
    editView->clickInputTextView();
    // Seeds what save() sends, so a field nobody touches goes back unchanged. Without a model
    // nothing is seeded, and save() refuses while either value is unset.
    if (model) {
        uploadText = model->introduce;
        uploadOrgName = model->name;
    }
    loadChoices();
}

void OrgDetialInfoEditController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

// Runs once, from viewDidLoad(). Until the reply arrives both lists are empty: the chooser has no
// names to offer, and save() falls back on the ids in the record.
void OrgDetialInfoEditController::loadChoices() {
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    // Keeps the dictionary items in their order and drops the rest, since later code reads "id"
    // and "name" from each row. A value that is not an array gives an empty list.
    auto rows = [](const kit::Value& array) {
        std::vector<kit::Value> out;
        if (auto items = array.array()) {
            for (const auto& item : *items) {
                if (item.isDictionary()) {
                    out.push_back(item);
                }
            }
        }
        return out;
    };
    // Hiding the wait box is passed separately from the weakly held screen because it needs
    // nothing from it, so the box need not stay up when the screen has gone.
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kTypeOrg, kit::Value(std::move(params)),
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetialInfoEditController>(),
            [rows](const std::shared_ptr<OrgDetialInfoEditController>& me, const kit::Value& reply) {
                // An error reply leaves both lists as they were, so the screen can still save with
                // the record's own ids.
                if (orgErrorOf(reply) != 0) {
                    HUD::showToast(me, reply["message"].stringValue());
                    return;
                }
                me->editTypeModel = rows(reply["data"]["type"]);
                me->editOrgModel = rows(reply["data"]["org"]);
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetialInfoEditController>(),
                         [](const std::shared_ptr<OrgDetialInfoEditController>& me, const kit::Error&) {
                             HUD::showToast(me, std::string(MemberTexts::kRequestFailed));
                         }));
}

void OrgDetialInfoEditController::choseTypeAction() {
    openChoices(0);
}

void OrgDetialInfoEditController::choseOrgAction() {
    openChoices(1);
}

// The permission is checked here again, so a tap from an officer without the right opens nothing.
// The chooser gets bare names, not rows. clickType travels with it and comes back in
// getChosedName() to tell a type (0) from a parent organisation (1).
void OrgDetialInfoEditController::openChoices(int clickType) {
    if (!mayRename()) {
        return;
    }
    std::vector<std::string> names;
    for (const auto& row : clickType == 0 ? editTypeModel : editOrgModel) {
        names.push_back(editText(row, "name"));
    }
    auto list = kit::create<OrgDetailInfoChoseController>();
    list->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    list->delegate = std::static_pointer_cast<OrgDetailInfoChoseControllerDelegate>(
        sharedAs<OrgDetialInfoEditController>());
    list->clickType = clickType;
    // The record's present name is passed along; a missing model or an unset field gives an empty
    // string.
    list->currentName = model ? (clickType == 0 ? model->type : model->org).value_or("") : std::string();
    list->setDataArray(std::move(names));
    if (auto navigation = navigationController()) {
        navigation->presentViewController(list, false);
    } else {
        presentViewController(list, false);
    }
}

// Only the name changes here. The model's typeId and orgId keep their values, and save() finds the
// new id by looking the name up in the loaded rows.
void OrgDetialInfoEditController::getChosedName(const std::string& name, int clickType) {
    // The record takes the pick at once; the club page reloads the club when it shows again.
    if (clickType == 0) {
        editView->setChoseTypeBtnTitle(name);
        if (model) {
            model->type = name;
        }
    } else {
        editView->setChoseOrgBtnTitle(name);
        if (model) {
            model->org = name;
        }
    }
}

// Called before the field changes, so the resulting text is worked out first and the return value
// decides whether the edit happens. The limit applies to the result, not to the inserted text: in
// a name of 12 characters, replacing three with two gives 11 and passes, while adding one gives 13
// and is refused. A pure deletion passes even if the result is still too long, so an overlong name
// can be shortened.
bool OrgDetialInfoEditController::textFieldAction(kit::TextField& field, kit::Range range,
                                                  const std::string& replacement) {
    const std::string after = clubTextReplaced(field.text(), range, replacement);
    if (!replacement.empty() && clubTextLength(after) > kNameLimit) {
        // Refused: what is saved is what the field keeps showing, at most 12 characters.
        uploadOrgName = clubTextCut(field.text(), kNameLimit);
        return false;
    }
    uploadOrgName = after;
    return true;
}

// Works on the text as it would be after the edit, and keeps the counter label in step. From 118
// characters, typing one more shows "119/120", while pasting five would make 123 and is refused.
// Deletions are let through at any length, as for the name.
bool OrgDetialInfoEditController::textViewAction(kit::TextView& textView, kit::Range range,
                                                 const std::string& replacement, kit::Label& textLabel) {
    const std::string after = clubTextReplaced(textView.text(), range, replacement);
    const std::size_t length = clubTextLength(after);
    // Clearing the box stores an empty string, not an unset value. save() tells the two apart:
    // empty may be saved, unset may not.
    if (after.empty()) {
        textLabel.setText(std::string("0/120"));
        uploadText = std::string();
        return true;
    }
    if (!replacement.empty() && length > kIntroduceLimit) {
        // Refused: the introduction to save stays what the text view shows.
        textLabel.setText(kit::format("%ld/120", static_cast<long>(kIntroduceLimit)));
        return false;
    }
    textLabel.setText(kit::format("%ld/120", static_cast<long>(length)));
    uploadText = after;
    return true;
}

// Checks the introduction before the name, so if both fail only the introduction's message shows.
// The lengths are checked again here because a record can arrive with an overlong text, and
// deletions are accepted while it is still over the limit.
void OrgDetialInfoEditController::save() {
    const auto self = sharedAs<kit::ViewController>();
    if (!uploadText || clubTextLength(*uploadText) > kIntroduceLimit) {
        HUD::showToast(self, std::string(MemberTexts::kIntroduceLimit));
        return;
    }
    // An unset name counts as length 0. The accepted range is 2 to 12 characters, both ends
    // included; the lower bound is enforced here and not during typing, where a name must be able
    // to pass through shorter states.
    const std::size_t nameLength = uploadOrgName ? clubTextLength(*uploadOrgName) : 0;
    if (!uploadOrgName || nameLength < 2 || nameLength > kNameLimit) {
        HUD::showToast(self, std::string(MemberTexts::kNameLimit));
        return;
    }
    // The first choice of the record's name; the record's own id when none has it.
    auto idOf = [](const std::vector<kit::Value>& rows, const std::optional<std::string>& wanted,
                   const std::optional<std::string>& fallback) {
        // With rows {3, "Sports"} and {5, "Arts"}, a wanted "Arts" gives "5". With duplicate names
        // the earlier row wins. An unset name matches no row, so the fallback is used, and if that
        // is unset too an empty id is sent.
        for (const auto& row : rows) {
            if (wanted && editText(row, "name") == *wanted) {
                return editText(row, "id");
            }
        }
        return fallback.value_or("");
    };
    // All the fields are sent on each save, changed or not.
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("clubName", kit::Value(*uploadOrgName));
    params.set("introduce", kit::Value(*uploadText));
    params.set("type", kit::Value(idOf(editTypeModel, model ? model->type : std::nullopt,
                                       model ? model->typeId : std::nullopt)));
    params.set("org", kit::Value(idOf(editOrgModel, model ? model->org : std::nullopt,
                                      model ? model->orgId : std::nullopt)));
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kEditInfo, kit::Value(std::move(params)),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetialInfoEditController>(),
                         [](const std::shared_ptr<OrgDetialInfoEditController>& me, const kit::Value& reply) {
                             // A refused save stays on this screen with the typed values intact,
                             // so the officer can try again. The toast is a fixed text, unlike in
                             // loadChoices(), which shows the server's message.
                             if (orgErrorOf(reply) != 0) {
                                 HUD::showToast(me, std::string(MemberTexts::kSaveFailed));
                                 return;
                             }
                             HUD::showToast(me, std::string(MemberTexts::kSaved));
                             // Posted only after the server has accepted the change, and before
                             // the pop, so listeners hear of it while this screen is still on the
                             // stack.
                             kit::NotificationCenter::defaultCenter().post(ClubNotes::kInfoRefresh);
                             if (auto navigation = me->navigationController()) {
                                 navigation->popViewController(true);
                             }
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<OrgDetialInfoEditController>(),
                         [](const std::shared_ptr<OrgDetialInfoEditController>& me, const kit::Error&) {
                             HUD::showToast(me, std::string(MemberTexts::kSaveFailed));
                         }));
}

} // namespace pellak
