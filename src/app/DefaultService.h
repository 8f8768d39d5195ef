#pragma once
// DefaultService: what the app does once per launch besides the delegate's own steps: first-run
// defaults and the first screen (guide pages, login screen, or the tab bar with a silent
// re-login), the app version, the page package check, the daily course reminder and its dialog,
// and the splash advert (fetched for the next launch, shown from what the last launch fetched).
// Almost everything is a class operation; the one process-wide instance shows the splash and
// receives custom push messages.
//
// The splash picture is fetched off the main thread with a time and size bound and kept as a file
// in the caches folder; user defaults keep only the file's name under "LoadImageData".

#include "kit/foundation/Date.h"
#include "kit/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Label;
class Timer;
class Window;
} // namespace kit

namespace pellak {

struct AdvertSeccendVO;
class UITapGestureRecognizerLY;

class DefaultService : public kit::Object {
public:
    // User-defaults keys.
    static constexpr const char* kIsFirst = "isFirst";
    static constexpr const char* kAutoLogin = "autoLogin";
    static constexpr const char* kTurriculumTell = "TurriculumTell";
    static constexpr const char* kTurriculumTellTime = "TurriculumTellTime";
    static constexpr const char* kTeachWeek = "TeachWeek";
    static constexpr const char* kIsTaskShow = "isTaskSHow";
    static constexpr const char* kAppVersion = "appVersion";
    static constexpr const char* kHtmlVersion = "kHtmlVersion";
    static constexpr const char* kHtmlDownLoadURL = "kHtmlDowmLoadURL";
    static constexpr const char* kLoadInfoData = "LLoadInfoData";
    static constexpr const char* kLoadImageData = "LoadImageData";
    static constexpr const char* kNavDefaultColor = "#32cbbb";
    static constexpr const char* kUpdateTitle = "更新提示";

    // Notifications.
    static constexpr const char* kUpdateUserHeadImageNotification = "UpdateUserHeadImageNotification";
    static constexpr const char* kUpdateConfigureVersionNotify = "UpdateConfigureVersionNotify";
    static constexpr const char* kReloadMainVCNotify = "ReloadMainVCNotify";

    // The course reminder.
    static constexpr const char* kReminderText = "查看课程时间到了哟亲，快去查看课程";
    static constexpr const char* kReminderTitle = "温馨提示";
    static constexpr const char* kTurriculum = "Turriculum";

    // The splash.
    static constexpr long kSplashTag = 6688;
    static constexpr const char* kSkipTitle = "跳过";
    static constexpr const char* kSkipImage = "bg_skip";
    // The picture's bounds: bytes, and seconds without progress.
    static constexpr std::size_t kSplashPictureMaxBytes = 8u << 20;
    static constexpr double kSplashPictureTimeout = 20;

    // ---- Launch ----
    static void defaultSettings();
    static void initHomeMain();
    static void autoLogin();
    static void initCacheSize();
    static void setVersion();
    static void updateHtml();
    static void createTimeTurriculum();
    static void deleteNotifications();
    static std::optional<kit::Date> getTurriculumTellTime();
    static std::optional<kit::Date> getSetTurriculumTime();
    static std::optional<kit::Date> getByTime(kit::Date date);
    static void task();
    static void task2();
    static void updateLoadingInfo();

    // The teaching week and the day ("1" Monday .. "7" Sunday, into dayOut) a reminder at that
    // moment speaks of: today before 13:00, else tomorrow (Sunday's tomorrow in the next week).
    static std::string reminderDayOf(kit::Date reminder, const std::string& week, std::string& dayOut);

    static std::shared_ptr<DefaultService> shareInstance();
    // Drops the instance, its splash and its observer (tests).
    static void distroyInstance();

    // ---- The splash ----
    // Whether the stored advert is due now for the device's school: showLoadingView shows it.
    static bool splashDue();
    void showLoadingView();
    void addWindowAction();
    void skipButton();
    void skipView();
    void tapclick(UITapGestureRecognizerLY& recognizer);
    void clickAdv(const AdvertSeccendVO& advert);
    // The splash window while the splash is up.
    static std::shared_ptr<kit::Window> splashWindow();

    std::int64_t timeInt = 0;
    std::shared_ptr<kit::Label> lable;
    std::shared_ptr<kit::Timer> timer;

    // Where the splash picture of the stored name lives.
    static std::string splashPicturePath(const std::string& name);
    // Stores the picture bytes as the next splash picture (file and name); none removes it.
    static void storeSplashPicture(const std::optional<std::string>& bytes);

private:
    static void showCourseDialog();
    void closeSplash(bool postReload);
};

} // namespace pellak
