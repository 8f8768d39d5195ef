#pragma once
// BSViewController: the screen every screen of the app derives from. It keeps the same frame on
// each of them (the current-screen record on every appearance, the network check with its toast)
// and gives them the gates that put a feature behind login or the user's type, the opener of the
// target of a notice, the phone helpers and the reload and empty views. Screens of other parts of
// the app are opened by class name through kit::ScreenRegistry.

#include "kit/ui/ViewController.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class TextField;
} // namespace kit

namespace pellak {

// What the base screen asks of the layers above it; an empty entry gives the plain road.
struct BaseHooks {
    // Whether the network can be reached (nothing: reachable).
    std::function<bool()> isReachable;
    // A screen is about to appear (the app records the screen on display).
    std::function<void(const std::shared_ptr<kit::ViewController>&)> screenWillAppear;
    // Typed server pages (4 the activities, 5 an activity's detail with its id).
    std::function<void(const std::shared_ptr<kit::ViewController>&, long type, const std::string& id)>
        openTypedPage;
};
BaseHooks& baseHooks();

class BSViewController : public kit::ViewController {
public:
    static constexpr int kReloadViewTag = 10102020;
    static constexpr const char* kNoNetwork = "当前网络不可用，请检查你的网络设置";
    static constexpr const char* kLoginPrompt = "该内容需要登录后才能查看~是否马上注册/登录呢？";
    static constexpr const char* kBadPhone = "请输入正确的手机号";

    bool baseMoreLoad = false;
    bool isHiddenBorder = false;
    bool isShowPoint = false;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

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

    // ---- Phone helpers -------------------------------------------------------------------------

    // Fills an empty field with the stored "tel".
    static void setDefaultPhone(const std::shared_ptr<kit::TextField>& field);
    // Exactly 11 decimal digits; otherwise a toast and false.
    bool isPhoneNumber(const std::optional<std::string>& text);

private:
    std::shared_ptr<kit::View> makeReloadView(const kit::Rect& frame, const std::string& title,
                                              std::shared_ptr<kit::Button>* button);
};

} // namespace pellak
