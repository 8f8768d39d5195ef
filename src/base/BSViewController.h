#pragma once
// BSViewController: the screen every screen of the app derives from. It keeps the same frame on
// each of them (the current-screen record on every appearance, the network check with its toast)
// and gives them the gates that put a feature behind login or the user's type, the opener of the
// target of a notice, the phone helpers and the reload and empty views. Screens of other parts of
// the app are opened by class name through kit::ScreenRegistry.

#include "kit/ui/ViewController.h"
#include "widgets/CustomKeyboard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Color;
class Image;
class ImageView;
class TableView;
class TableViewCell;
class TextField;
} // namespace kit

namespace pellak {

struct UserInfoEntity;
class UITapGestureRecognizerMy;

// What the base screen asks of the layers above it; an empty entry gives the plain road.
struct BaseHooks {
    // Whether the network can be reached (nothing: reachable).
    std::function<bool()> isReachable;
    // A screen is about to appear (the app records the screen on display).
    std::function<void(const std::shared_ptr<kit::ViewController>&)> screenWillAppear;
    // Typed server pages (4 the activities, 5 an activity's detail with its id).
    std::function<void(const std::shared_ptr<kit::ViewController>&, long type, const std::string& id)>
        openTypedPage;
    // A screen is about to disappear (page statistics).
    std::function<void(const std::shared_ptr<kit::ViewController>&)> screenWillDisappear;
    // The conversation with another user, ready to show in the chat screen: fills the chat
    // screen and answers the ids of its unseen messages (marked seen once the chat is on screen).
    std::function<std::vector<std::string>(const std::string& otherId,
                                           const std::shared_ptr<kit::ViewController>& chat)>
        prepareChat;
    std::function<void(const std::vector<std::string>& seenIds)> markMessagesSeen;
};
BaseHooks& baseHooks();

class BSViewController : public kit::ViewController, public CustomKeyboardDelegate {
public:
    static constexpr int kGuidePictureTag = 101010;
    static constexpr int kReloadViewTag = 10102020;
    static constexpr int kMessageButtonTag = 123456;
    static constexpr int kStatusStripTag = 11111;
    static constexpr int kTempNavBarTag = -100;
    static constexpr int kCoachMarksTag = -1511051418;
    static constexpr const char* kBarStart = "#32cbbb";
    static constexpr const char* kBarEnd = "#42de8e";
    static constexpr const char* kBackImage = "common_navbar_back_nor";
    static constexpr const char* kNoSelfMessage = "不能给自己发小纸条哟！";
    static constexpr const char* kNoNetwork = "当前网络不可用，请检查你的网络设置";
    static constexpr const char* kLoginPrompt = "该内容需要登录后才能查看~是否马上注册/登录呢？";
    static constexpr const char* kBadPhone = "请输入正确的手机号";

    bool baseMoreLoad = false;
    bool isHiddenBorder = false;
    bool isShowPoint = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    // What a base screen does as it comes on screen (recorded as the screen on display, counted in
    // the page statistics, the home screen's coach marks taken away unless kept) and as it goes;
    // for the screens that show the app's frame without deriving from it too.
    static void baseWillAppear(kit::ViewController& screen, bool keepsCoachMarks = false);
    static void baseWillDisappear(kit::ViewController& screen);

    // ---- Frame ---------------------------------------------------------------------------------

    // The title label of the navigation item: made once (white unless a colour is given), then
    // only its text changes. The screen's own title is kept too, for whoever reads it.
    void setTitle(std::optional<std::string> title) override;
    void setTitle(const std::string& title, const std::optional<kit::Color>& color);
    // A title with a button beside it.
    void setContronllerTitleView(const std::string& title, const std::shared_ptr<kit::Image>& image,
                                 const std::shared_ptr<kit::Image>& selectImage,
                                 std::function<void()> action);
    // Paints the navigation bar with the app's gradient (on every theme change too).
    void configureViews();
    // The same for the stack of a screen that is not a base screen but shows the app's bar.
    static void paintNavigationBar(kit::ViewController& screen);
    void configureViewsOver(const kit::Rect& frame);
    // Hooks run on the profile notifications; empty here.
    virtual void updateUserHeadImage() {}
    virtual void updateNickNameString() {}
    virtual void updateTelPhoneString() {}
    void regitserAsObserver();
    void updateHeadImage();
    void updateNickName();
    void updateTelPhone();
    void unregisterAsObserver();
    void showLeftMenu();
    // The full-screen guide picture over the navigation controller's view; a tap fades it out.
    void showGuideImage(const std::shared_ptr<kit::Image>& image);
    void hideGuideImage();
    void clearNav();
    void closeLeftButton();
    void clickLeftButtonCon();
    // The back action of the screen (the app's back button sends it by name, "bsBackAction"): the
    // base pops; a screen that leaves in its own way overrides it, and is reached all the same.
    virtual void bsBackAction();
    bool respondsToAction(const std::string& action) const override;
    // Escape where no bar of a pushed screen shows the way back: the app's back arrow drawn on
    // this screen's own bar (a presented stack's root) or in its content (a bar of its own).
    bool goBackByKey() override;
    void performAction(const std::string& action, const std::shared_ptr<kit::Object>& sender) override;
    void hiddenMyMBProgressHUD();
    // The floating message button; its action travels the responder chain as "messageButtonClick".
    void createMessageButton();
    void hiddenMessageButton();
    void showMessageButton();
    virtual void messageButtonClick() {}
    // The load-more cell of a list, by baseMoreLoad.
    std::shared_ptr<kit::TableViewCell> createMoreCell(const std::shared_ptr<kit::TableView>& table,
                                                       const std::optional<kit::Color>& backColor);
    void setStatuBars(bool show);
    static void refreshTabelRow(const std::shared_ptr<kit::TableView>& table, int row, int section,
                                bool animation);
    static void refreshTabelSection(const std::shared_ptr<kit::TableView>& table, int section);
    static std::shared_ptr<kit::ImageView> createSpaiderView(double y);
    // A bar for screens shown without the navigation bar: the gradient and a back button.
    void addTempNavBarWithLeftButton(std::function<void()> action);
    // That bar, tagged kTempNavBarTag, for any screen's view.
    static std::shared_ptr<kit::View> tempNavBar(std::function<void()> action);
    void removeTempNavBar();
    // Whether the coach marks of the home screen may stay when this screen appears.
    virtual bool keepsCoachMarks() const { return false; }

    // Network check: reachable answers true; otherwise false, with a toast when asked for.
    bool isConnectNet(bool showToast = true);

    // Reload view (returns its button, for the caller's own target) and empty view: one view
    // tagged kReloadViewTag at a time.
    std::shared_ptr<kit::Button> reLoadRUL(const kit::Rect& frame);
    void noThing(const kit::Rect& frame);
    void removeViewMy();

    // ---- Gates ---------------------------------------------------------------------------------

    // Signed in; otherwise the login prompt and false.
    bool isLogin();
    // Signed in, without a word.
    static bool isLogin2();
    bool privillegateCheck(int moduleCode);
    bool newPrivillegateCheck(int moduleCode);
    void showBingAlter();
    // A records account and its password stored (of any content).
    virtual bool judgeEduSystem() const;

    // ---- Openers -------------------------------------------------------------------------------

    // What a notice of a type points to: 3 the app's download address outside the app, 4 the
    // activities (or one activity), 6 the market (or one item), 7 lost and found (or one post).
    void toConByMessage(std::int64_t type, const std::optional<std::string>& typeId);
    // The user a recogniser carries: one's own page (presented) or another user's (pushed).
    void showOtherHome(const UITapGestureRecognizerMy& recognizer);
    void showOtherHomeByUserInfo(const std::shared_ptr<UserInfoEntity>& user);
    void showActivityUserInfo(const std::shared_ptr<UserInfoEntity>& user);
    // Makes the view open that user when tapped.
    void showUserInfo(const std::shared_ptr<kit::View>& view, const std::optional<std::string>& userId,
                      const std::optional<std::string>& userName, const std::optional<std::string>& userPic);
    // The private chat with another user (never with oneself).
    void toSendMessage(const std::string& otherId, const std::optional<std::string>& userImageUrl,
                       const std::optional<std::string>& userName, const std::optional<std::string>& blackId);

    // ---- Input bar -----------------------------------------------------------------------------

    void showCustomTextViewWithDelegate(const std::shared_ptr<kit::ViewController>& host);
    void hiddenCustomTextView();
    void openWithCustomText(const std::string& name);
    void onlyShowustomTextView();
    void removeCustomTextView();
    std::shared_ptr<CustomKeyboard> keybord;
    void donClick(const std::string&, bool) override {}
    std::optional<bool> customKeyBordCanEidit() override { return true; }

    // ---- Phone helpers -------------------------------------------------------------------------

    // Fills an empty field with the stored "tel".
    static void setDefaultPhone(const std::shared_ptr<kit::TextField>& field);
    // Exactly 11 decimal digits; otherwise a toast and false.
    bool isPhoneNumber(const std::optional<std::string>& text);

private:
    void openOwnPage(const std::optional<std::string>& userId, bool showNav);
    void pushOtherHome(const kit::Value& entity, std::int64_t type);
    std::shared_ptr<kit::View> makeReloadView(const kit::Rect& frame, const std::string& title,
                                              std::shared_ptr<kit::Button>* button);
};

} // namespace pellak
