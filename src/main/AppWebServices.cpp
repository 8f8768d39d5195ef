/*
 * Carries out what web pages and account screens ask of the app: server calls, sharing, scanning,
 * picking and saving pictures, contacts, chats and the pay sheet. Server calls go to PortAPI with
 * one common sender, and small adapters turn its answers into the callers' own callbacks, which
 * may be empty. Screens are created by name, given their fields as attachments and then presented
 * over the page that asked. installWebServices() sets the shared instance and routes the account
 * screens' hooks through it, so it has to run before either is used.
 */
#include "main/AppWebServices.h"

#include "CoreLib/LocationService.h"
#include "CoreLib/ViewController+HUD.h"
#include "Entity/ConfigureVO.h"
#include "account/AccountHooks.h"
#include "app/AppScreens.h"
#include "app/BSNavigationController.h"
#include "app/CanBeConfigureTool.h"
#include "app/DefaultService.h"
#include "app/JPushObject.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/graphics/QR.h"
#include "kit/services/Camera.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Application.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/ScreenRegistry.h"
#include "kit/ui/ToastCenter.h"
#include "kit/ui/Window.h"
#include "kit/web/ActivityViewController.h"
#include "messages/MessageScreens.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+ItemComments.h"
#include "net/PortAPI+Misc.h"
#include "net/PortAPI+Payment.h"
#include "net/PortAPI+UserCentre.h"
#include "net/UploadPhotoService.h"
#include "store/ConfigureServiceTool.h"
#include "web/WebBridgeScreen.h"
#include "widgets/CheekPicDetailVC.h"
#include "widgets/ImagePickerController.h"
#include "widgets/PhotoChooseTool.h"

#include <algorithm>
#include <atomic>
#include <chrono>

namespace pellak {

namespace {

// A screen that nobody registered, not even as a placeholder, cannot be shown: the person is told
// in the app instead.
bool presentable(const WebServices::Screen& from, const char* className) {
    if (kit::ScreenRegistry::shared().contains(className)) {
        return true;
    }
    tellNotAvailable(from);
    return false;
}

// The failure of an operation as the pages' services hand it on: the server's text, nothing for
// a network failure.
void fail(const WebServices::Failed& failure, const PortAPI::Failure& failed) {
    if (failure) {
        failure(failed.isNetworkFailure() ? std::nullopt : std::optional<std::string>(failed.text()));
    }
}

// Wraps the caller's callback so that PortAPI always gets something it can call; fail() tests for
// an empty one when the failure arrives.
PortAPI::FailedBlock failedBlock(WebServices::Failed failure) {
    return [failure](const PortAPI::Failure& failed) { fail(failure, failed); };
}

// The result can be called even when the caller gave no callback, so the requests below pass it on
// without a test.
PortAPI::DoneBlock doneBlock(WebServices::Done success) {
    return [success] {
        if (success) {
            success();
        }
    };
}

// One vCard property value: backslash, comma, semicolon and line breaks escaped, other control
// characters dropped, so a value from a page cannot add properties of its own.
std::string vCardValue(const std::string& text) {
    // "a;b" becomes "a\;b". A carriage return has no case of its own and is dropped as a control
    // character, so a CRLF in the text comes out as a single escaped "\n".
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case ',':
            out += "\\,";
            break;
        case ';':
            out += "\\;";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xE5 would be negative,
            // compare below 0x20 and be dropped, which would ruin Chinese names.
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) {
                out += c;
            }
        }
    }
    return out;
}

// Hears the styled picker and answers the web screen once. The picker keeps it alive.
class PickAnswer : public kit::Object, public YYCommonImagePickerControllerDelegate {
public:
    std::function<void(std::shared_ptr<kit::Image>)> done;

    void imagePickerController(YYCommonImagePickerController& picker, const kit::Dictionary& info) override {
        // The edited picture wins. The original is used when there was no editing or the edited
        // entry is not an image.
        auto image = info.get(PlatformImagePicker::kEditedImage).objectAs<kit::Image>();
        if (!image) {
            image = info.get(PlatformImagePicker::kOriginalImage).objectAs<kit::Image>();
        }
        // With neither picture nothing is answered and the picker stays open, so the person can
        // choose again or cancel.
        if (image) {
            finish(picker, image);
        }
    }
    void imagePickerControllerDidCancel(YYCommonImagePickerController& picker) override {
        finish(picker, nullptr);
    }

private:
    void finish(YYCommonImagePickerController& picker, const std::shared_ptr<kit::Image>& image) {
        // The callback is taken out before the picker is dismissed. The picker keeps this object
        // alive, so the call below uses only the local copy, and a second event during the
        // dismissal finds nothing to call.
        auto answer = std::move(done);
        // A moved-from std::function is valid but not certain to be empty, so it is cleared
        // outright.
        done = nullptr;
        picker.dismissViewController(true);
        if (answer) {
            answer(image);
        }
    }
};

// One share platform of the sheet. No platform app runs on this machine: the hub takes the
// content and the share counts as done.
class PlatformShare : public kit::Activity {
public:
    PlatformShare(std::string type, std::string title) : type_(std::move(type)), title_(std::move(title)) {}
    std::string activityType() const override { return type_; }
    std::string activityTitle() const override { return title_; }
    kit::ImagePtr activityImage() const override { return nullptr; }
    // Looks only at whether there is something to share, not at its kind, so the platforms are
    // offered or refused together.
    bool canPerformWithActivityItems(const std::vector<kit::ActivityItem>& items) const override {
        return !items.empty();
    }
    void performActivity() override { activityDidFinish(true); }

private:
    std::string type_;
    std::string title_;
};

// The share hub's platform identifiers, in sheet order, with their titles.
const std::vector<std::pair<std::string, std::string>>& sharePlatforms() {
    // Both the titles given to pages and the activities of the sheet are built from this list, so
    // a position in one matches the same position in the other.
    static const std::vector<std::pair<std::string, std::string>> platforms{{"sina", "新浪微博"},
                                                                            {"qzone", "QQ空间"},
                                                                            {"qq", "QQ"},
                                                                            {"wechatSession", "微信好友"},
                                                                            {"wechatTimeline", "微信朋友圈"}};
    return platforms;
}

// The hub's success code for a finished share.
constexpr int kShareSucceeded = 200;

} // namespace

// PortAPI wants an object as the sender of a request, and these services belong to no single page.
// One plain object is made on the first call and kept until the program ends, so the reference
// stays valid for late answers.
kit::Object& AppWebServices::requestSender() {
    static const std::shared_ptr<kit::Object> sender = kit::create<kit::Object>();
    return *sender;
}

void AppWebServices::updateHtml() {
    DefaultService::updateHtml();
}

void AppWebServices::getUserInfoWithUserId(const std::string& userId, Done success, Failed failure) {
    PortAPI::getUserInfoWithUserId(requestSender(), userId, doneBlock(std::move(success)),
                                   failedBlock(std::move(failure)));
}

void AppWebServices::html5ShangBaoModule(const std::string& module, const std::string& id, Done success,
                                         Failed failure) {
    PortAPI::html5ShangBao(requestSender(), module, id, doneBlock(std::move(success)),
                           failedBlock(std::move(failure)));
}

void AppWebServices::QianDaoBarCode(const std::string& activityId, const std::string& qrcodeId, Done success,
                                    Failed failure) {
    // The text that comes with success is dropped, because the caller's Done callback takes no
    // argument.
    PortAPI::QianDaoBarCode(
        requestSender(), activityId, qrcodeId,
        [success](const std::string&) {
            if (success) {
                success();
            }
        },
        failedBlock(std::move(failure)));
}

void AppWebServices::getSingleCenterSetting(std::function<void(const std::string&)> success, Failed failure) {
    PortAPI::getSingleCenterSetting(
        requestSender(),
        [success, failure](const kit::Value& address) {
            // A successful exchange without a usable address is turned into a failure. It carries
            // no text, so the caller sees it just as it would a network failure.
            if (!address.isText() || address.textOr().empty()) {
                if (failure) {
                    failure(std::nullopt);
                }
                return;
            }
            if (success) {
                success(address.textOr());
            }
        },
        failedBlock(std::move(failure)));
}

void AppWebServices::getRecommendAddress(std::function<void(const std::string&)> success, Failed failure) {
    const auto school = kit::UserDefaults::standard().stringForKey("userSchoolId");
    PortAPI::getRecommendAddressAndVersion(
        requestSender(), school,
        [success] {
            if (success) {
                // The success block receives no address; it is read back from the stored settings.
                // This relies on the request having stored it before the block runs, and a missing
                // value is handed on as empty text.
                success(kit::UserDefaults::standard().stringForKey("recommendAddress").value_or(""));
            }
        },
        failedBlock(std::move(failure)));
}

// Works in two steps: the picture is uploaded first, then its new address is recorded for the
// signed-in user. Success is reported only after the second step, with the address from the first.
void AppWebServices::uploadHeadPicture(const kit::Data& jpeg, std::function<void(const std::string&)> success,
                                       Failed failure) {
    auto image = kit::Image::decode(jpeg);
    if (!image) {
        if (failure) {
            // Bytes that do not decode are answered on a later turn, so the caller's callback does
            // not run inside its own call.
            kit::dispatch::main([failure] { failure(std::nullopt); });
        }
        return;
    }
    UploadPhotoService::uploadImage(
        image, UploadPhotoService::kHeadPicture, nullptr,
        [success, failure](const std::string& address, std::int64_t) {
            const auto user = kit::UserDefaults::standard().stringForKey("userIdNumber");
            PortAPI::uploadUserHead(
                requestSender(), user, address,
                [success, address] {
                    if (success) {
                        success(address);
                    }
                },
                failedBlock(failure));
        },
        [failure] {
            // A failed upload has no server text to hand on, while a failure of the second step
            // goes through failedBlock() and may have one.
            if (failure) {
                failure(std::nullopt);
            }
        });
}

void AppWebServices::addBlack(const std::string& otherId, std::function<void(const std::string&)> success,
                              Failed failure) {
    // Success hands on the id of the new record. That is the value deleteBlack() takes, so the
    // caller has to keep it; the other user's id is not what is sent there.
    PortAPI::addBlack(
        requestSender(), otherId,
        [success](const std::string& recordId) {
            if (success) {
                success(recordId);
            }
        },
        failedBlock(std::move(failure)));
}

void AppWebServices::deleteBlack(const std::string& recordId, Done success, Failed failure) {
    PortAPI::deleteBlack(requestSender(), recordId, doneBlock(std::move(success)),
                         failedBlock(std::move(failure)));
}

void AppWebServices::dispatchTap(const Screen& father, const std::shared_ptr<ClickIOSVO>& action) {
    // A missing action is dropped without a word to the page. Otherwise it goes on with the page
    // as its father and null in place of a view.
    if (!action) {
        return;
    }
    CanBeConfigureTool::addTapToView(nullptr, GetClickEventsDicTool::getClickEvents(), nullptr, action, 1,
                                     father);
}

bool AppWebServices::saveContact(const std::string& firstName, const std::string& phone) {
    // The folder is made before the card is written, and a failure of either step gives false.
    const auto folder = kit::Sandbox::home() / kAddressBookFolder;
    if (!kit::FileManager::createDirectory(folder)) {
        return false;
    }
    // The file's name is the app's own: nothing of the page's text reaches the path.
    static std::atomic<unsigned> counter{0};
    // The time keeps apart the files of different runs, as the counter starts again at 0 in each.
    // The counter keeps apart two saves that fall on the same clock reading.
    const auto stamp = std::chrono::system_clock::now().time_since_epoch().count();
    const auto file =
        folder / ("contact-" + std::to_string(stamp) + "-" + std::to_string(counter++) + ".vcf");
    // The whole name goes in the given-name place and the family name stays empty: "Li" gives
    // "N:;Li;;;". The shared "item1" prefix ties the label to the phone number. The CRLF line ends
    // are written here, since vCardValue() lets none through from the values.
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;" + vCardValue(firstName) +
                             ";;;\r\nFN:" + vCardValue(firstName) + "\r\nitem1.TEL:" + vCardValue(phone) +
                             "\r\nitem1.X-ABLabel:" + vCardValue(kContactLabel) + "\r\nEND:VCARD\r\n";
    return kit::FileManager::writeAtomically(file, card);
}

// Inside the class the member hides the free function of the same name, so the call below needs
// its namespace. The fields are attached before the screen is returned, ready for it to read when
// its view loads, as ThumbListViewController does with attached().
WebServices::Screen AppWebServices::makeScreen(const std::string& className, const kit::Dictionary& fields) {
    // A screen whose subsystem is not there yet shows as the shell's placeholder, which says so.
    auto screen = pellak::makeScreen(className);
    for (const auto& [key, value] : fields) {
        screen->attach(key, value);
    }
    return screen;
}

// The last argument is accepted to fit the interface and is not used. Without a page to present
// from, nothing happens.
void AppWebServices::toSendMessage(const Screen& from, const std::string& peer, const std::string& picture,
                                   const std::string& name, const std::string&) {
    if (!from) {
        return;
    }
    // With nobody signed in the stored id reads as empty text, so an empty peer is also answered
    // with the own-chat message.
    if (peer == kit::UserDefaults::standard().stringForKey("userIdNumber").value_or("")) {
        HUD::showToast(from, std::string(kOwnChatMessage));
        return;
    }
    if (!presentable(from, kChatScreen)) {
        return;
    }
    auto chat = makeScreen(kChatScreen, kit::Dictionary{{"otherId", kit::Value(peer)},
                                                        {"userName", kit::Value(name)},
                                                        {"imageURL", kit::Value(picture)},
                                                        {"type", kit::Value("chat")},
                                                        {"isShowRigthButton", kit::Value(true)},
                                                        {"isDisMiss", kit::Value(true)}});
    chat->hidesBottomBarWhenPushed = true;
    // The chat is presented rather than pushed, so it is given a navigation controller of its own.
    auto navigation = kit::create<BSNavigationController>(chat);
    // Presented on a later turn and with a weak hold on the page: if the page is gone by then, the
    // chat is not shown.
    kit::dispatch::main(kit::weakly(
        from, [navigation](kit::ViewController& screen) { screen.presentViewController(navigation, true); }));
}

// This and the notice calls that follow keep nothing here: the greetings and the seen marks are
// left to MessageServices, so pages and the message screens work on the same records.
void AppWebServices::storeGreeting(const kit::Dictionary& message) {
    MessageServices::storeGreeting(message);
}

int AppWebServices::schoolNoticeState(const std::string& messageId) {
    return MessageServices::schoolNoticeState(messageId);
}

void AppWebServices::markSchoolNoticeSeen(const std::string& messageId) {
    MessageServices::markSchoolNoticeSeen(messageId);
}

std::vector<std::string> AppWebServices::unseenSchoolNoticeIds(const std::string& userId) {
    return MessageServices::unseenSchoolNoticeIds(userId);
}

void AppWebServices::showPayPassword(const Screen& father) {
    if (!father) {
        return;
    }
    if (!presentable(father, kPayPasswordSheet)) {
        return;
    }
    // Nothing is returned to the caller. The sheet is given the page itself under "fatherCon",
    // which is its way back to it.
    auto sheet = makeScreen(kPayPasswordSheet, kit::Dictionary{{"fatherCon", kit::Value(father)}});
    // The sheet dims the page and slides in by itself; the page stays shown under it.
    sheet->modalPresentationStyle = kit::ModalPresentationStyle::OverFullScreen;
    father->presentViewController(sheet, false);
}

void AppWebServices::openURL(const std::string& url) {
    kit::Application::shared().openURL(url);
}

void AppWebServices::pickPicture(const Screen& screen, bool camera, bool editing,
                                 std::function<void(std::shared_ptr<kit::Image>)> done) {
    // Without a screen the call returns and `done` is not run, so a caller must not wait for an
    // answer in that case.
    if (!screen) {
        return;
    }
    auto picker = kit::create<YYCommonImagePickerController>();
    picker->sourceType = camera ? ImagePickerSourceType::Camera : ImagePickerSourceType::PhotoLibrary;
    picker->allowsEditing = editing;
    auto answer = kit::create<PickAnswer>();
    answer->done = std::move(done);
    picker->imagePickerDelegate = answer;
    // The local pointer ends with this function. Attaching the object to the picker keeps it alive
    // for as long as the picker is.
    picker->attach("pickAnswer", kit::Value(answer));
    screen->presentViewController(picker, true);
}

const std::vector<std::string>& AppWebServices::sharePlatformTitles() {
    // Built once from sharePlatforms(), so a platform added there shows up here without another
    // change.
    static const std::vector<std::string> titles = [] {
        std::vector<std::string> list;
        for (const auto& platform : sharePlatforms()) {
            list.push_back(platform.second);
        }
        return list;
    }();
    return titles;
}

void AppWebServices::setPasteboardString(const std::string& text) {
    kit::Pasteboard::general().setString(text);
}

void AppWebServices::showShareSheet(const Screen& screen, const ShareContent& content) {
    if (!screen) {
        return;
    }
    std::vector<kit::ActivityItem> items;
    if (!content.text.empty()) {
        items.push_back(kit::ActivityItem::text(content.text));
    }
    if (!content.link.empty()) {
        items.push_back(kit::ActivityItem::url(content.link));
    }
    // The title is only a stand-by for content with neither text nor link. With a link present it
    // is left out; with a title alone it becomes the one text item, so the platforms have
    // something to accept.
    if (items.empty() && !content.title.empty()) {
        items.push_back(kit::ActivityItem::text(content.title));
    }
    if (content.image) {
        items.push_back(kit::ActivityItem::picture(content.image));
    }
    std::vector<std::shared_ptr<kit::Activity>> activities;
    for (const auto& [type, title] : sharePlatforms()) {
        activities.push_back(kit::create<PlatformShare>(type, title));
    }
    auto sheet = kit::create<kit::ActivityViewController>(std::move(items), std::move(activities));
    // The app speaks Chinese; the platform's sheet would say "Cancel".
    sheet->cancelTitle = "取消";
    // Held weakly so that an open sheet does not keep a closed page alive.
    std::weak_ptr<kit::ViewController> weak = screen;
    sheet->completionHandler = [weak, finished = content.finished](const std::string&, bool completed) {
        // A cancelled sheet tells nobody, so a caller must not count on hearing back.
        if (!completed) {
            return;
        }
        // Only a web page has shareFinished(); for other screens the cast gives null and
        // content.finished is their way to hear. When both exist, both are called, the page first.
        if (auto page = std::dynamic_pointer_cast<WebBridgeScreen>(weak.lock())) {
            page->shareFinished(kShareSucceeded);
        }
        if (finished) {
            finished(kShareSucceeded);
        }
    };
    // The sheet dims the screen it was opened from rather than standing on an empty window.
    sheet->modalPresentationStyle = kit::ModalPresentationStyle::OverFullScreen;
    screen->presentViewController(sheet, true);
}

void AppWebServices::scanCode(const Screen& screen, std::function<void(std::optional<std::string>)> done) {
    if (!screen) {
        return;
    }
    // A missing camera is answered at once, inside this call, with no code. A missing screen, by
    // contrast, is not answered at all.
    if (!kit::Camera::shared().isAvailable()) {
        kit::ToastCenter::defaultCenter().addToast(std::string(PhotoChooseTool::kNoCameraMessage));
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    auto reader = kit::create<CameraPickerController>();
    reader->chooseHint = CameraPickerController::kChooseCodeHint;
    // The reader owns the two callbacks set below, so a strong pointer inside them would keep the
    // reader alive for good.
    std::weak_ptr<CameraPickerController> weakReader = reader;
    // The shot and the cancel handler each hold a copy of `finish`. The callback sits behind a
    // shared pointer so both copies see when it has been used.
    auto answer = std::make_shared<std::function<void(std::optional<std::string>)>>(std::move(done));
    auto finish = [weakReader, answer](std::optional<std::string> code) {
        // Taken out and cleared before the reader is dismissed, so whichever handler comes first
        // answers and a later one finds nothing to call.
        auto callback = std::move(*answer);
        *answer = nullptr;
        if (auto shown = weakReader.lock()) {
            shown->dismissViewController(true);
        }
        if (callback) {
            callback(std::move(code));
        }
    };
    // A shot without a code leaves the reader open for another.
    reader->didFinish = [finish](const kit::ImagePtr& image) {
        // A null shot counts as one without codes. When a picture holds several, the first one
        // read is the answer.
        auto codes = image ? kit::qr::read(*image) : std::vector<std::string>{};
        if (!codes.empty()) {
            finish(codes.front());
        }
    };
    reader->didCancel = [finish] { finish(std::nullopt); };
    screen->presentViewController(reader, true);
}

bool AppWebServices::saveToPhotos(const std::shared_ptr<kit::Image>& image) {
    if (!image) {
        return false;
    }
    // The album writes at once and reports on a later turn; the page's answer is wanted now, so
    // the new file is read back instead.
    const std::string album = kit::PhotoLibrary::kSavedPhotosAlbum;
    const auto before = kit::PhotoLibrary::assets(album);
    kit::PhotoLibrary::saveToSavedPhotos(image, nullptr);
    const auto after = kit::PhotoLibrary::assets(album);
    // Going from 7 pictures to 8 shows that one was added, and reading back the last entry shows
    // that it can be loaded. This relies on the album listing its newest picture last.
    return after.size() > before.size() && kit::PhotoLibrary::imageForAsset(after.back()) != nullptr;
}

void AppWebServices::showPictures(const Screen& screen, const std::vector<std::string>& urls, int index) {
    auto window = kit::Application::shared().keyWindow();
    // No pictures, no page or no key window means nothing is shown. The later steps need at least
    // one record, since the clamp's upper bound would otherwise be -1.
    if (!screen || urls.empty() || !window) {
        return;
    }
    std::vector<std::shared_ptr<PictureRecord>> records;
    for (const auto& url : urls) {
        records.push_back(kit::create<PictureRecord>(url));
    }
    const long last = static_cast<long>(records.size()) - 1;
    // Brings a page's index into range: with three pictures, 7 opens the last at 2 and -1 opens
    // the first.
    const long start = std::clamp<long>(index, 0, last);
    // The closing callback clears the attachment made below, which lets go of the viewer. It holds
    // the page weakly because the page holds the viewer and the viewer holds the callback.
    auto viewer = kit::create<CheekPicDetailVC>(
        std::make_shared<PictureImageSource>(std::move(records)), start,
        kit::weakly(screen, [](kit::ViewController& page) { page.attach(kViewerKey, kit::Value()); }));
    // Only the viewer's view goes into the window, so the attachment on the page is what keeps the
    // viewer itself alive while it is shown.
    screen->attach(kViewerKey, kit::Value(viewer));
    window->addSubview(viewer->view());
}

void AppWebServices::setJPushTag() {
    JPushObject::setJPushTag();
}

bool AppWebServices::updateLocation() {
    // The kit reports no authorisation state, so access counts as granted.
    LocationService::sharedInstance()->updateLocation();
    return true;
}

std::vector<EduEntry> AppWebServices::eduEntries() {
    std::vector<EduEntry> entries;
    const kit::Value stored = GetConfigureInfoTool::getConfigureByType(2);
    const auto list = stored.array();
    if (!list) {
        return entries;
    }
    for (const kit::Value& item : *list) {
        // An item of another type is skipped, so a position in the result need not match the
        // position in the stored list.
        auto edu = std::dynamic_pointer_cast<EduVO>(item.object());
        if (!edu) {
            continue;
        }
        EduEntry entry;
        entry.identity = edu->identity.value_or("");
        // Only the presence of the info is passed on, not its content. A missing score, or one
        // without a type, gives an empty scoreType.
        entry.info = edu->info != nullptr;
        entry.scoreType = edu->score ? edu->score->type.value_or("") : "";
        entries.push_back(std::move(entry));
    }
    return entries;
}

void installWebServices() {
    WebServices::setShared(std::make_shared<AppWebServices>());
    // The account screens share, greet and open chats through the same services as pages do.
    auto& hooks = account::accountHooks();
    // The hooks capture nothing and look up the shared services at each call, so replacing the
    // instance later reaches the account screens too.
    hooks.share = [](const std::shared_ptr<kit::ViewController>& from, const account::ShareContent& content) {
        // The account screens have a ShareContent type of their own, so the fields are copied one
        // by one. Its WeChat title and link become the general title and link that the sheet works
        // from.
        ShareContent shared;
        shared.text = content.text;
        shared.title = content.wechatTitle;
        shared.momentsTitle = content.momentsTitle;
        shared.link = content.wechatLink;
        shared.weiboText = content.weiboText;
        shared.image = content.image;
        shared.finished = content.finished;
        WebServices::shared().showShareSheet(from, shared);
    };
    hooks.toSendMessage = [](const std::shared_ptr<kit::ViewController>& from, const std::string& peer,
                             const std::string& picture, const std::string& name,
                             const std::string& blackId) {
        WebServices::shared().toSendMessage(from, peer, picture, name, blackId);
    };
    hooks.storeMessage = [](const kit::Dictionary& message) { WebServices::shared().storeGreeting(message); };
}

} // namespace pellak
