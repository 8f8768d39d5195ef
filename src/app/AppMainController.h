#pragma once
// AppMainController: the first tab, the screen a signed-in user sees first. A header with the
// school's picture, today's date and weekday, the teaching week, the nearest countdown and the
// latest school notice; under it a paged grid with a tile for each module the school
// configuration lists. Taps on a tile or on the header picture go through the click router. Each
// announcement of the school configuration rebuilds the tiles and the header picture.
//
// AppMainObject holds the header's texts, made from values so that they can be checked alone.

#include "app/CanBeConfigureTool.h"
#include "app/KLTileView.h"
#include "app/WelcomeView.h"
#include "base/BSViewController.h"

#include "kit/foundation/Date.h"
#include "kit/foundation/Value.h"
#include "kit/ui/AttributedString.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class ImageView;
class Label;
class PageControl;
class Window;
} // namespace kit

namespace pellak {

struct MessageObject;
struct ModuleVO;
struct SingleRemindVO;
class UITapGestureRecognizerLY;
class VersionUpdateView;
class VorelHoledView;

namespace AppMainObject {
// "MM月dd日 周X", month and day at size 40.
kit::AttributedString timeText(kit::Date date, const kit::Font& labelFont);
// Nothing without a stored week; "放假中" below 1; else "第N教学周" with N at size 40.
std::optional<kit::AttributedString> teachWeekText(const kit::Value& stored, const kit::Font& labelFont);
// The nearest countdown (nothing: none stored) and the spacing constant it asks for.
struct Countdown {
    kit::AttributedString text;
    double constraint = 0; // 0: unchanged
};
Countdown countdownText(const std::shared_ptr<SingleRemindVO>& nearest, const kit::Font& labelFont);
} // namespace AppMainObject

// What the home screen asks of the message store; empty entries: no stored notices.
struct HomeHooks {
    // The newest school notice of the user.
    std::function<std::shared_ptr<MessageObject>(const std::string& userId)> selectLastNotification;
    // A stored message by its id.
    std::function<std::shared_ptr<MessageObject>(const std::string& messageId)> selectMessage;
    // Marks the user's unseen messages of the head type with that id as seen.
    std::function<void(std::int64_t headType, const std::string& messageId)> updateSchoolMessages;
};
HomeHooks& homeHooks();

class AppMainController : public BSViewController,
                          public KLTileViewDataSource,
                          public KLTileViewDelegate,
                          public CanBeConfigureToolDelegate,
                          public WelcomeViewDelegate {
public:
    static constexpr double kHeaderHeight = 150;
    static constexpr int kNoticeTileTag = 123556;
    static constexpr int kCoachMarksTag = -1511051418;
    static constexpr const char* kGuideTipsKey = "kGuideTipsID";

    std::shared_ptr<kit::ImageView> bannerImage;
    std::shared_ptr<kit::Label> timeLabel;
    std::shared_ptr<kit::Label> teaherWeekLabel;
    std::shared_ptr<kit::Label> schoolDayLabel;
    std::shared_ptr<kit::Button> noticationButton;
    double lableDaojieshiContrain = 14;

    std::vector<std::shared_ptr<ModuleVO>> contentArray;
    std::vector<std::shared_ptr<SingleRemindVO>> remindArray;
    std::shared_ptr<MessageObject> myMessage;
    bool isTOfind = false;

    std::shared_ptr<KLTileView> tileView();
    std::shared_ptr<kit::PageControl> pageCon();
    const kit::Dictionary& moduleDic();

    void didCreate() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // The home screens alive now (each has its own requests to wait for).
    static std::vector<std::shared_ptr<AppMainController>> screensAlive();

    void updateCongfigureVersion();
    void getIcomImageArray();
    void setBackImage();
    // Asks the server for the newest version and shows the update dialog when it is newer.
    void getUpdateInfo();
    std::shared_ptr<VersionUpdateView> updateView;
    // The guide run: the tips not shown yet, walked through on the coach-mark overlay.
    void getTips();
    std::shared_ptr<VorelHoledView> vorelholeView();
    // Where the guide can point: each tile by its module code, each tab by its position "1".."5",
    // in window coordinates.
    std::map<std::string, kit::Rect> guideAreas();
    void setAppTitle();
    void setUserTimeLabel();
    // The countdowns from the server, stored and shown.
    void initSingleRemindData();
    void userTimeButtonAction();
    // The latest school notice on its button (each appearance).
    void setNoticationValue();
    // A pushed notice (with "receiveMessage") or a change of the unread count.
    void refreshingloadData(const kit::Dictionary& userInfo);
    void notictLastButtonClick();
    bool keepsCoachMarks() const override { return true; }
    void tapclick(UITapGestureRecognizerLY& recognizer);
    static bool isGoToFind(const ModuleVO& module);
    // The unread count of school notices on the notice tile.
    void refreshNoticeBadge();

    // Grid.
    int tileViewNumberOfCells(KLTileView&) override;
    std::shared_ptr<MainCell> tileViewCellForIndex(KLTileView&, int index) override;
    kit::Size tileViewSizeForCells(KLTileView&) override;
    void tileViewMoveCellAtIndex(KLTileView&, int from, int to) override;
    void tileViewDeleteType(KLTileView&, const std::string& type) override;
    void changeSuperPageConPoint(int page) override;
    void changeSuperPageNum(int pages) override;

    bool privillegateCheckForCanBeConfigureTool() override { return privillegateCheck(5); }
    // The new-student guide page (the welcome pop-up's main button) and the activities page.
    void goWelecomClcik() override { goWelecom(); }
    void goWelecom();
    void goActive();
    // The stored "authed" is 1.
    static bool isAuthed();
    // How long the stored splash advert stays, in whole seconds, when it is the user's school's
    // and showing now; 0 otherwise.
    static std::int64_t delayAppMainControllerTime();
    // The setting naming the one school whose short name the title completes with "大学".
    static constexpr const char* kSchoolShortNameSetting = "SchoolShortName";

private:
    void storeOrder();
    void layoutGrid();
    // The week on the left as wide as its text, the countdown in the rest of the row up to its
    // right spacing (lableDaojieshiContrain).
    void layoutHeaderLabels();
    std::shared_ptr<KLTileView> tileView_;
    std::shared_ptr<kit::PageControl> pageCon_;
    std::optional<kit::Dictionary> moduleDic_;
    std::shared_ptr<UITapGestureRecognizerLY> bannerTap_;
    std::shared_ptr<VorelHoledView> vorelholeView_;
    bool observesNotices_ = false;
    // A tips request is under way; another was asked for meanwhile (sent once it is answered).
    bool askingTips_ = false;
    bool tipsAskedAgain_ = false;
    void tipsAnswered();
    std::shared_ptr<kit::Window> appWindow();
};

// Registers the home screen under its class name and wires the base screen and the router to the
// app (the navigation controller, the screen on display, the router for tap actions).
void registerHomeScreens();

} // namespace pellak
