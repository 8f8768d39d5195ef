/*
 * Brings a timetable in from the academic system, as course rows or as one picture, depending on
 * the configuration entry that matches the stored userType. The static starters make a tool, hand
 * it the screen and the course entry, and set it running. Where a code is needed, askCaptcha shows
 * the dialog and quedingCode goes on with what was typed; rows then end in dataReply and pictures
 * in pictureReply. The tool has to be owned by a shared_ptr, since the request callbacks keep it
 * alive through shared_from_this. The kShowImageCourse default is shared by these paths and tells
 * whether the picture stands in for the rows.
 */
#include "timetable/EduCourseLeadingTool.h"

#include "CoreLib/MessageAlert.h"
#include "Entity/ConfigureVO.h"
#include "Entity/CourceVO.h"
#include "Entity/EduCourseVO.h"
#include "base/Gates.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "kit/net/URLRequest.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Switch.h"
#include "net/PortAPI+Course.h"
#include "store/ConfigureServiceTool.h"
#include "store/CourceDataService.h"
#include "store/ObjectStore.h"
#include "timetable/CourceSettingController.h"
#include "timetable/TimetableNames.h"
#include "util/Common.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

using namespace timetable;

namespace {

// A missing or non-array configuration gives an empty list, and items that do not convert to EduVO
// are dropped, so callers can use the pointers without a null check.
std::vector<std::shared_ptr<EduVO>> eduEntries() {
    std::vector<std::shared_ptr<EduVO>> entries;
    const kit::Value list = GetConfigureInfoTool::getConfigureByType(2);
    for (const kit::Value& item : list.array().value_or(kit::Array())) {
        if (auto entry = item.objectAs<EduVO>()) {
            entries.push_back(entry);
        }
    }
    return entries;
}

std::string importUser() {
    return kit::UserDefaults::standard().stringForKey(kUserIdNumber).value_or("");
}

bool hasText(const std::optional<std::string>& text) {
    return text && Common::judgeValidString(kit::Value(*text));
}

} // namespace

// ---- Choosing the entry ------------------------------------------------------------------------

std::shared_ptr<EduVO> JudgeIsHaveEduTool::returnEduVOByUserType() {
    // With several entries for one identity the last one wins, because the loop does not stop at a
    // match. Without a stored userType nothing matches and the result is null.
    const auto userType = kit::UserDefaults::standard().stringForKey("userType");
    std::shared_ptr<EduVO> found;
    for (const auto& entry : eduEntries()) {
        if (userType && entry->identity == userType) {
            found = entry;
        }
    }
    return found;
}

// Sorts the import into the value kept in the tool's type: 2 is a picture, 1 is rows that need a
// typed code, 0 is rows fetched directly. A null course or an unknown type also gives 0, so
// callers test the course for null themselves. For example, type "0" with hasCodede "1" gives 1,
// while type "0" with any other hasCodede gives 0.
int JudgeIsHaveEduTool::isPictureEduCourse(const std::shared_ptr<EduCourseConfigureVO>& course) {
    if (!course) {
        return 0;
    }
    if (course->type == "1") {
        return 2;
    }
    if (course->type == "0" && course->hasCodede == "1") {
        return 1;
    }
    return 0;
}

// Unlike returnEduVOByUserType, this passes over entries without info, so it can return null where
// the other finds an entry. The last match wins here too, even if its course is null.
std::shared_ptr<EduCourseConfigureVO> ReturnEduScoreVOTool::retuEduCorseInfoVO() {
    const auto userType = kit::UserDefaults::standard().stringForKey("userType");
    std::shared_ptr<EduCourseConfigureVO> found;
    for (const auto& entry : eduEntries()) {
        if (userType && entry->identity == userType && entry->info) {
            found = entry->course;
        }
    }
    return found;
}

// ---- Starting ----------------------------------------------------------------------------------

bool EduCourseLeadingTool::canImport() {
    const auto course = ReturnEduScoreVOTool::retuEduCorseInfoVO();
    if (!course) {
        return false;
    }
    // A code that has to be typed but has no address to fetch it from would leave the import stuck
    // at the captcha step.
    if (course->hasCodede == "1" && !course->codeUrl) {
        return false;
    }
    return course->dataUrl.has_value() && gates::hasStoredRecordsAccount();
}

// Empty both when no entry matches and when the matching entry has no course.
std::optional<std::string> EduCourseLeadingTool::courseAuthed() {
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    return entry && entry->course ? entry->course->authed : std::nullopt;
}

// The local pointer is gone on return; from then on the tool lives through the callbacks that
// captured it. A null course is let through here and reported by toolLeadingEduCouse.
void EduCourseLeadingTool::leadingEduCouse(const std::shared_ptr<kit::ViewController>& screen) {
    auto tool = std::make_shared<EduCourseLeadingTool>();
    tool->father = screen;
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    tool->coursevo = entry ? entry->course : nullptr;
    tool->toolLeadingEduCouse();
}

// Setting switchTemp is what marks the switch road: quedingCode branches on it, and switchOff uses
// it to put the control back.
void EduCourseLeadingTool::leadingEduCouse(const std::shared_ptr<kit::Switch>& mySwitch,
                                           const std::shared_ptr<kit::ViewController>& screen) {
    auto tool = std::make_shared<EduCourseLeadingTool>();
    tool->father = screen;
    tool->switchTemp = mySwitch;
    const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
    tool->coursevo = entry ? entry->course : nullptr;
    tool->toolLeadingEduCouseWidthSwitch();
}

void EduCourseLeadingTool::confirmAndImport(const std::shared_ptr<kit::ViewController>& screen) {
    MessageAlert::alert()
        ->setTitle(kWarmTip)
        ->setMessage("从教务系统导入，将清空现有课表，是否继续？")
        ->addButton(kCancel, nullptr, MessageAlert::ButtonRole::Cancel)
        ->addButton(kConfirm,
                    kit::weaklyAfter([](MessageAlert& alert) { alert.dismiss(); }, screen,
                                     [](const std::shared_ptr<kit::ViewController>& father, MessageAlert&) {
                                         // Tested on confirmation, after the alert has been up, so
                                         // the decision rests on the configuration and account as
                                         // they are at that moment.
                                         if (!canImport()) {
                                             return;
                                         }
                                         // Nothing is cleared before the import goes through: a data import
                                         // takes the place of the user's whole timetable on the server in the
                                         // one request that brings it, and a picture import clears the
                                         // server's courses once the picture is in. A cancelled or refused
                                         // import leaves the server and the device as they were.
                                         auto tool = std::make_shared<EduCourseLeadingTool>();
                                         tool->father = father;
                                         const auto entry = JudgeIsHaveEduTool::returnEduVOByUserType();
                                         tool->coursevo = entry ? entry->course : nullptr;
                                         // This is the one starter that sets the flag, and it has
                                         // to be set before the run begins. It makes dataReply
                                         // replace the stored rows instead of merging into them,
                                         // and makes pictureReply clear the courses.
                                         tool->replacesTimetable = true;
                                         tool->toolLeadingEduCouse();
                                     }))
        ->show();
}

// Hides the progress display before the alert. An empty text is passed on as no text at all rather
// than as an empty message.
void EduCourseLeadingTool::fail(const std::string& text) {
    MyMBProgressHUD::hidden();
    gates::alertMessage(text.empty() ? std::nullopt : std::optional(text), std::nullopt);
}

// Takes back a switch import that was given up or failed: the control and the stored flag change
// together, so they do not disagree.
void EduCourseLeadingTool::switchOff() {
    if (switchTemp) {
        switchTemp->setOn(false);
    }
    kit::UserDefaults::standard().setBool(false, kShowImageCourse);
}

void EduCourseLeadingTool::toolLeadingEduCouse() {
    // Worked out before the null test, which is fine because a null course gives 0. quedingCode
    // and pictureReply read the stored value later.
    type = JudgeIsHaveEduTool::isPictureEduCourse(coursevo);
    if (!coursevo || !father) {
        fail(kNoAddress);
        return;
    }
    MyMBProgressHUD::show(std::string(kImporting));
    // Both of these need a typed code first. The progress display stays up until askCaptcha gets
    // its reply and hides it.
    if (type == 1 || type == 2) {
        askCaptcha(false);
        return;
    }
    auto self = shared_from_this();
    PortAPI::leadingInEdu(
        *father, std::nullopt, std::nullopt, coursevo,
        [self](const std::shared_ptr<EduCourseVO>& reply) { self->dataReply(reply, true); },
        [self](const PortAPI::Failure& failure) { self->fail(failure.text()); });
}

void EduCourseLeadingTool::toolLeadingEduCouseWidthSwitch() {
    auto& defaults = kit::UserDefaults::standard();
    const bool on = switchTemp && switchTemp->isOn();
    defaults.setBool(on, kShowImageCourse);
    type = JudgeIsHaveEduTool::isPictureEduCourse(coursevo);
    if (!on) {
        return;
    }
    // Both tests are needed: pictureReply records the path before the download has succeeded, so a
    // stored path alone does not prove there is a file. When the file is there, it is used again
    // without a request and the screen closes.
    if (defaults.stringForKey(kImagePath) && kit::FileManager::exists(eduImagePath())) {
        defaults.setBool(on, kShowImageCourse);
        if (father && father->navigationController()) {
            father->navigationController()->popViewController(true);
        }
        return;
    }
    if (!coursevo || !father) {
        switchOff();
        fail(kNoAddress);
        return;
    }
    MyMBProgressHUD::show(std::string(kWait));
    askCaptcha(true);
}

// Callers make sure father and coursevo are set, since both are dereferenced here. switchRoad
// tells whether giving up or failing must also undo the switch.
void EduCourseLeadingTool::askCaptcha(bool switchRoad) {
    auto self = shared_from_this();
    PortAPI::getEduCodeAddressByUrl(
        *father, coursevo->codeUrl,
        [self, switchRoad](const std::string& address) {
            MyMBProgressHUD::hidden();
            auto dialog = kit::create<CodeCon>();
            dialog->codeURL = address;
            dialog->delegate = self;
            // Kept because quedingCode sends this same address along with the typed code.
            self->codeurlmr = address;
            // The dialog's back block holds the screen and the tool weakly, so the dialog does not
            // keep either alive through it.
            std::weak_ptr<kit::ViewController> father = self->father;
            std::weak_ptr<EduCourseLeadingTool> weakTool = self;
            dialog->TapBackBlock2 = [father, weakTool, switchRoad](const kit::Value&) {
                // Backing out on the switch road clears the flag that was set before the dialog
                // appeared; otherwise picture mode would stay on without a picture having been
                // fetched.
                if (auto tool = weakTool.lock(); tool && switchRoad) {
                    tool->switchOff();
                }
                if (auto screen = father.lock()) {
                    screen->dismissViewController(true);
                }
            };
            self->father->presentViewController(dialog, true);
        },
        [self, switchRoad](const PortAPI::Failure& failure) {
            if (switchRoad) {
                self->switchOff();
            }
            self->fail(failure.text());
        });
}

// Continues after the captcha. The switch road comes first, then a picture already on show, which
// is fetched again whatever the type is, and last a plain import by type. The numbers given to
// requestPicture, 1 for the switch, 2 for a refresh and 3 for a plain import, decide how success
// and failure are handled.
void EduCourseLeadingTool::quedingCode(const std::string& code) {
    if (!father) {
        return;
    }
    auto self = shared_from_this();
    if (switchTemp) {
        MyMBProgressHUD::show(std::string(kWait));
        if (type == 1) {
            PortAPI::leadingInEdu(
                *father, codeurlmr, code, coursevo,
                [self](const std::shared_ptr<EduCourseVO>& reply) { self->dataReply(reply, false); },
                [self](const PortAPI::Failure&) { self->fail(kFailed); });
        } else {
            requestPicture(code, 1);
        }
        return;
    }
    const bool pictureShown = kit::UserDefaults::standard().boolForKey(kShowImageCourse);
    MyMBProgressHUD::show(std::string(kWait));
    if (pictureShown) {
        requestPicture(code, 2);
    } else if (type == 1) {
        PortAPI::leadingInEdu(
            *father, codeurlmr, code, coursevo,
            [self](const std::shared_ptr<EduCourseVO>& reply) { self->dataReply(reply, true); },
            [self](const PortAPI::Failure& failure) { self->fail(failure.text()); });
    } else {
        requestPicture(code, 3);
    }
}

void EduCourseLeadingTool::requestPicture(const std::string& code, int variant) {
    auto self = shared_from_this();
    PortAPI::getEduCourseImageByUrl(
        *father, coursevo->dataUrl, codeurlmr, code,
        [self, variant](const std::string& address) { self->pictureReply(address, variant); },
        [self, variant](const PortAPI::Failure& failure) {
            // A failed refresh stays quiet, and the picture fetched earlier remains in use.
            if (variant == 2) {
                MyMBProgressHUD::hidden();
                return;
            }
            if (variant == 1) {
                self->switchOff();
            }
            self->fail(failure.text());
        });
}

// With checkEmpty set, a reply without courses ends here, showing the server's message if it has
// text. The replacing import passes true on its paths, so an empty course list does not wipe the
// stored timetable.
void EduCourseLeadingTool::dataReply(const std::shared_ptr<EduCourseVO>& reply, bool checkEmpty) {
    if (!reply || (checkEmpty && reply->userCourse.empty())) {
        MyMBProgressHUD::hidden();
        if (reply && hasText(reply->msg)) {
            gates::alertMessage(*reply->msg, std::nullopt);
        }
        return;
    }
    std::vector<CourceDataService::SlotOfCourse> slots;
    for (const auto& course : reply->userCourse) {
        if (!course) {
            continue;
        }
        // One row is made per time slot, with the course's details repeated in each: a course with
        // three courseTimes gives three entries.
        for (const auto& slot : course->courseTimes) {
            // Filed under the owner the academic system names for the course.
            slots.push_back({slot, course->courseName.value_or(""), course->teacherName.value_or(""),
                             std::to_string(course->teacheid), course->remarks,
                             std::to_string(course->userid)});
        }
    }
    bool stored = false;
    // The replacement is made for the signed-in user and can fail, which the closing alert then
    // reports. The other branch adds or updates slot by slot and leaves other rows alone.
    if (replacesTimetable) {
        // The signed-in user's timetable gives way to the imported one.
        stored = CourceDataService::replaceCourceTimes(importUser(), slots, ObjectStore::context());
    } else {
        stored = true;
        for (const auto& entry : slots) {
            CourceDataService::createOrUpdateCourceTime(*entry.slot, entry.courseName, entry.teacherName,
                                                        entry.teacherid, entry.owner, entry.remarks,
                                                        ObjectStore::context());
        }
    }
    // Posted after the store has been written, because live grids redraw from the store when they
    // get it.
    kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
    MyMBProgressHUD::hidden();
    gates::alertMessage(std::string(stored ? kDone : kFailed), std::nullopt);
    if (std::dynamic_pointer_cast<CourceSettingController>(father) && father->navigationController()) {
        father->navigationController()->popViewController(true);
    }
}

std::filesystem::path EduCourseLeadingTool::eduImagePath() {
    // Keeping digits only means no path separator or other special character from the id reaches
    // the file name. The id "a12b3" gives EduImage123.jpg, and an id without digits gives
    // EduImage.jpg.
    std::string digits;
    for (char c : importUser()) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c);
        }
    }
    return kit::Sandbox::documents() / ("EduImage" + digits + ".jpg");
}

// Downloads to path and reports through done, on the main queue in both the refused and the
// completed case. True means the file has been written.
void EduCourseLeadingTool::fetchPicture(const std::string& url, const std::filesystem::path& path,
                                        std::function<void(bool)> done) {
    if (!kit::net::isWebAddress(url)) {
        kit::dispatch::main([done] { done(false); });
        return;
    }
    // Shared between the two callbacks, which outlive this call.
    auto bytes = std::make_shared<kit::Data>();
    kit::net::Session::Callbacks callbacks;
    callbacks.didReceiveData = [bytes](const std::uint8_t* data, std::size_t length) -> long {
        // Tested before the append, so the buffer never grows beyond kMaxPictureBytes; a total of
        // exactly that size is still accepted.
        if (bytes->size() + length > kMaxPictureBytes) {
            return kit::net::URLError::DataLengthExceedsMaximum;
        }
        bytes->insert(bytes->end(), data, data + length);
        return 0;
    };
    callbacks.didComplete = [bytes, path, done](std::optional<kit::net::HTTPURLResponse>&& response,
                                                std::optional<kit::Error>&& error) {
        // A 2xx status is not enough, since an error page can arrive with 200. Only bytes that
        // decode as an image get as far as replacing the file.
        const bool ok = !error && response && response->statusCode >= 200 && response->statusCode < 300 &&
                        !bytes->empty() && kit::Image::decode(*bytes) != nullptr;
        bool written = false;
        if (ok) {
            kit::FileManager::createDirectory(path.parent_path());
            written = kit::FileManager::writeAtomically(path, *bytes);
        }
        kit::dispatch::main([done, written] { done(written); });
    };
    kit::net::URLRequest request;
    request.url = url;
    kit::net::Session::shared().start(std::move(request), std::move(callbacks));
}

void EduCourseLeadingTool::pictureReply(const std::string& address, int variant) {
    const auto path = eduImagePath();
    auto& defaults = kit::UserDefaults::standard();
    // Recorded before the download, so the path can be set while no file exists yet; readers have
    // to check the file as well.
    defaults.setObject(kit::Value(path.string()), kImagePath);
    auto self = shared_from_this();
    fetchPicture(address, path, [self, variant](bool written) {
        MyMBProgressHUD::hidden();
        if (!written) {
            // Nothing usable came back: the flags and any older picture stay as they were.
            if (variant == 1) {
                self->switchOff();
            }
            gates::alertMessage(std::string(kNoPicture), std::nullopt);
            return;
        }
        // The cleanup runs alongside the rest: the flag and the screens below are updated without
        // waiting for the server. If the server refuses, the device keeps its rows.
        if (self->replacesTimetable && self->father) {
            // The picture takes the courses' place: the server's go now that it is in, and the
            // device's once the server has let them go.
            PortAPI::cleanSingleRemind(
                *self->father,
                [user = importUser()] {
                    CourceDataService::deleteCourceTimeByUserId(user, ObjectStore::context());
                    kit::NotificationCenter::defaultCenter().post(kUpdateCoureceMainNotify);
                },
                // Told while the screen that asked is still there.
                kit::weakly(self->father, [](kit::ViewController&, const PortAPI::Failure& failure) {
                    gates::alertMessage(failure.text(), std::nullopt);
                }));
        }
        auto& defaults = kit::UserDefaults::standard();
        // Types 0 and 2 turn picture mode on, type 1 turns it off. This comes before the screens
        // are told below, so they find the new value when they refresh.
        defaults.setBool(self->type != 1, kShowImageCourse);
        if (variant == 1) {
            if (self->father && self->father->navigationController()) {
                self->father->navigationController()->popViewController(true);
            }
        } else if (variant == 2) {
            kit::NotificationCenter::defaultCenter().post(kUpdateCoureceImageNotify);
        } else if (self->father) {
            // Called by hand to make the visible screen refresh, since no real appearance takes
            // place here.
            self->father->viewWillAppear(true);
        }
        self->showAlert();
    });
}

void EduCourseLeadingTool::showAlert() {
    MessageAlert::alert()
        ->setTitle("图片课表看起来不爽?")
        ->setMessage("试试自定义创建或导入他人课表,点击右上角按钮进入")
        ->addButton("知道了", nullptr)
        ->show();
}

} // namespace pellak
