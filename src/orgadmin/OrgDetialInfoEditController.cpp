#include "orgadmin/OrgDetialInfoEditController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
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

// The text with the UTF-16 range replaced.
std::string editReplaced(const std::string& text, kit::Range range, const std::string& replacement) {
    const std::size_t from = kit::text::byteOffset(text, range.location);
    const std::size_t to = kit::text::byteOffset(text, range.location + range.length);
    return text.substr(0, from) + replacement + text.substr(std::max(from, to));
}

std::shared_ptr<kit::Label> editCaption(const char* text, double y) {
    auto label = kit::create<kit::Label>(kit::Rect(15, y, 80, 40));
    label->setText(std::string(text));
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(editHex("#333333"));
    return label;
}

} // namespace

std::size_t clubTextLength(const std::string& text) {
    return kit::text::toUtf32(text).size();
}

std::string clubTextCut(const std::string& text, std::size_t characters) {
    const auto points = kit::text::toUtf32(text);
    if (points.size() <= characters) {
        return text;
    }
    std::string cut;
    for (std::size_t i = 0; i < characters; ++i) {
        cut += kit::text::fromCodePoint(points[i]);
    }
    return cut;
}

// ---- The form ----------------------------------------------------------------------------------

std::shared_ptr<OrgDetialInfoEditView> OrgDetialInfoEditView::orgDetialInfoEditView() {
    return kit::create<OrgDetialInfoEditView>();
}

void OrgDetialInfoEditView::didCreate() {
    kit::View::didCreate();
    setBackgroundColor(kit::Color::whiteColor());
    addSubview(editCaption("名称", 0));
    addSubview(editCaption("类型", 40));
    addSubview(editCaption("上级组织", 80));
    addSubview(editCaption("介绍", 120));
    nameField = kit::create<kit::TextField>(kit::Rect());
    nameField->setFont(kit::Font::systemFont(15));
    addSubview(nameField);
    auto choice = [this] {
        auto button = kit::create<kit::Button>(kit::ButtonType::Custom);
        button->setTitleColor(editHex("#333333"));
        button->setTitleColor(editHex("#999999"), kit::ControlStateDisabled);
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->contentHorizontalAlignment = kit::ContentHorizontalAlignment::Left;
        addSubview(button);
        return button;
    };
    choseTypeBtn = choice();
    choseOrgBtn = choice();
    introduceTextView = kit::create<kit::TextView>(kit::Rect());
    introduceTextView->setFont(kit::Font::systemFont(14));
    introduceTextView->layer.borderWidth = 1;
    introduceTextView->layer.borderColor = editHex("#E3E3E3");
    addSubview(introduceTextView);
    countLabel = kit::create<kit::Label>(kit::Rect());
    countLabel->setFont(kit::Font::systemFont(12));
    countLabel->setTextColor(editHex("#999999"));
    countLabel->setTextAlignment(kit::TextAlignment::Right);
    addSubview(countLabel);
}

void OrgDetialInfoEditView::layoutSubviews() {
    kit::View::layoutSubviews();
    const double width = bounds().width();
    nameField->setFrame(kit::Rect(95, 5, width - 110, 30));
    choseTypeBtn->setFrame(kit::Rect(95, 45, width - 110, 30));
    choseOrgBtn->setFrame(kit::Rect(95, 85, width - 110, 30));
    introduceTextView->setFrame(kit::Rect(15, 158, width - 30, std::max(60.0, bounds().height() - 184)));
    countLabel->setFrame(kit::Rect(width - 95, bounds().height() - 22, 80, 18));
}

void OrgDetialInfoEditView::setChoseTypeBtnTitle(const std::string& name) {
    choseTypeBtn->setTitle(name);
}

void OrgDetialInfoEditView::setChoseOrgBtnTitle(const std::string& name) {
    choseOrgBtn->setTitle(name);
}

// ---- The screen --------------------------------------------------------------------------------

bool OrgDetialInfoEditController::mayRename() const {
    return model && model->roleText() == "-1";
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
    editView->setFrame(kit::Rect(0, 2, view()->bounds().width(), 300));
    view()->addSubview(editView);
    auto self = sharedAs<OrgDetialInfoEditController>();
    editView->nameField->delegate = std::static_pointer_cast<kit::TextFieldDelegate>(self);
    editView->introduceTextView->delegate = std::static_pointer_cast<kit::TextViewDelegate>(self);
    typeName = model ? model->type.value_or("") : std::string();
    orgName = model ? model->org.value_or("") : std::string();
    editView->nameField->setText(clubTextCut(model ? model->name.value_or("") : std::string(), kNameLimit));
    editView->setChoseTypeBtnTitle(" " + typeName);
    editView->setChoseOrgBtnTitle(" " + orgName);
    editView->introduceTextView->setText(
        clubTextCut(model ? model->introduce.value_or("") : std::string(), kIntroduceLimit));
    const bool rename = mayRename();
    editView->nameField->setEnabled(rename);
    editView->choseTypeBtn->setEnabled(rename);
    editView->choseOrgBtn->setEnabled(rename);
    editView->choseTypeBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->choseTypeAction();
        }
    });
    editView->choseOrgBtn->addTarget(kit::ControlEventTouchUpInside, [weak](kit::Control&) {
        if (auto me = weak.lock()) {
            me->choseOrgAction();
        }
    });
    updateCounter();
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

bool OrgDetialInfoEditController::shouldChangeCharactersInRange(kit::TextField& field, kit::Range range,
                                                                const std::string& replacement) {
    return replacement.empty() ||
           clubTextLength(editReplaced(field.text(), range, replacement)) <= kNameLimit;
}

bool OrgDetialInfoEditController::shouldChangeTextInRange(kit::TextView& textView, kit::Range range,
                                                          const std::string& replacement) {
    if (replacement.empty() ||
        clubTextLength(editReplaced(textView.text(), range, replacement)) <= kIntroduceLimit) {
        return true;
    }
    editView->countLabel->setText(kit::format("%ld/120", static_cast<long>(kIntroduceLimit)));
    return false;
}

void OrgDetialInfoEditController::textViewDidChange(kit::TextView&) {
    updateCounter();
}

void OrgDetialInfoEditController::updateCounter() {
    editView->countLabel->setText(
        kit::format("%ld/120", static_cast<long>(clubTextLength(editView->introduceTextView->text()))));
}

void OrgDetialInfoEditController::save() {
    // What is saved is what the form shows.
    const std::string name = editView->nameField->text();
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
