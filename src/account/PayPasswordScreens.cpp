/*
 * Runs setting, changing and finding a pay password as a chain of pushed screens. ManagePayCon
 * lists what is possible and writes the chosen mode to the user defaults. SetPayPasswordCon and
 * FindPayPasswordCon ask for proof first, then ModifyPayPasswordCon takes the digits in steps told
 * apart by type: 0 the old password, 1 the new one, 2 its repeat. The first entry and the SMS code
 * travel from step to step through makePayStep. The last step reads the mode back to choose its
 * request, updates the list and returns to it.
 */
#include "account/PayPasswordScreens.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "account/KeyBoardView.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/Window.h"
#include "net/LoginSession.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+UserCentre.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

namespace paypassword {

// Nothing stored comes back as an empty string, so a caller that compares typed text with it has
// to rule out the empty case, as doneClick does.
std::string storedLoginPassword() {
    return LoginSession::password().value_or("");
}

} // namespace paypassword

namespace {

const char* const kPayWrongLoginPassword = "登录密码不正确";

// The look of nextBtn while it is disabled; judgePassword swaps it for the active colour.
kit::Color payGreyButton() {
    return kit::Color(192.0 / 255, 199.0 / 255, 201.0 / 255);
}

std::shared_ptr<kit::View> payScreenRoot(kit::ViewController& screen) {
    // The content starts below the navigation bar.
    screen.edgesForExtendedLayout = kit::RectEdgeNone;
    auto root = kit::create<kit::View>(kit::Screen::main().bounds());
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    return root;
}

std::shared_ptr<kit::TextField> payField(double y, const std::string& placeholder, bool secure) {
    const double w = kit::Screen::main().bounds().width();
    auto field = kit::create<kit::TextField>(kit::Rect(10, y, w - 20, 40));
    field->setPlaceholder(placeholder);
    field->setSecureTextEntry(secure);
    field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    field->setBackgroundColor(kit::Color::whiteColor());
    return field;
}

std::shared_ptr<kit::Button> payButton(const kit::Rect& frame, const std::string& title) {
    auto button = kit::create<kit::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(kit::Color::whiteColor());
    button->setBackgroundColor(Custom::colorWithHexString(kit::Value("#37C2AE")));
    return button;
}

// Pushes on a later turn of the main queue. The waiting block owns the new screen but holds the
// old one weakly, so if the old one is gone or has left its navigation controller by then, the new
// one is dropped.
void pushPayStepLater(const std::shared_ptr<kit::ViewController>& from,
                      const std::shared_ptr<kit::ViewController>& to) {
    kit::dispatch::main(kit::weakly(from, [to](kit::ViewController& self) {
        if (auto navigation = self.navigationController()) {
            navigation->pushViewController(to, true);
        }
    }));
}

// The values must be in place before the push, because updateTitle and updateUI read type while
// the view loads. digits is the first entry, which step 2 compares with; code is the SMS code,
// empty outside the find flow.
std::shared_ptr<ModifyPayPasswordCon> makePayStep(long type, const std::string& digits,
                                                  const std::string& code) {
    auto next = kit::create<ModifyPayPasswordCon>();
    next->setType(type);
    next->setTempPassStr(digits);
    next->setCode(code);
    return next;
}

void endPayEditing() {
    if (auto key = kit::Application::shared().keyWindow()) {
        key->endEditing(true);
    }
}

} // namespace

// ---- ManagePayCon ------------------------------------------------------------------------------

void ManagePayCon::loadView() {
    auto root = payScreenRoot(*this);
    tableview = kit::create<kit::TableView>(root->bounds(), kit::TableViewStyle::Grouped);
    tableview->setDataSource(sharedAs<ManagePayCon>());
    tableview->setDelegate(sharedAs<ManagePayCon>());
    root->addSubview(tableview);
    setView(root);
}

void ManagePayCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(paypassword::kManageTitle));
    // Both outcomes end in test, so the list gets its rows even when the request fails;
    // havePayPassword then keeps the value it had. The rows are built on the main queue because
    // they touch the table.
    auto then = [test = kit::weakly(sharedAs<ManagePayCon>(), &ManagePayCon::test)] {
        kit::dispatch::main(test);
    };
    PortAPI::judgeHavePayPassword(*this,
                                  kit::weakly(sharedAs<ManagePayCon>(),
                                              [then](ManagePayCon& self, const kit::Value& data) {
                                                  self.havePayPassword = data.boolValue();
                                                  then();
                                              }),
                                  [then](const PortAPI::Failure&) { then(); });
}

void ManagePayCon::test() {
    // test runs again when a flow ends, and without the clear a second section would pile up. With
    // a pay password the section has two rows, change and find; without one it has a single row,
    // set.
    array.clear();
    std::vector<UserInfoVo> section;
    const std::vector<const char*> titles =
        havePayPassword ? std::vector<const char*>{paypassword::kModifyRow, paypassword::kFindRow}
                        : std::vector<const char*>{paypassword::kSetRow};
    for (const char* title : titles) {
        section.push_back(UserInfoVo::createUserinfoBy(std::string(title), std::string(), kit::Value()));
    }
    array.push_back(section);
    tableview->reloadData();
}

std::size_t ManagePayCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    // A section that array does not hold counts as empty, which covers a table that asks before
    // the server has answered.
    return section < array.size() ? array[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell> ManagePayCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                        const kit::IndexPath& path) {
    // The profile's plain row.
    auto cell = UserInfoCell::cellOfForm(table, 1);
    // The path is used without a range check, so array and the table must stay in step; test
    // reloads the table right after rebuilding array.
    const auto& row = array[path.section][path.row];
    cell->userInfoCell1NameLable->setText(row.title);
    cell->userInfoCell1ContentLable->setText(row.content);
    return cell;
}

void ManagePayCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // The title is copied now because test may rebuild array before the queued block runs, and the
    // path could then point at another row.
    const std::string title = array[path.section][path.row].title;
    kit::dispatch::main(kit::weakly(sharedAs<ManagePayCon>(), [title](ManagePayCon& self) {
        auto navigation = self.navigationController();
        if (!navigation) {
            return;
        }
        auto& defaults = kit::UserDefaults::standard();
        std::shared_ptr<kit::ViewController> next;
        if (title == paypassword::kSetRow) {
            // clickQueDing reads this mode at the end of the flow to choose the request, so each
            // branch stores its own before the push. A leftover mode from an earlier flow would
            // send the wrong request.
            defaults.setObject(kit::Value(paypassword::kSetting), paypassword::kModeKey);
            next = kit::create<SetPayPasswordCon>();
        } else if (title == paypassword::kModifyRow) {
            defaults.setObject(kit::Value(paypassword::kModify), paypassword::kModeKey);
            // Changing starts at step 0, where the server checks the old pay password before a new
            // one can be typed.
            next = makePayStep(0, "", "");
        } else if (title == paypassword::kFindRow) {
            defaults.setObject(kit::Value(paypassword::kFind), paypassword::kModeKey);
            next = kit::create<FindPayPasswordCon>();
        }
        if (next) {
            navigation->pushViewController(next, true);
        }
    }));
}

// ---- SetPayPasswordCon -------------------------------------------------------------------------

void SetPayPasswordCon::loadView() {
    auto root = payScreenRoot(*this);
    const double w = root->bounds().width();
    loginTextFiled = payField(80, "请输入登录密码", true);
    root->addSubview(loginTextFiled);
    doneBtn = payButton(kit::Rect(10, 140, w - 20, 40), "下一步");
    doneBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<SetPayPasswordCon>(),
                                   [](SetPayPasswordCon& self, kit::Control&) { self.doneClick(); }),
                       "doneClick:");
    root->addSubview(doneBtn);
    setView(root);
}

void SetPayPasswordCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(paypassword::kSetRow));
    PellakUitlCommon::setFlat(doneBtn, 5);
}

void SetPayPasswordCon::doneClick() {
    const std::string stored = paypassword::storedLoginPassword();
    // The check is made on the device against the stored login password. The empty test comes
    // first, as otherwise an empty field would match when nothing is stored. A match leads to step
    // 1, without a code.
    if (!stored.empty() && loginTextFiled->text() == stored) {
        pushPayStepLater(self(), makePayStep(1, "", ""));
    }
}

// ---- FindPayPasswordCon ------------------------------------------------------------------------

FindPayPasswordCon::~FindPayPasswordCon() {
    // A countdown left running would tick on for a screen that is gone.
    if (timer) {
        timer->invalidate();
    }
}

void FindPayPasswordCon::loadView() {
    auto root = payScreenRoot(*this);
    const double w = root->bounds().width();
    loginBtnTextFiled = payField(80, "请输入登录密码", true);
    root->addSubview(loginBtnTextFiled);
    // The field runs from 10 to w - 120 and the code button from w - 110 to w - 10. On a screen
    // 375 wide that is 10 to 255 and 265 to 365.
    codeTextFiled = kit::create<kit::TextField>(kit::Rect(10, 130, w - 130, 40));
    codeTextFiled->setPlaceholder(std::string("请输入验证码"));
    codeTextFiled->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    codeTextFiled->setBackgroundColor(kit::Color::whiteColor());
    codeTextFiled->keyboardType = kit::KeyboardType::NumberPad;
    root->addSubview(codeTextFiled);
    codeBtn = kit::create<kit::Button>(kit::Rect(w - 110, 130, 100, 40));
    codeBtn->setTitle(std::string(paypassword::kCodeTitle));
    codeBtn->setTitleColor(Custom::colorWithHexString(kit::Value(paypassword::kAccent)));
    root->addSubview(codeBtn);
    doneBtn = payButton(kit::Rect(10, 190, w - 20, 40), "下一步");
    root->addSubview(doneBtn);
    codeBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<FindPayPasswordCon>(),
                                   [](FindPayPasswordCon& self, kit::Control&) { self.codeBtnClick(); }),
                       "codeBtnClick:");
    doneBtn->addTarget(kit::ControlEventTouchUpInside,
                       kit::weakly(sharedAs<FindPayPasswordCon>(),
                                   [](FindPayPasswordCon& self, kit::Control&) { self.doneBtnClick(); }),
                       "doneBtnClick:");
    setView(root);
}

void FindPayPasswordCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(paypassword::kFindRow));
    PellakUitlCommon::setFlat(doneBtn, 5);
    PellakUitlCommon::setFlat(codeBtn, 5, Custom::colorWithHexString(kit::Value(paypassword::kAccent)), 1);
}

// The typed login password has to match the stored one before an SMS is requested. The countdown
// starts from the success callback, so a refused request leaves the button ready for another try.
void FindPayPasswordCon::codeBtnClick() {
    const std::string typed = loginBtnTextFiled->text();
    if (!Common::judgeValidString(kit::Value(typed))) {
        HUD::showToast(self(), std::string("登录密码不能为空~~"));
        loginBtnTextFiled->becomeFirstResponder();
        return;
    }
    if (typed != paypassword::storedLoginPassword()) {
        HUD::showToast(self(), std::string(kPayWrongLoginPassword));
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    PortAPI::getsendSmsShort(
        *this, defaults.stringForKey("tel"), std::string("RESET_PASSWORD"),
        defaults.stringForKey("userSchoolId"),
        kit::weakly(sharedAs<FindPayPasswordCon>(), [](FindPayPasswordCon& self) { self.startTime(); }),
        [](const PortAPI::Failure&) {});
}

void FindPayPasswordCon::startTime() {
    // A countdown still running is stopped first; two timers would both lower times and the
    // seconds would run twice as fast.
    if (timer) {
        timer->invalidate();
    }
    times = kCountdown;
    codeBtn->setTitle(kit::format("%ld", times));
    // Fires once a second and repeats until it is invalidated. It holds the screen weakly, since a
    // strong hold would keep the destructor that stops the timer from running.
    timer = kit::Timer::scheduledTimer(
        1, true, kit::weakly(sharedAs<FindPayPasswordCon>(), [](FindPayPasswordCon& self) { self.tick(); }));
}

// Counts down and ends itself at zero. Starting from 3, the button shows 3, 2 and 1, and the third
// tick puts the title back and makes the button tappable again.
void FindPayPasswordCon::tick() {
    --times;
    if (times != 0) {
        codeBtn->setTitle(kit::format("%ld", times));
        codeBtn->userInteractionEnabled = false;
        return;
    }
    if (timer) {
        timer->invalidate();
        timer.reset();
    }
    // Set back to the full count, so times does not stay at zero between countdowns.
    times = kCountdown;
    codeBtn->setTitle(std::string(paypassword::kCodeTitle));
    codeBtn->setTitleColor(Custom::colorWithHexString(kit::Value(paypassword::kAccent)));
    codeBtn->userInteractionEnabled = true;
}

void FindPayPasswordCon::doneBtnClick() {
    if (!Common::judgeValidString(kit::Value(loginBtnTextFiled->text()))) {
        HUD::showToast(self(), std::string("登录密码为空~~~"));
        loginBtnTextFiled->becomeFirstResponder();
        return;
    }
    const std::string typedCode = codeTextFiled->text();
    if (!Common::judgeValidString(kit::Value(typedCode))) {
        HUD::showToast(self(), std::string("验证码为空~~~"));
        codeTextFiled->becomeFirstResponder();
        return;
    }
    MyMBProgressHUD::show(std::nullopt);
    // No new pay password is passed yet, hence the nullopt. clickQueDing calls the same request
    // again with the digits, which is why typedCode has to travel on through the steps.
    PortAPI::findonePayPassword(
        *this, paypassword::storedLoginPassword(), typedCode, std::nullopt,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<FindPayPasswordCon>(),
                         [typedCode](const std::shared_ptr<FindPayPasswordCon>& self, const kit::Value&) {
                             pushPayStepLater(self, makePayStep(1, "", typedCode));
                         }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<FindPayPasswordCon>(),
                         [](const std::shared_ptr<FindPayPasswordCon>& self,
                            const PortAPI::Failure& failure) { HUD::showToast(self, failure.text()); }));
}

// ---- ModifyPayPasswordCon ----------------------------------------------------------------------

void ModifyPayPasswordCon::didCreate() {
    BSViewController::didCreate();
    boxes_ = kit::create<PayPasswordBoxes>();
    // Set here, before a view exists, so the callback is ready when updateUI fills the boxes. The
    // screen owns the boxes, so the callback holds the screen weakly to avoid a cycle.
    boxes_->onDigit =
        kit::weakly(sharedAs<ModifyPayPasswordCon>(), [](ModifyPayPasswordCon& self) { self.afterDigit(); });
}

void ModifyPayPasswordCon::loadView() {
    auto root = payScreenRoot(*this);
    const double w = root->bounds().width();
    tipsLable = kit::create<kit::Label>(kit::Rect(8, 12, w - 16, 25));
    tipsLable->setFont(kit::Font::systemFont(15));
    tipsLable->setTextColor(Custom::colorWithHexString(kit::Value("#666666")));
    root->addSubview(tipsLable);
    // Made without a frame because its place depends on the strip. It has to exist now, as
    // updateTitle sets its title and action before updateUI positions it.
    nextBtn = kit::create<kit::Button>();
    setView(root);
}

void ModifyPayPasswordCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    updateTitle();
    updateUI();
}

void ModifyPayPasswordCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    updateTitle();
}

void ModifyPayPasswordCon::viewDidAppear(bool animated) {
    BSViewController::viewDidAppear(animated);
    // Set by pushStep on the screen it pushes and used up at the first appearance, so coming back
    // to this step later does not raise the pad again.
    if (entryGoesOn_) {
        // The person is typing: the pad comes back with the confirmation's first box, so the
        // digits typed next go into it.
        entryGoesOn_ = false;
        if (!boxes_->array.empty()) {
            boxes_->array.front()->becomeFirstResponder();
        }
    }
}

void ModifyPayPasswordCon::updateTitle() {
    // updateTitle runs at load and again at each appearance, so the old action is taken off before
    // one is added; two registered actions would send the request twice for one tap.
    nextBtn->removeTarget("");
    if (type == 1 || type == 2) {
        setTitle(std::string(paypassword::kSetRow));
        nextBtn->addTarget(
            kit::ControlEventTouchUpInside,
            kit::weakly(sharedAs<ModifyPayPasswordCon>(),
                        [](ModifyPayPasswordCon& self, kit::Control&) { self.clickQueDing(); }),
            "clickQueDing:");
        nextBtn->setTitle(std::string("确定"));
        tipsLable->setText(
            std::string(type == 1 ? "请输入6位数字作为支付密码" : "请重复刚才设置的6位数字支付密码"));
    } else if (type == 0) {
        setTitle(std::string(paypassword::kModifyRow));
        nextBtn->addTarget(kit::ControlEventTouchUpInside,
                           kit::weakly(sharedAs<ModifyPayPasswordCon>(),
                                       [](ModifyPayPasswordCon& self, kit::Control&) { self.clickNext(); }),
                           "clickNext:");
        nextBtn->setTitle(std::string("下一步"));
        tipsLable->setText(std::string("请输入旧的支付密码"));
    }
    nextBtn->setTitleColor(kit::Color::whiteColor());
}

void ModifyPayPasswordCon::updateUI() {
    const double w = kit::Screen::main().bounds().width();
    inputView = kit::create<kit::View>(kit::Rect(8, 45, w - 16, 40));
    inputView->setBackgroundColor(kit::Color::whiteColor());
    PellakUitlCommon::setFlat(inputView, 5, Custom::colorWithHexString(kit::Value("#999999")), 0.8);
    // The pad must be made before fill, which passes the pointer to the boxes as their input view,
    // and its delegate must be the boxes for the keys to reach them.
    boxes_->keyView = kit::create<KeyBoardView>(kit::Rect(0, 0, w, 250));
    boxes_->keyView->delegate = boxes_;
    // On these screens both bar buttons just put the pad away; moving on is left to nextBtn or to
    // the sixth digit.
    boxes_->fill(inputView, [] { return makePayPasswordBar(endPayEditing, endPayEditing); });
    view()->addSubview(inputView);

    // The strip ends at 45 + 40 = 85, so the button starts at 95.
    nextBtn->setFrame(kit::Rect(10, inputView->frame().maxY() + 10, w - 20, 40));
    PellakUitlCommon::setFlat(nextBtn, 5);
    nextBtn->setBackgroundColor(payGreyButton());
    nextBtn->setEnabled(false);
    // Step 1 moves on by itself at the sixth digit, so its button is never put on the screen.
    if (type != 1) {
        view()->addSubview(nextBtn);
    }
}

// Looks at whether the boxes are filled, not at what they hold. clickNext and clickQueDing test
// for six digits themselves, so the button's state is a hint and not the deciding check.
void ModifyPayPasswordCon::judgePassword() {
    bool full = true;
    for (const auto& box : boxes_->array) {
        full = full && !box->text().empty();
    }
    nextBtn->setEnabled(full);
    nextBtn->setBackgroundColor(full ? Custom::colorWithHexString(kit::Value("#37C2AE")) : payGreyButton());
}

void ModifyPayPasswordCon::afterDigit() {
    judgePassword();
    // changeBtnChar raises index before it calls onDigit. While "123456" is typed, index is 5
    // after the fifth digit and this returns; after the sixth it is 6 and step 2 opens with the
    // digits.
    if (type != 1 || boxes_->index != PayPasswordBoxes::kCount) {
        return;
    }
    const std::string digits = boxes_->password();
    if (PayPasswordBoxes::isSixDigits(digits)) {
        pushStep(2, digits, true);
    }
}

void ModifyPayPasswordCon::pushStep(long nextType, const std::string& digits, bool entryGoesOn) {
    // The pad leaves this step's boxes, so no further key changes them while the next step slides
    // in; a step the digits led to takes the pad back once it is shown.
    endPayEditing();
    if (auto navigation = navigationController()) {
        // Passes on the code this step was given, so in the find flow it reaches step 2, which
        // sends it.
        auto next = makePayStep(nextType, digits, code);
        // Must be set before the push, because the new screen reads it in viewDidAppear.
        next->entryGoesOn_ = entryGoesOn;
        navigation->pushViewController(next, true);
    }
}

// The action of step 0. The old password goes to the server, and success opens step 1 with no
// digits passed on, so the old ones are not mistaken for a first entry. The pad does not come up
// by itself there, unlike after step 1.
void ModifyPayPasswordCon::clickNext() {
    const std::string digits = boxes_->password();
    if (!PayPasswordBoxes::isSixDigits(digits)) {
        return;
    }
    MyMBProgressHUD::show(std::nullopt);
    PortAPI::yanzhenOldPayPassword(
        *this, digits,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ModifyPayPasswordCon>(),
                         [](ModifyPayPasswordCon& self, const kit::Value&) { self.pushStep(1, ""); }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ModifyPayPasswordCon>(),
                         [](const std::shared_ptr<ModifyPayPasswordCon>& self,
                            const PortAPI::Failure& failure) { HUD::showToast(self, failure.text()); }));
}

// The action of step 2. The checks run before the HUD is shown, so none of the early returns can
// leave it up: six digits, the same digits as in step 1, and a known mode.
void ModifyPayPasswordCon::clickQueDing() {
    endPayEditing();
    const std::string digits = boxes_->password();
    if (!PayPasswordBoxes::isSixDigits(digits)) {
        return;
    }
    // TempPassStr holds the entry from step 1. After "123456" there, "123465" here gives the toast
    // and sends nothing.
    if (digits != TempPassStr) {
        HUD::showToast(self(), std::string("密码不一致~~~"));
        return;
    }
    const std::string mode = kit::UserDefaults::standard().stringForKey(paypassword::kModeKey).value_or("");
    if (mode != paypassword::kSetting && mode != paypassword::kFind && mode != paypassword::kModify) {
        return;
    }
    std::weak_ptr<ModifyPayPasswordCon> weak = sharedAs<ModifyPayPasswordCon>();
    // Shared by all three requests, with the mode copied in so that a later change in the defaults
    // cannot alter how the answer is handled. The server's message is shown for a first setting
    // alone.
    auto success = [weak, mode](const kit::Value& data) {
        auto self = weak.lock();
        if (self && mode == paypassword::kSetting) {
            HUD::showToast(self, data["msg"].optionalText());
        }
        MyMBProgressHUD::hidden();
        if (self) {
            // Comes before bsBackAction because it finds the list through the navigation
            // controller, which this screen loses once it is popped.
            self->listNowHasPassword();
            self->bsBackAction();
        }
    };
    auto failure =
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<ModifyPayPasswordCon>(),
                         [](const std::shared_ptr<ModifyPayPasswordCon>& self,
                            const PortAPI::Failure& failed) { HUD::showToast(self, failed.text()); });
    const std::string login = paypassword::storedLoginPassword();
    MyMBProgressHUD::show(std::nullopt);
    // All three requests carry the stored login password and the new digits; the find request adds
    // the SMS code. The else branch can only mean changing, as other modes returned above.
    if (mode == paypassword::kSetting) {
        PortAPI::settingPayPasswordLoginPayPassword(*this, login, digits, success, failure);
    } else if (mode == paypassword::kFind) {
        PortAPI::findonePayPassword(*this, login, code, digits, success, failure);
    } else {
        PortAPI::modifyOldPayPassword(*this, login, digits, success, failure);
    }
}

void ModifyPayPasswordCon::listNowHasPassword() {
    // Set, found or changed, a pay password exists now: the list the flow returns to offers
    // changing and finding it, not setting it again.
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    for (const auto& screen : navigation->viewControllers()) {
        if (auto list = std::dynamic_pointer_cast<ManagePayCon>(screen)) {
            // The flag is set directly and test rebuilds the rows, so the list is right as it
            // slides back in without asking the server again.
            list->havePayPassword = true;
            list->test();
        }
    }
}

void ModifyPayPasswordCon::bsBackAction() {
    auto navigation = navigationController();
    if (!navigation) {
        return;
    }
    // Steps 0 and 1 go back one screen. Step 2 ends the flow and returns past all its steps: from
    // list, step 0, step 1, step 2 it lands on the list.
    if (type != 2) {
        navigation->popViewController(true);
        return;
    }
    for (const auto& screen : navigation->viewControllers()) {
        // The class is matched by its name as text, so renaming ManagePayCon means changing this
        // string too. With no such screen in the stack, nothing is popped.
        if (screen->className() == "ManagePayCon") {
            navigation->popToViewController(screen, true);
            return;
        }
    }
}

} // namespace pellak
