#pragma once
// The pay-password management chain, reached from the profile's "支付密码管理":
//  - ManagePayCon asks the server whether a pay password exists and offers "设置支付密码", or
//    "修改支付密码" and "找回支付密码"; the row chosen is kept as the flow's mode
//    ("LYPayMangeZuoYong": "setting", "modify", "find");
//  - SetPayPasswordCon checks the login password before the new password is asked for;
//  - FindPayPasswordCon checks the login password and an SMS code ("RESET_PASSWORD");
//  - ModifyPayPasswordCon is each six-box step: the old password (type 0), the new one (type 1,
//    which moves on by itself after six digits) and its confirmation (type 2, which makes the
//    mode's server call and returns to the management list).
// Pay passwords reach the server as digests, except the old one being verified; the login
// password used is the signed-in user's stored one.

#include "account/PayPasswordBoxes.h"
#include "account/UserInfoCon.h"
#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
class TextField;
class Timer;
} // namespace kit

namespace pellak {

namespace paypassword {
inline constexpr const char* kModeKey = "LYPayMangeZuoYong";
inline constexpr const char* kSetting = "setting";
inline constexpr const char* kModify = "modify";
inline constexpr const char* kFind = "find";
inline constexpr const char* kSetRow = "设置支付密码";
inline constexpr const char* kModifyRow = "修改支付密码";
inline constexpr const char* kFindRow = "找回支付密码";
inline constexpr const char* kManageTitle = "支付密码管理";
inline constexpr const char* kCodeTitle = "获取验证码";
inline constexpr const char* kAccent = "#32CBBA";
// The stored login password of the signed-in user.
std::string storedLoginPassword();
} // namespace paypassword

class ManagePayCon : public BSViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    bool havePayPassword = false;
    std::shared_ptr<kit::TableView> tableview;
    std::vector<std::vector<UserInfoVo>> array;

    void loadView() override;
    void viewDidLoad() override;
    void test();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return array.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 10; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 0.1; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class SetPayPasswordCon : public BSViewController {
public:
    std::shared_ptr<kit::Button> doneBtn;
    std::shared_ptr<kit::TextField> loginTextFiled;

    void loadView() override;
    void viewDidLoad() override;
    void doneClick();
};

class FindPayPasswordCon : public BSViewController {
public:
    static constexpr long kCountdown = 60;

    std::shared_ptr<kit::Button> codeBtn;
    std::shared_ptr<kit::Button> doneBtn;
    std::shared_ptr<kit::TextField> loginBtnTextFiled;
    std::shared_ptr<kit::TextField> codeTextFiled;
    long times = kCountdown;
    std::shared_ptr<kit::Timer> timer;

    ~FindPayPasswordCon() override;
    void loadView() override;
    void viewDidLoad() override;
    void codeBtnClick();
    void doneBtnClick();
    void startTime();

private:
    void tick();
};

class ModifyPayPasswordCon : public BSViewController {
public:
    std::shared_ptr<kit::Label> tipsLable;
    long type = 0;
    std::string TempPassStr;
    std::string code;
    std::shared_ptr<kit::View> inputView;
    std::shared_ptr<kit::Button> nextBtn;

    void setType(long value) { type = value; }
    void setTempPassStr(const std::string& value) { TempPassStr = value; }
    void setCode(const std::string& value) { code = value; }

    // The six boxes, the focus and the pad.
    const std::vector<std::shared_ptr<kit::TextField>>& array() const { return boxes_->array; }
    int index() const { return boxes_->index; }
    const std::shared_ptr<PayPasswordBoxes>& boxes() const { return boxes_; }
    std::shared_ptr<KeyBoardView> keyView() const { return boxes_->keyView; }

    void didCreate() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void updateTitle();
    void updateUI();
    void judgePassword();
    void clickNext();
    void clickQueDing();
    void bsBackAction() override;
    void listNowHasPassword();

private:
    void afterDigit();
    void pushStep(long nextType, const std::string& digits, bool entryGoesOn = false);
    std::shared_ptr<PayPasswordBoxes> boxes_;
    // Opened by the sixth digit of the step before: the entry goes on here, in the first box.
    bool entryGoesOn_ = false;
};

} // namespace pellak
