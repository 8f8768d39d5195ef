/*
 * Shows the user's profile as a two-section table built from user defaults, and sends taps on to
 * editors, the sex picker, the avatar upload or certification. test() turns the stored values into
 * two row lists, and the table methods and go() reach them through userinfoArray. Rows are told
 * apart by their title text, so a title has to be the same in test(), the cell builder, go() and
 * replaceRow(). Edits made here go to the server first; once it accepts, the value is written to
 * defaults, the row is replaced and the table reloads. Notifications refresh rows from defaults in
 * the same way.
 */
#include "account/UserInfoCon.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/MessageAlert.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/ConfigureVO.h"
#include "account/AccountHooks.h"
#include "account/AccountNotifications.h"
#include "account/AccountUI.h"
#include "account/PickData.h"
#include "app/CanBeConfigureTool.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/ActionSheet.h"
#include "kit/ui/Button.h"
#include "kit/ui/Gestures.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "net/LoginSession.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+UserCentre.h"
#include "store/ConfigureServiceTool.h"
#include "util/PellakUitlCommon.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PhotoChooseTool.h"

namespace pellak {

namespace {

// Only 1 and 2 have a text; 0 and other numbers give kUnknownSex, which the cell and go() compare
// against to tell whether a sex has been chosen.
std::string sexText(long value) {
    return value == 1 ? "男" : value == 2 ? "女" : UserInfoCon::kUnknownSex;
}

// The certification records share the type "in" and differ only in data.
std::shared_ptr<ClickIOSVO> tapRecord(const char* data) {
    auto vo = std::make_shared<ClickIOSVO>();
    vo->type = "in";
    vo->data = data;
    return vo;
}

// The label gets no frame here; layoutSubviews places it once the cell's size is known.
std::shared_ptr<kit::Label> profileLabel(const std::shared_ptr<kit::View>& parent, double size) {
    auto label = kit::create<kit::Label>();
    label->setFont(kit::Font::systemFont(size));
    parent->addSubview(label);
    return label;
}

} // namespace

// ---- Row record ----------------------------------------------------------------------------------

UserInfoVo UserInfoVo::createUserinfoBy(const std::optional<std::string>& title,
                                        const std::optional<std::string>& content,
                                        const kit::Value& identify) {
    // Missing texts become empty strings, so rows can be compared and shown without null checks.
    // An identify of 1 gives "教师" and other numbers give "学生"; the certification row shows this
    // text, and routeCertification branches on it.
    UserInfoVo row;
    row.title = title.value_or("");
    row.content = content.value_or("");
    row.identify = identify.intValue() == 1 ? "教师" : "学生";
    return row;
}

// ---- Cell ----------------------------------------------------------------------------------------

UserInfoCell::UserInfoCell(int form, std::string reuseIdentifier)
    : kit::TableViewCell(kit::TableViewCellStyle::Default, std::move(reuseIdentifier)), form_(form) {}

// Builds or reuses a cell that has only the views of its form. The form is part of the reuse
// identifier, for example "UserInfoCell2", so a dequeued cell always has the labels its caller is
// about to fill. It also still holds the previous row's contents, which the caller must overwrite.
std::shared_ptr<UserInfoCell> UserInfoCell::cellOfForm(kit::TableView& table, int form) {
    const std::string identifier = "UserInfoCell" + std::to_string(form);
    if (auto reused =
            std::dynamic_pointer_cast<UserInfoCell>(table.dequeueReusableCellWithIdentifier(identifier))) {
        return reused;
    }
    auto cell = kit::create<UserInfoCell>(form, identifier);
    auto content = cell->contentView();
    switch (form) {
    case 0:
        cell->userInfoCell0NameLable = profileLabel(content, 16);
        cell->userInfoCell0HeadImageView = kit::create<kit::ImageView>(kit::Rect(0, 0, 55, 55));
        content->addSubview(cell->userInfoCell0HeadImageView);
        break;
    case 1:
        cell->userInfoCell1NameLable = profileLabel(content, 16);
        cell->userInfoCell1ContentLable = profileLabel(content, 15);
        cell->userInfoCell1ContentLable->setTextAlignment(kit::TextAlignment::Right);
        cell->userInfoCell1ContentLable->setTextColor(Custom::colorWithHexString(kit::Value("999999")));
        cell->userInfoCell1LineImageview = kit::create<kit::View>();
        cell->userInfoCell1LineImageview->setBackgroundColor(
            Custom::colorWithHexString(kit::Value("e3e1e2")));
        content->addSubview(cell->userInfoCell1LineImageview);
        cell->userInfoCell1JianTouBtn = kit::Button::buttonWithType(kit::ButtonType::Custom);
        cell->userInfoCell1JianTouBtn->setImage(kit::Image::named("UserInfoRight"));
        // The arrow is decoration: with interaction off, a tap on it goes to the row instead of
        // being taken by the button.
        cell->userInfoCell1JianTouBtn->userInteractionEnabled = false;
        content->addSubview(cell->userInfoCell1JianTouBtn);
        break;
    case 2:
        cell->userInfoCell2NameLable = profileLabel(content, 16);
        cell->userInfoCell2IdentifyLable = profileLabel(content, 13);
        cell->userInfoCell2IdentifyLable->setTextAlignment(kit::TextAlignment::Center);
        cell->userInfoCell2IdentifyLable->setTextColor(Custom::colorWithHexString(kit::Value("36BDA6")));
        cell->userInfoCell2LineImageview = kit::create<kit::View>();
        content->addSubview(cell->userInfoCell2LineImageview);
        cell->userInfoCell2ContentLable = profileLabel(content, 15);
        cell->userInfoCell2ContentLable->setTextAlignment(kit::TextAlignment::Right);
        break;
    // Forms other than 0, 1 and 2 get a single button and no labels.
    default:
        cell->loginoutBtn = kit::Button::buttonWithType(kit::ButtonType::Custom);
        content->addSubview(cell->loginoutBtn);
        break;
    }
    return cell;
}

// The views that exist tell which form the cell has, so each block runs only for its own form, and
// one non-null view stands for the whole set.
void UserInfoCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    const double w = bounds().width();
    const double h = bounds().height();
    if (userInfoCell0NameLable) {
        userInfoCell0NameLable->setFrame(kit::Rect(15, 0, 120, h));
        // At a width of 375 the picture starts at 290 and ends at 345, which leaves 30 at the
        // right edge.
        userInfoCell0HeadImageView->setFrame(kit::Rect(w - 85, (h - 55) / 2, 55, 55));
    }
    if (userInfoCell1NameLable) {
        userInfoCell1NameLable->setFrame(kit::Rect(15, 0, 120, h));
        // The right margin is set by cellForRowAtIndexPath. With 30 and a width of 375 the text is
        // 210 wide and ends at 345, just before the arrow, which starts at 347.
        const double right = userInfoCell1ContentLableTraingConstraint;
        userInfoCell1ContentLable->setFrame(kit::Rect(135, 0, w - 135 - right, h));
        userInfoCell1JianTouBtn->setFrame(kit::Rect(w - 28, (h - 20) / 2, 20, 20));
        userInfoCell1LineImageview->setFrame(kit::Rect(15, h - 0.5, w - 15, 0.5));
    }
    if (userInfoCell2NameLable) {
        userInfoCell2NameLable->setFrame(kit::Rect(15, 0, 80, h));
        userInfoCell2IdentifyLable->setFrame(kit::Rect(95, (h - 20) / 2, 40, 20));
        // The text starts after the badge, which ends at 135, and stops 30 short of the right
        // edge.
        userInfoCell2ContentLable->setFrame(kit::Rect(140, 0, w - 170, h));
    }
    if (loginoutBtn) {
        loginoutBtn->setFrame(kit::Rect(15, 5, w - 30, h - 10));
    }
}

// ---- Screen --------------------------------------------------------------------------------------

std::shared_ptr<kit::TableView> UserInfoCon::tableview() {
    // The table is made on first use. Code that only wants to refresh tests tableview_ itself,
    // because calling this method would create the table and load the view.
    if (!tableview_) {
        tableview_ = kit::create<kit::TableView>(view()->bounds(), kit::TableViewStyle::Grouped);
        auto self = sharedAs<UserInfoCon>();
        tableview_->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        tableview_->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    }
    return tableview_;
}

void UserInfoCon::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string("个人资料"));
    const auto owner = sharedAs<UserInfoCon>();
    auto& center = kit::NotificationCenter::defaultCenter();
    // The handlers are bound weakly, so the notification centre's hold on them does not keep the
    // screen alive.
    center.addObserver(
        owner, account::kUpdateUserHeadImageNotification, nullptr,
        kit::weakly(owner, [](UserInfoCon& me, const kit::Notification&) { me.updateUserHeadImage(); }));
    center.addObserver(owner, account::kUpdateNickNameStringNotification, nullptr,
                       kit::weakly(owner, [](UserInfoCon& me, const kit::Notification&) {
                           me.updateNickNameString();
                           me.updateTelPhoneString();
                       }));
    center.addObserver(
        owner, account::kBingEduSuccessNotify, nullptr,
        kit::weakly(owner, [](UserInfoCon& me, const kit::Notification&) { me.BingEduSuccess(); }));
    kit::dispatch::main(kit::weakly(owner, [](UserInfoCon& me) {
        // tableview() creates the table first, so that test() finds it and ends with a reload.
        // Until this block runs userinfoArray is empty and the table would report no sections.
        me.view()->addSubview(me.tableview());
        me.test();
    }));
}

void UserInfoCon::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        // Shown without animation at each appearance, so the bar is there even if the previous
        // screen had hidden it.
        navigation->setNavigationBarHidden(false, false);
    }
}

void UserInfoCon::viewWillDisappear(bool animated) {
    BSViewController::viewWillDisappear(animated);
    // A sex picker left open is taken down with the screen, which is its delegate.
    CustomPickView::dismiss();
}

// Rebuilds both row lists from user defaults and reloads the table if there is one. The lists are
// emptied first so that repeated calls do not add rows twice, and the order of the calls below is
// the order on screen.
void UserInfoCon::test() {
    userinfoArray0.clear();
    userinfoArray2.clear();
    using account::storedOptional;
    auto& defaults = kit::UserDefaults::standard();
    userinfoArray0.push_back(UserInfoVo::createUserinfoBy("头像", storedOptional("headImg"), kit::Value()));
    // For school "23" the nickname row is left out and the later rows move up by one: the sex row
    // is then at index 1 instead of 2. Rows are therefore looked up by title, not by index.
    if (account::storedText("userSchoolId") != "23") {
        userinfoArray0.push_back(
            UserInfoVo::createUserinfoBy("昵称", storedOptional("nickName"), kit::Value()));
    }
    // The phone and sex stay after a logout for the login form: they are nobody's to show once
    // the user has gone.
    const bool signedIn = LoginSession::isSignedIn();
    userinfoArray0.push_back(UserInfoVo::createUserinfoBy(
        "性别", sexText(signedIn ? defaults.objectForKey("sex").intValue() : 0), kit::Value()));
    userinfoArray0.push_back(UserInfoVo::createUserinfoBy(
        "更换手机", signedIn ? storedOptional("tel") : std::nullopt, kit::Value()));
    userinfoArray0.push_back(UserInfoVo::createUserinfoBy("修改密码", "", kit::Value()));
    userinfoArray0.push_back(UserInfoVo::createUserinfoBy("支付密码管理", "", kit::Value()));
    // Without certification the content is kUncertified instead of a name; the cell hides the
    // badge on it and routeCertification picks the record by it.
    const bool authed = defaults.objectForKey("authed").boolValue();
    userinfoArray2.push_back(UserInfoVo::createUserinfoBy(
        "身份认证", authed ? storedOptional("name") : std::optional<std::string>(kUncertified),
        defaults.objectForKey("userType")));
    // Section 0 is userinfoArray0 and section 1 is userinfoArray2. The entries point at the member
    // lists, so a change made by replaceRow is visible without setting this again.
    userinfoArray = {&userinfoArray0, &userinfoArray2};
    if (tableview_) {
        tableview_->reloadData();
    }
}

void UserInfoCon::updateSelf() {
    userinfoArray0.clear();
    userinfoArray2.clear();
    test();
}

// Gives null for a section or row out of range, such as section 2 when there are two. The pointer
// goes straight into the list and is good only until test() rebuilds it.
const UserInfoVo* UserInfoCon::rowAt(const kit::IndexPath& path) const {
    if (path.section >= userinfoArray.size() || path.row >= userinfoArray[path.section]->size()) {
        return nullptr;
    }
    return &(*userinfoArray[path.section])[path.row];
}

// Overwrites the row with this title in place, in whichever list it is. A title that is not there
// is ignored, so the nickname row left out for school "23" is not brought back. The caller has to
// reload the table.
void UserInfoCon::replaceRow(const std::string& title, const UserInfoVo& row) {
    for (auto* list : {&userinfoArray0, &userinfoArray2}) {
        for (auto& entry : *list) {
            if (entry.title == title) {
                entry = row;
            }
        }
    }
}

std::size_t UserInfoCon::numberOfSectionsInTableView(kit::TableView&) {
    return userinfoArray.size();
}

std::size_t UserInfoCon::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < userinfoArray.size() ? userinfoArray[section]->size() : 0;
}

std::optional<double> UserInfoCon::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    // The avatar row is taller: 73 leaves 9 above and below the 55-point picture.
    return path.section == 0 && path.row == 0 ? 73.0 : 50.0;
}

std::optional<double> UserInfoCon::heightForHeaderInSection(kit::TableView&, std::size_t) {
    return 10.0;
}

std::optional<double> UserInfoCon::heightForFooterInSection(kit::TableView&, std::size_t) {
    return 0.1;
}

std::shared_ptr<kit::TableViewCell> UserInfoCon::cellForRowAtIndexPath(kit::TableView& table,
                                                                       const kit::IndexPath& path) {
    // An index without a row falls back to an empty record, which takes the last branch and gives
    // a plain cell with no text, so the table still gets a cell.
    const UserInfoVo* row = rowAt(path);
    const UserInfoVo empty;
    const UserInfoVo& vo = row ? *row : empty;
    std::shared_ptr<UserInfoCell> cell;
    if (vo.title == "头像") {
        cell = UserInfoCell::cellOfForm(table, 0);
        cell->userInfoCell0NameLable->setText(vo.title);
        auto head = cell->userInfoCell0HeadImageView;
        head->userInteractionEnabled = true;
        WebCache::setImageWithURL(head, vo.content, kit::Image::named("login_head_Image"));
        PellakUitlCommon::setLayImageView(head);
        // A reused cell keeps its recognizer. Without this test each reload would add another, and
        // one tap would then call selectedImageUserInfo several times.
        if (head->gestureRecognizers().empty()) {
            head->addGestureRecognizer(kit::create<kit::TapGestureRecognizer>(
                kit::weakly(sharedAs<UserInfoCon>(),
                            [](UserInfoCon& me, kit::GestureRecognizer&) { me.selectedImageUserInfo(); })));
        }
    } else if (vo.title == "身份认证") {
        cell = UserInfoCell::cellOfForm(table, 2);
        cell->userInfoCell2NameLable->setText(vo.title);
        cell->userInfoCell2IdentifyLable->setText(vo.identify);
        // The teacher or student badge is shown only next to a certified name.
        cell->userInfoCell2IdentifyLable->setHidden(vo.content == kUncertified);
        cell->userInfoCell2LineImageview->setHidden(true);
        cell->userInfoCell2ContentLable->setText(vo.content);
        PellakUitlCommon::setFlat(cell->userInfoCell2IdentifyLable, 5,
                                  Custom::colorWithHexString(kit::Value("36BDA6")), 1);
    } else {
        cell = UserInfoCell::cellOfForm(table, 1);
        cell->userInfoCell1NameLable->setText(vo.title);
        cell->userInfoCell1ContentLable->setText(vo.content);
        if (vo.title == "性别") {
            // While the sex is unknown the row can still be tapped, so the arrow stays and the
            // text ends 38 from the edge. Once it is known the arrow goes and the margin shrinks
            // to 25.
            const bool unknown = vo.content == kUnknownSex;
            cell->userInfoCell1JianTouBtn->setHidden(!unknown);
            cell->userInfoCell1ContentLableTraingConstraint = unknown ? 8 + 30 : -5 + 30;
        } else {
            cell->userInfoCell1JianTouBtn->setHidden(false);
            cell->userInfoCell1ContentLableTraingConstraint = 30;
        }
        // The margin is a plain number that only layoutSubviews reads, so a reused cell would keep
        // its old text frame without a new layout pass.
        cell->setNeedsLayout();
    }
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

void UserInfoCon::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    go(path);
}

// Chooses the action by the row's title. The avatar has no branch here, because its picture
// carries its own tap recognizer.
void UserInfoCon::go(const kit::IndexPath& path) {
    const UserInfoVo* found = rowAt(path);
    if (!found) {
        return;
    }
    // Copied because the pointer from rowAt does not survive a rebuild of the lists.
    const UserInfoVo row = *found;
    // Runs a step on the main queue with the screen bound weakly, so a waiting step does not keep
    // the screen alive.
    auto later = [this](std::function<void(const std::shared_ptr<UserInfoCon>&)> step) {
        kit::dispatch::main(kit::weakly(sharedAs<UserInfoCon>(), std::move(step)));
    };
    // The name is kept as a bare pointer until the step runs, so callers must pass string
    // literals.
    auto pushNamed = [later](const char* name) {
        later([name](const std::shared_ptr<UserInfoCon>& me) { account::pushScreenNamed(me, name); });
    };
    if (row.title == "昵称") {
        pushNamed("NickNameCon");
    } else if (row.title == "更换手机") {
        pushNamed("UserTelPhoneCon");
    } else if (row.title == "修改密码") {
        pushNamed("UserPasswordCon");
    } else if (row.title == "支付密码管理") {
        pushNamed("ManagePayCon");
    } else if (row.title == "性别") {
        // Both tests are needed. After a logout the row shows the sex as unknown while defaults
        // may still hold 1 or 2, and the picker must not open then.
        if (row.content == kUnknownSex && kit::UserDefaults::standard().objectForKey("sex").intValue() == 0) {
            later([](const std::shared_ptr<UserInfoCon>& me) { me->showSexPicker(); });
        }
    } else if (row.title == "身份认证") {
        routeCertification(row);
    }
}

// Picks the certification record from the row's own texts. Teachers go by certified or not and
// skip the timetable check; students need judgeHaveEdu() first and otherwise get a toast. A
// certified student with a complete stored login gets "singlePresonage", and one without it gets
// "modifyRenZheng".
void UserInfoCon::routeCertification(const UserInfoVo& row) {
    const bool uncertified = row.content == kUncertified;
    const bool teacher = row.identify == "教师";
    std::shared_ptr<ClickIOSVO> record;
    if (teacher) {
        record = uncertified ? createTeacherAuthenPresonageClickIOSVO() : createTeacherPresonageClickIOSVO();
    } else if (!judgeHaveEdu()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kUnavailable));
        return;
    } else if (uncertified) {
        record = createRenZhengClickIOSVO();
    } else {
        record = judgeHaveBiangEdu() ? createPresonageClickIOSVO() : createModifyRenZhengClickIOSVO();
    }
    // The click events are fetched at the first tap that needs them and kept for the life of the
    // screen. A separate flag records this, so an empty result is not fetched again.
    if (!hasModuleDic_) {
        moduleDic_ = GetClickEventsDicTool::getClickEvents();
        hasModuleDic_ = true;
    }
    CanBeConfigureTool::addTapToView(nullptr, moduleDic_, nullptr, record, 1,
                                     sharedAs<kit::ViewController>());
}

// Tells whether a student's certification can be offered, from the type 2 configuration entries.
// With no matching entry the answer is false.
bool UserInfoCon::judgeHaveEdu() {
    // The school's timetable source for the signed-in user's type, from the entry that has
    // student information: the last such entry, as the timetable's own choice of it.
    const kit::Value entries = GetConfigureInfoTool::getConfigureByType(2);
    const std::string userType = account::storedText("userType");
    std::shared_ptr<EduCourseConfigureVO> course;
    if (const auto list = entries.array()) {
        for (const kit::Value& item : *list) {
            auto edu = std::dynamic_pointer_cast<EduVO>(item.object());
            if (edu && edu->identity.value_or("") == userType && edu->info) {
                // The loop goes on after a match, so a later entry replaces an earlier one. If the
                // last match has no course, the result is false even when an earlier match had
                // one.
                course = edu->course;
            }
        }
    }
    if (!course) {
        return false;
    }
    // With hasCodede set, codeUrl is required as well as dataUrl: an entry that has only dataUrl
    // then fails, while without the flag it passes.
    if (kit::Value(course->hasCodede).boolValue() && !course->codeUrl) {
        return false;
    }
    return course->dataUrl.has_value();
}

// A number and a password count only as a pair from the same set, so a new number with an old
// password is not enough.
bool UserInfoCon::judgeHaveBiangEdu() {
    auto stored = [](const char* key) {
        // The records passwords are secrets kept in the secure store under their own keys.
        return account::storedOptional(key).has_value() || account::secretStored(key);
    };
    return (stored("userNewStudyNumber") && stored("userNewStudyPassword")) ||
           (stored("userOldStudyNumber") && stored("userOldStudyPassword"));
}

// This builder and the four after it differ only in the data string, which travels in the record
// to CanBeConfigureTool::addTapToView.
std::shared_ptr<ClickIOSVO> UserInfoCon::createRenZhengClickIOSVO() {
    return tapRecord("renZheng");
}
std::shared_ptr<ClickIOSVO> UserInfoCon::createModifyRenZhengClickIOSVO() {
    return tapRecord("modifyRenZheng");
}
std::shared_ptr<ClickIOSVO> UserInfoCon::createPresonageClickIOSVO() {
    return tapRecord("singlePresonage");
}
std::shared_ptr<ClickIOSVO> UserInfoCon::createTeacherAuthenPresonageClickIOSVO() {
    return tapRecord("teacherAuthenPresonage");
}
std::shared_ptr<ClickIOSVO> UserInfoCon::createTeacherPresonageClickIOSVO() {
    return tapRecord("teacherPresonage");
}

// ---- Sex -----------------------------------------------------------------------------------------

void UserInfoCon::showSexPicker() {
    // Closes the keyboard before the picker comes up.
    view()->endEditing(true);
    // The types 1 and 2 are the values sent to the server, stored under "sex" and read back by
    // sexText, so the three have to agree.
    std::vector<std::shared_ptr<PickViewRow>> items{PickData::create("男", 1), PickData::create("女", 2)};
    auto picker = CustomPickView::showPickViewOn(
        view(), std::move(items), std::static_pointer_cast<CustomPickViewDelegate>(sharedAs<UserInfoCon>()));
    if (picker) {
        picker->selectIndex(kit::IndexPath(0, 0));
    }
}

// Takes the picked row only as far as a question, because the choice cannot be changed later.
// Nothing is sent or stored until the user confirms, and content that is not a PickData is
// ignored.
void UserInfoCon::pickViewSelected(const kit::IndexPath&, const std::shared_ptr<PickViewRow>& content) {
    auto item = std::dynamic_pointer_cast<PickData>(content);
    if (!item) {
        return;
    }
    const std::string text = item->strContent();
    const long type = item->type;
    MessageAlert::alert()
        ->setTitle(std::string("提示"))
        ->setMessage(std::string("你选择的性别是[%@]，选择之后将不能修改，确定选择?"), text)
        ->addButton(std::string("取消"), nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(std::string("确认"),
                    kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, sharedAs<UserInfoCon>(),
                                     [type](const std::shared_ptr<UserInfoCon>& me, MessageAlert&) {
                                         MyMBProgressHUD::show(std::nullopt);
                                         const std::string sex = std::to_string(type);
                                         // The callback holds the screen strongly, so it is still
                                         // there when the answer arrives.
                                         PortAPI::updateUserSex(
                                             *me, sex,
                                             [me, sex, type](const std::string&) {
                                                 // Defaults and the row change only after the server
                                                 // has accepted. A failure just hides the progress
                                                 // view, so the row stays unknown and can be tapped
                                                 // again.
                                                 auto& defaults = kit::UserDefaults::standard();
                                                 defaults.setObject(kit::Value(sex), "sex");
                                                 defaults.synchronize();
                                                 // The row's content is no longer kUnknownSex after
                                                 // this, so the reload drops the arrow and go() stops
                                                 // opening the picker.
                                                 me->replaceRow("性别",
                                                                UserInfoVo::createUserinfoBy(
                                                                    "性别", sexText(type), kit::Value()));
                                                 me->tableview()->reloadData();
                                                 MyMBProgressHUD::hidden();
                                             },
                                             [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
                                     }))
        ->show();
}

// ---- Avatar --------------------------------------------------------------------------------------

void UserInfoCon::selectedImageUserInfo() {
    // The screen owns this delegate through sheetDelegate_, so the delegate refers back to it
    // weakly; two strong references would keep both alive for good.
    class SheetDelegate : public kit::ActionSheetDelegate {
    public:
        explicit SheetDelegate(std::weak_ptr<UserInfoCon> screen) : screen_(std::move(screen)) {}
        void clickedButtonAtIndex(kit::ActionSheet&, long index) override {
            auto me = screen_.lock();
            if (!me) {
                return;
            }
            // The indexes follow the order of the titles given to the sheet below: 0 is "拍照" and 1
            // is "从相册中选择". Any other index, such as that of the cancel button, does nothing.
            if (index == 0) {
                me->selectCameraImag();
            } else if (index == 1) {
                me->selectPhotoImag();
            }
        }

    private:
        std::weak_ptr<UserInfoCon> screen_;
    };
    auto delegate = std::make_shared<SheetDelegate>(sharedAs<UserInfoCon>());
    auto sheet = kit::create<kit::ActionSheet>(std::nullopt, delegate, std::string("取消"), std::nullopt,
                                               std::vector<std::string>{"拍照", "从相册中选择"});
    // The sheet holds its delegate weakly.
    sheetDelegate_ = delegate;
    sheet->actionSheetStyle = kit::ActionSheetStyle::BlackTranslucent;
    sheet->showInView(view());
}

void UserInfoCon::selectCameraImag() {
    // Kept in a member so the tool lives on after this method returns, until its callback has the
    // photo. The next choice replaces it.
    photoTool_ = kit::create<PhotoChooseTool>();
    photoTool_->showCameraWithVC(
        sharedAs<UserInfoCon>(),
        kit::weakly(sharedAs<UserInfoCon>(), [](UserInfoCon& self, const PhotoList& photos) {
            // A missing or empty list ends the matter without a message.
            if (photos && !photos->empty()) {
                self.uploadImageSelectImage(photos->front());
            }
        }));
}

void UserInfoCon::selectPhotoImag() {
    photoTool_ = kit::create<PhotoChooseTool>();
    photoTool_->showAlbumWithVC(
        sharedAs<UserInfoCon>(), 1,
        kit::weakly(sharedAs<UserInfoCon>(), [](UserInfoCon& self, const PhotoList& photos) {
            // Only the first photo is used, however many the list holds.
            if (photos && !photos->empty()) {
                self.uploadImageSelectImage(photos->front());
            }
        }));
}

// Uploads in two steps: the hook stores the picture and yields its address, then PortAPI ties that
// address to the user. Without a user id or an image it returns silently, before any progress view
// is shown.
void UserInfoCon::uploadImageSelectImage(const kit::ImagePtr& image) {
    const auto userId = account::storedOptional("userIdNumber");
    if (!userId || userId->empty() || !image) {
        return;
    }
    // The callbacks of both steps capture this strong reference, so the screen outlives the upload
    // even if the user leaves it.
    auto self = sharedAs<UserInfoCon>();
    MyMBProgressHUD::showView(std::string("图片上传中..."), view());
    // Shared by the failure paths, so each of them removes the progress view before the toast
    // appears.
    auto failed = [self] {
        MyMBProgressHUD::hidden();
        HUD::showToast(self, std::string(kUploadFailed));
    };
    auto& upload = account::accountHooks().uploadImage;
    // The hook may be unset; that is reported as a failed upload, by way of the main queue.
    if (!upload) {
        kit::dispatch::main(failed);
        return;
    }
    // Avatars go up at most 200 points wide, as JPEG of quality 0.7.
    kit::ImagePtr picture = image;
    // Only the width is tested: a picture 800 wide is resized, while one of 150 by 600 goes up at
    // its own size.
    if (image->size().width > 200) {
        picture = PellakUitlCommon::updateSizeImage(image, kit::Size(200, 200));
    }
    upload(
        picture->jpegData(0.7),
        [self, userId, failed](const std::string& url) {
            PortAPI::uploadUserHead(
                *self, userId, url,
                [self, url, failed] {
                    // Reached once the server has taken the address, so a refused upload leaves
                    // the old avatar in defaults.
                    auto& defaults = kit::UserDefaults::standard();
                    // An address the user defaults do not keep fails the upload.
                    if (!defaults.setObject(kit::Value(url), "headImg")) {
                        failed();
                        return;
                    }
                    MyMBProgressHUD::hidden();
                    HUD::showToast(self, std::string("上传成功"));
                    defaults.synchronize();
                    self->replaceRow("头像", UserInfoVo::createUserinfoBy("头像", url, kit::Value()));
                    self->tableview()->reloadData();
                    // This screen observes the notification too and rebuilds its rows from
                    // defaults, so "headImg" has to be stored before the post; otherwise the old
                    // picture would come back.
                    kit::NotificationCenter::defaultCenter().post(account::kUpdateUserHeadImageNotification);
                },
                [failed](const PortAPI::Failure&) { failed(); });
        },
        failed);
}

// ---- Notifications -------------------------------------------------------------------------------

void UserInfoCon::updateUserHeadImage() {
    // Rebuilds all rows instead of replacing one, as the new address is already in defaults.
    updateSelf();
}

void UserInfoCon::updateNickNameString() {
    // Rereads the nickname and the phone number together, so either change can be announced by the
    // one notification.
    replaceRow("昵称",
               UserInfoVo::createUserinfoBy("昵称", account::storedOptional("nickName"), kit::Value()));
    replaceRow("更换手机",
               UserInfoVo::createUserinfoBy("更换手机", account::storedOptional("tel"), kit::Value()));
    // Tested through the member, so a notification that comes before the table exists only updates
    // the rows.
    if (tableview_) {
        tableview_->reloadData();
    }
}

void UserInfoCon::updateTelPhoneString() {
    // The refresh above covers the phone row as well.
    updateNickNameString();
}

void UserInfoCon::BingEduSuccess() {
    auto& defaults = kit::UserDefaults::standard();
    // Reads the stored flag again instead of taking the notification as proof, so the name appears
    // only if "authed" is set.
    if (defaults.objectForKey("authed").boolValue()) {
        replaceRow("身份认证", UserInfoVo::createUserinfoBy("身份认证", account::storedOptional("name"),
                                                            defaults.objectForKey("userType")));
    } else {
        replaceRow("身份认证",
                   UserInfoVo::createUserinfoBy("身份认证", std::string(kUncertified), kit::Value()));
    }
    if (tableview_) {
        tableview_->reloadData();
    }
}

} // namespace pellak
