#include "timetable/ScoreMainViewController.h"

#include "CoreLib/Color+Custom.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/ConfigureVO.h"
#include "Entity/ModuleVO.h"
#include "app/AppScreens.h"
#include "app/CanBeConfigureTool.h"
#include "app/ScreenNames.h"
#include "kit/foundation/Bundle.h"
#include "kit/foundation/Date.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/ui/Button.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "net/PortAPI+Misc.h"
#include "store/ConfigureServiceTool.h"
#include "timetable/EduCourseLeadingTool.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "web/FileTool.h"
#include "web/WebServices.h"

namespace pellak {

namespace {

constexpr double kMenuButtons = 60;

std::shared_ptr<EduVO> menuScoreEntry() {
    const auto userType = kit::UserDefaults::standard().stringForKey("userType");
    std::shared_ptr<EduVO> found;
    const kit::Value list = GetConfigureInfoTool::getConfigureByType(2);
    for (const kit::Value& item : list.array().value_or(kit::Array())) {
        auto entry = item.objectAs<EduVO>();
        if (entry && userType && entry->identity == userType && entry->info) {
            found = entry;
        }
    }
    return found;
}

} // namespace

std::shared_ptr<ModuleVO> ReturnEduScoreModuleTool::returnEduScoreModuleVO() {
    const auto entry = menuScoreEntry();
    if (!entry) {
        return nullptr;
    }
    const std::string page =
        entry->score && entry->score->type == "1" ? "score/scoreImg.html" : "score/score.html";
    auto module = ModuleVO::create();
    module->isnew = "0";
    module->authed = "2";
    module->name = "教务成绩";
    module->type = "out";
    module->data = page;
    module->descriptionC = "教务系统成绩 外链IOS";
    module->identity = "2";
    module->module_code = "1029999";
    auto click = ClickIOSVO::create();
    click->type = "out";
    click->data = page;
    click->descriptionC = module->descriptionC;
    module->clickIos = click;
    return module;
}

void ScoreMainViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    const char* titles[] = {"四六级查询", "计算机等级", "教务成绩", "意见反馈"};
    const double width = (w - 50) / 4;
    for (int i = 0; i < 4; ++i) {
        auto button = kit::create<kit::Button>(
            kit::ButtonType::Custom, kit::Rect(10 + i * (width + 10), 10, width, kMenuButtons - 20));
        button->setTitle(std::string(titles[i]));
        button->titleLabel()->setFont(kit::Font::systemFont(13));
        button->setTitleColor(kit::Color::whiteColor());
        button->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
        button->layer.cornerRadius = 4;
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<ScoreMainViewController>(),
                                      [i](ScoreMainViewController& self, kit::Control&) {
                                          if (i == 0) {
                                              self.goEnglishCET4();
                                          } else if (i == 1) {
                                              self.goComputer();
                                          } else if (i == 2) {
                                              self.goEduScore();
                                          } else {
                                              self.userRetrunMessage();
                                          }
                                      }));
        root->addSubview(button);
    }
    aTableView =
        kit::create<kit::TableView>(kit::Rect(0, kMenuButtons, w, root->bounds().height() - kMenuButtons));
    root->addSubview(aTableView);
    setView(root);
}

void ScoreMainViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    aTableView->setDataSource(sharedAs<ScoreMainViewController>());
    aTableView->setDelegate(sharedAs<ScoreMainViewController>());
    kit::dispatch::main(kit::weakly(sharedAs<ScoreMainViewController>(),
                                    [](ScoreMainViewController& self) { self.initData(); }));
}

void ScoreMainViewController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) {
        navigation->setNavigationBarHidden(false, animated);
    }
}

void ScoreMainViewController::initData() {
    if (auto module = ReturnEduScoreModuleTool::returnEduScoreModuleVO()) {
        dataArray.push_back(module);
    }
    aTableView->reloadData();
    PortAPI::ScoreList(
        *this,
        kit::weakly(sharedAs<ScoreMainViewController>(),
                    [](ScoreMainViewController& self, const std::vector<std::shared_ptr<ModuleVO>>& modules) {
                        for (const auto& module : modules) {
                            if (module) {
                                self.dataArray.push_back(module);
                            }
                        }
                        self.aTableView->reloadData();
                    }),
        [](const PortAPI::Failure&) {});
    moduleDic = GetClickEventsDicTool::getClickEvents();
}

std::shared_ptr<kit::TableViewCell>
ScoreMainViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = table.dequeueReusableCellWithIdentifier("ScoreTypeCell");
    if (!cell) {
        cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "ScoreTypeCell");
    }
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    cell->textLabel()->setFont(kit::Font::systemFont(15));
    cell->textLabel()->setTextColor(Custom::colorWithHexString(kit::Value("#515151")));
    if (path.row < dataArray.size()) {
        cell->textLabel()->setText(dataArray[path.row]->name.value_or(""));
    }
    return cell;
}

void ScoreMainViewController::didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath& path) {
    if (path.row < dataArray.size()) {
        CanBeConfigureTool::addTapToView(nullptr, moduleDic, dataArray[path.row], nullptr, 0,
                                         sharedAs<kit::ViewController>());
    }
}

void ScoreMainViewController::goEnglishCET4() {
    const bool stored = !kit::UserDefaults::standard().objectForKey("kQuerryCET4").isNil();
    auto screen = makeScreen(stored ? "EnglishDetailViewController" : "EnglishViewController");
    if (auto navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
    kit::UserDefaults::standard().setObject(kit::Value("1"), "queryType");
}

void ScoreMainViewController::goComputer() {
    const bool stored = !kit::UserDefaults::standard().objectForKey("kQuerryComputer").isNil();
    auto screen = makeScreen(stored ? "ComputerDetailCon" : "ComputerViewController");
    if (auto navigation = navigationController()) {
        navigation->pushViewController(screen, true);
    }
    kit::UserDefaults::standard().setObject(kit::Value("2"), "queryType");
}

void ScoreMainViewController::goEduScore() {
    if (!newPrivillegateCheck(4)) {
        return;
    }
    auto web = makeScreen(screens::VornWebViewController);
    web->attach(screens::kWebURLString, kit::Value(FileTool::findHtmlFilePath(10)));
    web->attach(screens::kWebUrlCode, kit::Value(std::int64_t{10}));
    web->attach(screens::kWebIsShowNav, kit::Value(false));
    web->hidesBottomBarWhenPushed = true;
    if (auto navigation = navigationController()) {
        navigation->pushViewController(web, true);
    }
}

void ScoreMainViewController::userRetrunMessage() {
    if (!isLogin()) {
        return;
    }
    auto& defaults = kit::UserDefaults::standard();
    const std::string appName = Common::appName().value_or("");
    if (!defaults.boolForKey("isFirstReturn")) {
        const std::string now = PellakUitlCommon::dateFormatter("yyyy-MM-dd HH:mm:ss", kit::Date::now());
        kit::Dictionary message;
        message.set("headType", kit::Value(std::int64_t{1}));
        message.set("userId", kit::Value(defaults.stringForKey("userIdNumber").value_or("")));
        message.set("otherId", kit::Value("0"));
        message.set("messageId", kit::Value("0"));
        message.set("messageContent", kit::Value(kGreeting));
        message.set("isSelf", kit::Value(std::int64_t{0}));
        message.set("messageTime", kit::Value(now));
        message.set("messageDate", kit::Value(now.substr(0, 10)));
        message.set("isSendSuccess", kit::Value(std::int64_t{1}));
        message.set("isSeeMessage", kit::Value(std::int64_t{1}));
        message.set("isLast", kit::Value(std::int64_t{1}));
        message.set("imgUrl", kit::Value(""));
        message.set("userName", kit::Value(appName));
        WebServices::shared().storeGreeting(message);
        defaults.setBool(true, "isFirstReturn");
    }
    toSendMessage("0", std::string(), appName, std::nullopt);
}

} // namespace pellak
