/*
 * Collects the rest of a new account, the head picture, nickname, sex and identity, and sends it
 * together with the phone, password and code set by the step before. The picker and the action
 * sheet report back through delegate methods, which store the choice in the screen's members. The
 * done button checks the input and asks the user to confirm the identity. After that the picture
 * is uploaded, its address goes into the registration request, and success replaces the window's
 * root with the main tabs.
 */
#include "account/RegisterThreeCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/String+Formatter.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/SchoolSelectVO.h"
#include "account/PickData.h"
#include "app/AppScreens.h"
#include "app/DefaultService.h"
#include "app/JPushObject.h"
#include "app/ScreenNames.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Account.h"
#include "net/UploadPhotoService.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PhotoChooseTool.h"

namespace pellak {

namespace {

std::shared_ptr<kit::Button> registerProfileButton(const kit::Rect& frame) {
    return kit::create<kit::Button>(kit::ButtonType::Custom, frame);
}

} // namespace

RegisterThreeCon::~RegisterThreeCon() = default;

// Places everything with absolute frames and a running y, in one pass. If s is the school block's
// height, the nickname row starts at 140 + s, sex at 187 + s, identity at 234 + s and the done
// button at 310 + s. A later change of schoolBackViewConstraint moves nothing by itself.
void RegisterThreeCon::buildControls() {
    const double W = kit::Screen::main().bounds().width();
    auto root = view();
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("efeff4")));
    // Besides wiring the action, this adds the button to the root view, so the place of the call
    // also sets the stacking order: a button bound after a label or field lies above it. The
    // target is weak because the screen holds the buttons.
    auto bind = [&](const std::shared_ptr<kit::Button>& button, void (RegisterThreeCon::*action)()) {
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<RegisterThreeCon>(),
                                      [action](RegisterThreeCon& self, kit::Control&) { (self.*action)(); }));
        root->addSubview(button);
    };

    photoButton = registerProfileButton(kit::Rect((W - 100) / 2, 20, 100, 100));
    photoButton->setTitle(std::string("上传头像"));
    photoButton->setTitleColor(Custom::colorWithHexString(kit::Value("#5ed2e9")));
    photoButton->setBackgroundColor(kit::Color::whiteColor());
    bind(photoButton, &RegisterThreeCon::photoButtonAction);

    double y = 140;
    schoolBack = kit::create<kit::View>(kit::Rect(0, y, W, schoolBackViewConstraint));
    schoolBack->setBackgroundColor(kit::Color::whiteColor());
    schoolField = kit::create<kit::TextField>(kit::Rect(90, 0, W - 100, schoolBackViewConstraint));
    schoolField->userInteractionEnabled = false;
    schoolBack->addSubview(schoolField);
    root->addSubview(schoolBack);
    y += schoolBackViewConstraint;

    auto nickRow = kit::create<kit::View>(kit::Rect(0, y, W, 46));
    nickRow->setBackgroundColor(kit::Color::whiteColor());
    root->addSubview(nickRow);
    nickLabel = kit::create<kit::Label>(kit::Rect(15, y, 70, 46));
    nickLabel->setText(std::string("昵称"));
    root->addSubview(nickLabel);
    // Covers the label and the left margin, from 0 to 90, where the text field starts; a tap there
    // goes to the field through clickNickButton.
    auto nickButton = registerProfileButton(kit::Rect(0, y, 90, 46));
    bind(nickButton, &RegisterThreeCon::clickNickButton);
    nickTextField = kit::create<kit::TextField>(kit::Rect(90, y, W - 100, 46));
    nickTextField->setPlaceholder(std::string("请输入昵称"));
    // The result is kept in a member so that it lasts beyond this method. doneButtonAction tests
    // the length once more with nickNameFits.
    nickLimit_ = account::limitNickName(nickTextField);
    root->addSubview(nickTextField);
    y += 47;

    auto sexRow = kit::create<kit::View>(kit::Rect(0, y, W, 46));
    sexRow->setBackgroundColor(kit::Color::whiteColor());
    root->addSubview(sexRow);
    auto sexLabel = kit::create<kit::Label>(kit::Rect(15, y, 70, 46));
    sexLabel->setText(std::string("性别"));
    root->addSubview(sexLabel);
    // A box of 20 is centred in the row of 46 by an offset of (46 - 20) / 2 = 13.
    maleCheckButton = registerProfileButton(kit::Rect(90, y + 13, 20, 20));
    femaleCheckButton = registerProfileButton(kit::Rect(170, y + 13, 20, 20));
    for (const auto& check : {maleCheckButton, femaleCheckButton}) {
        check->setBackgroundColor(Custom::colorWithHexString(kit::Value("dddddd")));
    }
    bind(maleCheckButton, &RegisterThreeCon::maleCheckClick);
    bind(femaleCheckButton, &RegisterThreeCon::frmaleCheckClick);
    maleButton = registerProfileButton(kit::Rect(112, y, 50, 46));
    maleButton->setTitle(std::string("男"));
    femaleButton = registerProfileButton(kit::Rect(192, y, 50, 46));
    femaleButton->setTitle(std::string("女"));
    for (const auto& button : {maleButton, femaleButton}) {
        button->setTitleColor(kit::Color::blackColor());
        button->setTitleColor(Custom::colorWithHexString(kit::Value("#36bbad")), kit::ControlStateSelected);
    }
    bind(maleButton, &RegisterThreeCon::clickMaleButton);
    bind(femaleButton, &RegisterThreeCon::clickFemaleButton);
    y += 47;

    auto identityRow = kit::create<kit::View>(kit::Rect(0, y, W, 46));
    identityRow->setBackgroundColor(kit::Color::whiteColor());
    root->addSubview(identityRow);
    auto identityLabel = kit::create<kit::Label>(kit::Rect(15, y, 70, 46));
    identityLabel->setText(std::string("身份"));
    root->addSubview(identityLabel);
    // The field only displays the choice and takes no touches. The button bound after it spans the
    // whole row and opens the picker.
    professionField = kit::create<kit::TextField>(kit::Rect(90, y, W - 100, 46));
    professionField->userInteractionEnabled = false;
    root->addSubview(professionField);
    professionButton = registerProfileButton(kit::Rect(0, y, W, 46));
    bind(professionButton, &RegisterThreeCon::clickProfessionButton);
    y += 76;

    doneButton = registerProfileButton(kit::Rect(15, y, W - 30, 44));
    doneButton->setTitle(std::string("完成注册"));
    doneButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("#36bbad")));
    doneButton->setTitleColor(kit::Color::whiteColor());
    bind(doneButton, &RegisterThreeCon::doneButtonAction);
    y += 54;
    afterDone = registerProfileButton(kit::Rect(15, y, W - 30, 30));
    afterDone->setTitle(std::string("以后再说"));
    afterDone->setTitleColor(Custom::colorWithHexString(kit::Value("666666")));
    bind(afterDone, &RegisterThreeCon::afterButtonAction);
}

// The controls must exist before the school name and the default identity are written into them.
void RegisterThreeCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    buildControls();
    const kit::Value schoolName = kit::UserDefaults::standard().objectForKey("userSchoolName");
    schoolField->setText(schoolName.isNil() ? std::string() : schoolName.description());
    schoolBackViewConstraint = 0;
    schoolBack->setHidden(true);

    // The text is what the user sees and the number is what the server gets. The defaults below
    // have to match one entry in both: 大学生 goes with 2.
    profArray = {PickData::create("教师", 1), PickData::create("大学生", 2), PickData::create("研究生", 3)};
    professionField->setText(std::string("大学生"));
    selextIdentity = 2;
    hasAvatar = false;

    PellakUitlCommon::setFlat(photoButton, 50, Custom::colorWithHexString(kit::Value("#5ed2e9")), 1);
    PellakUitlCommon::setFlat(maleCheckButton, 5);
    PellakUitlCommon::setFlat(femaleCheckButton, 5);
    PellakUitlCommon::setFlat(doneButton, 6, Custom::colorWithHexString(kit::Value("#36bbad")), 1);
}

// Compares the stored id as text, and a missing id keeps the label from buildControls. Only the
// label's wording changes; the value is still sent as the nickname.
void RegisterThreeCon::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    const kit::Value school = kit::UserDefaults::standard().objectForKey(LoginSession::kUserSchoolId);
    if (!school.isNil() && school.description() == "23") {
        nickLabel->setText(std::string("姓名"));
    }
}

// Posted each time the screen goes out of sight, whatever the cause, not only when registration is
// done.
void RegisterThreeCon::viewDidDisappear(bool animated) {
    BSViewController::viewDidDisappear(animated);
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
}

// The picker is closed before the field takes the focus, so that it does not stay open together
// with the keyboard.
void RegisterThreeCon::clickNickButton() {
    CustomPickView::dismiss();
    nickTextField->becomeFirstResponder();
}

void RegisterThreeCon::clickMaleButton() {
    CustomPickView::dismiss();
    selextSex = 1;
    maleButton->setSelected(!maleButton->isSelected());
    femaleButton->setSelected(!maleButton->isSelected());
}

void RegisterThreeCon::clickFemaleButton() {
    CustomPickView::dismiss();
    selextSex = 2;
    femaleButton->setSelected(!femaleButton->isSelected());
    maleButton->setSelected(!femaleButton->isSelected());
}

void RegisterThreeCon::maleCheckClick() {
    CustomPickView::dismiss();
    // The number sent to the server: 1 here, 2 in frmaleCheckClick. doneButtonAction reads 0 as no
    // choice made.
    selextSex = 1;
    auto male = maleCheckButton;
    auto female = femaleCheckButton;
    // The block captures copies of the two button pointers, so it does not need the screen itself.
    kit::View::animate(1, [male, female] {
        male->setImage(kit::Image::named(kCheckImage));
        female->setImage(nullptr);
    });
}

void RegisterThreeCon::frmaleCheckClick() {
    CustomPickView::dismiss();
    selextSex = 2;
    femaleCheckButton->setImage(kit::Image::named(kCheckImage));
    maleCheckButton->setImage(nullptr);
}

// Ends editing first, so the keyboard is gone when the picker opens. This is reached from the
// identity row and also from the change button of the confirmation alert.
void RegisterThreeCon::clickProfessionButton() {
    view()->endEditing(true);
    auto picker = CustomPickView::showPickViewOn(
        professionButton, profArray,
        std::static_pointer_cast<CustomPickViewDelegate>(sharedAs<RegisterThreeCon>()));
    // Finds the row to preselect by comparing the shown text with the entries: 研究生 gives row 2. If
    // nothing matches, row 1 stays, which is the default 大学生.
    long row = 1;
    for (std::size_t i = 0; i < profArray.size(); ++i) {
        if (profArray[i]->strContent() == professionField->text()) {
            row = static_cast<long>(i);
        }
    }
    if (picker) {
        picker->selectIndex(kit::IndexPath(0, row));
    }
}

// Sets the text and the number from the same entry, so that what is shown and what is sent agree;
// choosing 教师 stores 1. A row that is not a PickData is ignored.
void RegisterThreeCon::pickViewSelected(const kit::IndexPath&, const std::shared_ptr<PickViewRow>& content) {
    auto entry = std::dynamic_pointer_cast<PickData>(content);
    if (!entry) {
        return;
    }
    professionField->setText(entry->strContent());
    selextIdentity = static_cast<int>(entry->type);
}

void RegisterThreeCon::photoButtonAction() {
    view()->endEditing(true);
    auto sheet = kit::create<kit::ActionSheet>(
        std::nullopt, std::static_pointer_cast<kit::ActionSheetDelegate>(sharedAs<RegisterThreeCon>()),
        std::string("取消"), std::nullopt, std::vector<std::string>{"拍照", "从相册中选择"});
    sheet->showInView(view());
}

// The cancel button and a negative index, which stands for no button, end here without a change.
void RegisterThreeCon::clickedButtonAtIndex(kit::ActionSheet& sheet, long buttonIndex) {
    if (buttonIndex == sheet.cancelButtonIndex() || buttonIndex < 0) {
        return;
    }
    // The tool is made on the first use and kept in a member, since it has to outlive this call
    // until a photo comes back.
    if (!imagePickerController) {
        imagePickerController = kit::create<PhotoChooseTool>();
    }
    // Bound weakly, so a photo that arrives after the screen is gone is dropped. An empty or
    // missing list means no picture, and of several only the first is used.
    auto done =
        kit::weakly(sharedAs<RegisterThreeCon>(), [](RegisterThreeCon& self, const PhotoList& photos) {
            if (photos && !photos->empty()) {
                self.didPickImage(photos->front());
            }
        });
    // The choice is told by its title, not its index. The text must therefore stay the same as in
    // photoButtonAction's list; with a different one the camera entry would open the album.
    const std::string title = sheet.buttonTitleAtIndex(buttonIndex).value_or("");
    if (title == "拍照") {
        imagePickerController->showCameraWithVC(self(), done);
    } else {
        imagePickerController->showAlbumWithVC(self(), 1, done);
    }
}

// The button's image is also the store for the picture: dealRegisterRequest reads it back from
// there for the upload. hasAvatar is set along with it, because that flag is what doneButtonAction
// tests. A null image keeps the earlier picture.
void RegisterThreeCon::didPickImage(const std::shared_ptr<kit::Image>& image) {
    if (!image) {
        return;
    }
    hasAvatar = true;
    photoButton->setImage(image);
}

// The checks run from the nickname to the picture and stop at the first that fails, with one
// toast. Nothing is sent from here; only the confirm button of the alert leads to the server.
void RegisterThreeCon::doneButtonAction() {
    if (Formatter::isNullOrEmpty(kit::Value(nickTextField->text()))) {
        HUD::showToast(self(), std::string(kNoNick));
        return;
    }
    // Refused here, before the head picture goes up for a registration the server would refuse.
    if (!account::nickNameFits(nickTextField->text())) {
        HUD::showToast(self(), std::string(account::kNickNameTooLong));
        return;
    }
    if (selextSex == 0) {
        HUD::showToast(self(), std::string(kNoSex));
        return;
    }
    if (professionField->text().empty()) {
        HUD::showToast(self(), std::string(kNoIdentity));
        return;
    }
    if (!hasAvatar) {
        HUD::showToast(self(), std::string(kNoAvatar));
        return;
    }
    // The message carries the chosen identity, so the user sees it once more. Both buttons close
    // the alert first and then act on the screen: one reopens the picker, the other starts the
    // registration.
    MessageAlert::alert()
        ->setTitle(std::string(kConfirmTitle))
        ->setMessage(std::string(kConfirmMessage), professionField->text())
        ->addButton(
            std::string(kChange),
            kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, sharedAs<RegisterThreeCon>(),
                             [](RegisterThreeCon& self, MessageAlert&) { self.clickProfessionButton(); }))
        ->addButton(
            std::string(kConfirm),
            kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, sharedAs<RegisterThreeCon>(),
                             [](RegisterThreeCon& self, MessageAlert&) { self.dealRegisterRequest(); }))
        ->show();
}

// Two requests in a row, since the registration needs the address that the upload returns. The
// progress view stays up across both and is taken down on each way out: in gotoMainPage, when the
// registration fails and when the upload fails. If only the registration fails, confirming again
// uploads the picture again.
void RegisterThreeCon::dealRegisterRequest() {
    MyMBProgressHUD::showView(std::nullopt, view());
    auto me = sharedAs<RegisterThreeCon>();
    UploadPhotoService::uploadImage(
        photoButton->imageForState(kit::ControlStateNormal), 0, nullptr,
        [me](const std::string& url, std::int64_t) {
            // The school id and the form's values are read when the upload has finished, not when
            // the user confirmed. A missing id is sent as an empty string.
            const kit::Value school = kit::UserDefaults::standard().objectForKey(LoginSession::kUserSchoolId);
            PortAPI::userRegist(
                *me, me->userPhone, me->password, me->smsCode, me->selextSex, me->nickTextField->text(),
                school.isNil() ? std::string() : school.description(), url, me->selextIdentity,
                [me] { me->gotoMainPage(me->userPhone, me->password); },
                [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
        },
        [me] {
            MyMBProgressHUD::hidden();
            HUD::showToast(me, std::string(kUploadFailed));
        });
}

// Reached after a registration and also from the later button, so the user may not be signed in;
// that is why only the request for remote notifications depends on it. The tag and the head
// picture notification go out in both cases.
void RegisterThreeCon::gotoMainPage(const std::optional<std::string>&, const std::optional<std::string>&) {
    MyMBProgressHUD::hidden();
    if (LoginSession::isSignedIn()) {
        LoginSession::registerForRemoteNotifications();
    }
    JPushObject::setJPushTag();
    kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateUserHeadImageNotification);
    // Replacing the root removes the registration screens as a whole, so there is no way back to
    // them from the main page. Without a key window the current screens stay.
    if (auto window = kit::Application::shared().keyWindow()) {
        window->setRootViewController(makeScreen(screens::MainTabViewController));
    }
}

// Leaves the form with none of its checks and without an upload or a registration request.
void RegisterThreeCon::afterButtonAction() {
    gotoMainPage(userPhone, password);
}

// The picker is closed whether or not there is a navigation controller to pop from, so it does not
// stay open after the form is left.
void RegisterThreeCon::bsBackAction() {
    if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
    CustomPickView::dismiss();
}

} // namespace pellak
