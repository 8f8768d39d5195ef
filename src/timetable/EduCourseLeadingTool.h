#pragma once
// Importing the timetable from the school's academic system, as the school configuration says for
// the user's identity: as data (time slots of the user's own timetable) or as one picture of the
// printed timetable, either behind a captcha. The device's rows give way only once an import has
// succeeded: a failed or cancelled import leaves them as they were. Imported rows are filed under
// the signed-in user. Picture addresses are http(s) only and fetched with a size bound; the file name
// is built from the digits of the user id.

#include "timetable/CodeCon.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Switch;
class ViewController;
} // namespace kit

namespace pellak {

struct EduCourseConfigureVO;
struct EduCourseVO;
struct EduVO;

class JudgeIsHaveEduTool {
public:
    JudgeIsHaveEduTool() = delete;
    // The last configured entry for the user's identity ("userType"), or nothing.
    static std::shared_ptr<EduVO> returnEduVOByUserType();
    // 2 picture behind a captcha, 1 data behind a captcha, 0 data.
    static int isPictureEduCourse(const std::shared_ptr<EduCourseConfigureVO>& course);
};

class ReturnEduScoreVOTool {
public:
    ReturnEduScoreVOTool() = delete;
    // The course source of the last entry for the identity that has an "info", or nothing.
    static std::shared_ptr<EduCourseConfigureVO> retuEduCorseInfoVO();
};

class EduCourseLeadingTool : public CodeConDelegate,
                             public std::enable_shared_from_this<EduCourseLeadingTool> {
public:
    static constexpr const char* kImporting = "正在导入教务系统课表";
    static constexpr const char* kWait = "请等待";
    static constexpr const char* kDone = "导入成功";
    static constexpr const char* kFailed = "导入失败";
    static constexpr const char* kNoAddress = "教务系统地址无效，无法导入";
    static constexpr const char* kNoPicture = "没有获取到课表图片";
    static constexpr std::size_t kMaxPictureBytes = 8u * 1024u * 1024u;

    std::shared_ptr<kit::ViewController> father;
    std::shared_ptr<EduCourseConfigureVO> coursevo;
    std::shared_ptr<kit::Switch> switchTemp;
    int type = 0;
    std::string codeurlmr;
    // The import takes the place of the user's whole timetable: a successful one replaces the
    // signed-in user's rows, on the server and on the device (with the imported courses, or with
    // none for a picture).
    bool replacesTimetable = false;

    // The academic-system test: a source with its addresses, and a stored records account.
    static bool canImport();
    // The "authed" of the user's course source, for the privilege gate.
    static std::optional<std::string> courseAuthed();
    // The plain road, from a screen.
    static void leadingEduCouse(const std::shared_ptr<kit::ViewController>& screen);
    // The switch road of the settings' picture switch.
    static void leadingEduCouse(const std::shared_ptr<kit::Switch>& mySwitch,
                                const std::shared_ptr<kit::ViewController>& screen);
    // Asks "从教务系统导入，将清空现有课表，是否继续？"; confirmed, imports (data or picture) in
    // place of the user's timetable. Nothing is cleared before the import has gone through: a
    // cancelled captcha, a wrong code or a failed request leaves the server and the device as they
    // were; a successful one leaves both holding the same courses, the ids the server gave them
    // included.
    static void confirmAndImport(const std::shared_ptr<kit::ViewController>& screen);

    // The picture file of the signed-in user.
    static std::filesystem::path eduImagePath();
    // Fetches a picture (http or https, at most kMaxPictureBytes) and writes it atomically to the
    // path; done hears whether a picture was written. Nothing is written for no data or data that
    // is not a picture.
    static void fetchPicture(const std::string& url, const std::filesystem::path& path,
                             std::function<void(bool)> done);

    void toolLeadingEduCouse();
    void toolLeadingEduCouseWidthSwitch();
    void quedingCode(const std::string& code) override;
    void showAlert();

private:
    void askCaptcha(bool switchRoad);
    void dataReply(const std::shared_ptr<EduCourseVO>& reply, bool checkEmpty);
    void pictureReply(const std::string& address, int variant);
    void requestPicture(const std::string& code, int variant);
    void switchOff();
    void fail(const std::string& text);
};

} // namespace pellak
