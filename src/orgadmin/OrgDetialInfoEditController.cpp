#include "orgadmin/OrgDetialInfoEditController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/ui/BarButtonItem.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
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

std::string editText(const kit::Value& row, const char* key) {
    const kit::Value value = row[key];
    return value.isText() || value.isNumber() ? value.stringValue() : std::string();
}

} // namespace

// ---- The screen --------------------------------------------------------------------------------

bool OrgDetialInfoEditController::mayRename() const {
    return OrgDetialInfoEditView::mayRename(model);
}

void OrgDetialInfoEditController::viewDidLoad() {
    BSViewController::viewDidLoad();
    view()->setBackgroundColor(editHex("#F2F2F2"));
    if (!title() || title()->empty()) {
        setTitle(std::string("编辑"));
    }
    std::weak_ptr<OrgDetialInfoEditController> weak = sharedAs<OrgDetialInfoEditController>();
    auto saveButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(0, 0, 70, 30));
    saveButton->setTitle(std::string("保存"));
    saveButton->setTitleColor(editHex("#FFFFFF"));
    saveButton->titleLabel()->setFont(kit::Font::systemFont(16));
    saveButton->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->save();
        }
    });
    navigationItem()->setRightBarButtonItem(kit::create<kit::BarButtonItem>(saveButton));

    editView = OrgDetialInfoEditView::orgDetialInfoEditView();
    editView->delegate =
        std::static_pointer_cast<OrgDetialInfoEditViewDelegate>(sharedAs<OrgDetialInfoEditController>());
    editView->setFrame(kit::Rect(0, 2, view()->bounds().width(), 300));
    view()->addSubview(editView);
    typeName = model ? model->type.value_or("") : std::string();
    orgName = model ? model->org.value_or("") : std::string();
    editView->setModel(model);
    // The name field may hold more than it will take once edited: what shows is what is saved.
    editView->orgNameTextField->setText(clubTextCut(editView->orgNameTextField->text(), kNameLimit));
    editView->clickInputTextView();
    loadChoices();
}

void OrgDetialInfoEditController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, false);
    }
}

void OrgDetialInfoEditController::loadChoices() {
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    std::weak_ptr<OrgDetialInfoEditController> weak = sharedAs<OrgDetialInfoEditController>();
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
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kTypeOrg, kit::Value(std::move(params)),
        [weak, rows](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (!me) {
                return;
            }
            if (!reply.isDictionary() || !reply["error"] || reply["error"].integerValue() != 0) {
                HUD::showToast(me, reply["message"].stringValue());
                return;
            }
            me->editTypeModel = rows(reply["data"]["type"]);
            me->editOrgModel = rows(reply["data"]["org"]);
        },
        [weak](const kit::Error&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(MemberTexts::kRequestFailed));
            }
        });
}

void OrgDetialInfoEditController::choseTypeAction() {
    openChoices(0);
}

void OrgDetialInfoEditController::choseOrgAction() {
    openChoices(1);
}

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
    list->clickType = clickType;
    list->currentName = clickType == 0 ? typeName : orgName;
    list->setDataArray(std::move(names));
    std::weak_ptr<OrgDetialInfoEditController> weak = sharedAs<OrgDetialInfoEditController>();
    list->getChosedName = [weak](const std::string& name, int kind) {
        if (auto me = weak.lock()) {
            me->getChosedName(name, kind);
        }
    };
    if (auto navigation = navigationController()) {
        navigation->presentViewController(list, false);
    } else {
        presentViewController(list, false);
    }
}

void OrgDetialInfoEditController::getChosedName(const std::string& name, int clickType) {
    if (clickType == 0) {
        typeName = name;
        editView->setChoseTypeBtnTitle(name);
    } else {
        orgName = name;
        editView->setChoseOrgBtnTitle(name);
    }
}

bool OrgDetialInfoEditController::textFieldAction(kit::TextField& field, kit::Range range,
                                                  const std::string& replacement) {
    return replacement.empty() ||
           clubTextLength(clubTextReplaced(field.text(), range, replacement)) <= kNameLimit;
}

bool OrgDetialInfoEditController::textViewAction(kit::TextView& textView, kit::Range range,
                                                 const std::string& replacement, kit::Label& textLabel) {
    const std::size_t length = clubTextLength(clubTextReplaced(textView.text(), range, replacement));
    if (replacement.empty() || length <= kIntroduceLimit) {
        textLabel.setText(kit::format("%ld/120", static_cast<long>(std::min(length, kIntroduceLimit))));
        return true;
    }
    textLabel.setText(kit::format("%ld/120", static_cast<long>(kIntroduceLimit)));
    return false;
}

void OrgDetialInfoEditController::save() {
    // What is saved is what the form shows.
    const std::string name = editView->orgNameTextField->text();
    const std::string introduce = editView->introduceTextView->text();
    const auto self = sharedAs<kit::ViewController>();
    if (clubTextLength(introduce) > kIntroduceLimit) {
        HUD::showToast(self, std::string(MemberTexts::kIntroduceLimit));
        return;
    }
    const std::size_t nameLength = clubTextLength(name);
    if (nameLength < 2 || nameLength > kNameLimit) {
        HUD::showToast(self, std::string(MemberTexts::kNameLimit));
        return;
    }
    auto idOf = [](const std::vector<kit::Value>& rows, const std::string& wanted,
                   const std::string& fallback) {
        for (const auto& row : rows) {
            if (editText(row, "name") == wanted) {
                return editText(row, "id");
            }
        }
        return fallback;
    };
    const std::string typeId =
        idOf(editTypeModel, typeName, model ? model->typeId.value_or("") : std::string());
    const std::string orgId = idOf(editOrgModel, orgName, model ? model->orgId.value_or("") : std::string());
    kit::Dictionary params;
    params.set("clubId", kit::Value(clubId));
    params.set("clubName", kit::Value(name));
    params.set("introduce", kit::Value(introduce));
    params.set("type", kit::Value(typeId));
    params.set("org", kit::Value(orgId));
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    std::weak_ptr<OrgDetialInfoEditController> weak = sharedAs<OrgDetialInfoEditController>();
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kEditInfo, kit::Value(std::move(params)),
        [weak, name, introduce, typeId, orgId](const kit::Value& reply) {
            MyMBProgressHUD::hidden();
            auto me = weak.lock();
            if (!me) {
                return;
            }
            if (!reply.isDictionary() || !reply["error"] || reply["error"].integerValue() != 0) {
                HUD::showToast(me, std::string(MemberTexts::kSaveFailed));
                return;
            }
            // Accepted: the page's record takes what was saved.
            if (me->model) {
                me->model->name = name;
                me->model->introduce = introduce;
                me->model->type = me->typeName;
                me->model->typeId = typeId;
                me->model->org = me->orgName;
                me->model->orgId = orgId;
                me->model->setIntroduceHeight(0);
            }
            HUD::showToast(me, std::string(MemberTexts::kSaved));
            kit::NotificationCenter::defaultCenter().post(ClubNotes::kInfoRefresh);
            if (auto navigation = me->navigationController()) {
                navigation->popViewController(true);
            }
        },
        [weak](const kit::Error&) {
            MyMBProgressHUD::hidden();
            if (auto me = weak.lock()) {
                HUD::showToast(me, std::string(MemberTexts::kSaveFailed));
            }
        });
}

} // namespace pellak
