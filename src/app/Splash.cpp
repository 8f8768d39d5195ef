// The splash advert of DefaultService: shown at launch from what the last launch fetched, in a
// window above the status bar, closed by its countdown, its skip button or a tap on the picture.

#include "CoreLib/Color+Custom.h"
#include "CoreLib/DebugLog.h"
#include "Entity/AdvertSeccendVO.h"
#include "app/AppDelegate.h"
#include "app/DefaultService.h"
#include "app/ShellHooks.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/FileManager.h"
#include "kit/foundation/Json.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Timer.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/net/Session.h"
#include "kit/net/URLError.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "net/PortAPI+Shell.h"
#include "util/UITapGestureRecognizerLY.h"
#include "widgets/ImageView+WebCache.h"

#include <fstream>

namespace pellak {

namespace {

constexpr const char* kSplashPictureName = "splash-advert-picture";

kit::UserDefaults& splashDefaults() {
    return kit::UserDefaults::standard();
}

std::shared_ptr<kit::Window>& splashSlot() {
    static std::shared_ptr<kit::Window> window;
    return window;
}

std::shared_ptr<AdvertSeccendVO> storedAdvert() {
    const auto bytes = splashDefaults().dataForKey(DefaultService::kLoadInfoData);
    if (!bytes || bytes->empty()) {
        return nullptr;
    }
    const kit::Value object = kit::json::parse(std::string(bytes->begin(), bytes->end()));
    if (!object.isDictionary()) {
        XTLog::debugLog("splash: the stored advert is not an object; no splash");
        return nullptr;
    }
    return AdvertSeccendVO::createByDic(object);
}

kit::ImagePtr storedPicture() {
    const auto name = splashDefaults().stringForKey(DefaultService::kLoadImageData);
    if (!name) {
        return nullptr;
    }
    const std::string path = DefaultService::splashPicturePath(*name);
    return path.empty() ? nullptr : kit::Image::fromFile(path);
}

// The stored advert when it is due now for the device's school; none otherwise.
std::shared_ptr<AdvertSeccendVO> dueAdvert() {
    auto advert = storedAdvert();
    if (!advert) {
        return nullptr;
    }
    const auto school = splashDefaults().stringForKey("userSchoolId");
    if (!advert->schoolId || !school || *advert->schoolId != *school) {
        return nullptr;
    }
    // A begin or end time that cannot be read counts as now, so it never keeps the advert away.
    const kit::Date now = kit::Date::now();
    const kit::Date begin = advert->beginDate().value_or(now);
    const kit::Date end = advert->endDate().value_or(now);
    if (!(begin <= now && end >= now)) {
        return nullptr;
    }
    return advert;
}

} // namespace

std::string DefaultService::splashPicturePath(const std::string& name) {
    // The name comes from the stored defaults: only a plain file name of the caches folder.
    if (name.empty() || name.find('/') != std::string::npos || name.find('\0') != std::string::npos ||
        name == "." || name == "..") {
        return {};
    }
    return (kit::Sandbox::caches() / name).string();
}

void DefaultService::storeSplashPicture(const std::optional<std::string>& bytes) {
    const std::string path = splashPicturePath(kSplashPictureName);
    const std::string temporary = path + ".part";
    auto dropPicture = [&] {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        std::filesystem::remove(path, ignored);
        splashDefaults().removeObjectForKey(kLoadImageData);
    };
    if (!bytes) {
        dropPicture();
        return;
    }
    {
        kit::FileManager::createPrivateFile(temporary);
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes->data(), static_cast<std::streamsize>(bytes->size()));
        if (!out) {
            XTLog::debugLog("splash: the picture could not be written to the caches folder");
            dropPicture();
            return;
        }
    }
    // Its header tells whether it is a picture the launch can show: decoding it whole here, on
    // the main loop, would only be thrown away. A picture cut off after its header fails to decode
    // at the launch, which then shows the splash without it, as it does for none at all.
    if (kit::Image::checkFile(temporary) != kit::Image::FileCheck::Picture) {
        dropPicture();
        return;
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        splashDefaults().removeObjectForKey(kLoadImageData);
        return;
    }
    splashDefaults().setObject(kit::Value(kSplashPictureName), kLoadImageData);
}

namespace splash {

// Fetches the picture in the background (the session's exchanges never hold up the loop), at most
// kSplashPictureMaxBytes and kSplashPictureTimeout seconds without progress; the result is stored
// on the main thread.
void fetchPicture(const std::string& url) {
    struct Load {
        kit::Mutex mutex;
        std::string bytes KIT_GUARDED_BY(mutex);
        long status KIT_GUARDED_BY(mutex) = 0;
    };
    auto load = std::make_shared<Load>();
    kit::net::URLRequest request;
    request.url = url;
    request.timeoutInterval = DefaultService::kSplashPictureTimeout;
    kit::net::Session::Callbacks callbacks;
    callbacks.didReceiveResponse = [load](const kit::net::HTTPURLResponse& response) {
        kit::MutexLock lock(load->mutex);
        load->status = response.statusCode;
    };
    callbacks.didReceiveData = [load](const std::uint8_t* bytes, std::size_t length) -> long {
        kit::MutexLock lock(load->mutex);
        if (load->bytes.size() + length > DefaultService::kSplashPictureMaxBytes) {
            return kit::net::URLError::DataLengthExceedsMaximum;
        }
        load->bytes.append(reinterpret_cast<const char*>(bytes), length);
        return 0;
    };
    callbacks.didComplete = [load](const std::optional<kit::net::HTTPURLResponse>&,
                                   const std::optional<kit::Error>& error) {
        std::optional<std::string> result;
        {
            kit::MutexLock lock(load->mutex);
            if (!error && load->status >= 200 && load->status < 300) {
                result = std::move(load->bytes);
            }
        }
        if (!result) {
            XTLog::debugLog("splash: the advert picture could not be loaded");
        }
        kit::dispatch::main([result] { DefaultService::storeSplashPicture(result); });
    };
    kit::net::Session::shared().start(request, callbacks);
}

} // namespace splash

std::shared_ptr<kit::Window> DefaultService::splashWindow() {
    return splashSlot();
}

bool DefaultService::splashDue() {
    return dueAdvert() != nullptr;
}

void DefaultService::showLoadingView() {
    auto advert = dueAdvert();
    if (!advert) {
        WebCache::releaseDiskPictures();
        return;
    }
    // Without a picture the splash is the white screen with its skip controls and countdown.
    auto picture = storedPicture();

    const kit::Rect bounds = kit::Screen::main().bounds();
    const double width = bounds.width();
    auto splashView = kit::create<kit::View>(bounds);
    splashView->setBackgroundColor(kit::Color::whiteColor());
    splashView->tag = static_cast<int>(kSplashTag);

    auto imageView = kit::create<kit::ImageView>(bounds);
    imageView->contentMode = kit::ContentMode::ScaleAspectFill;
    imageView->setImage(picture);
    imageView->userInteractionEnabled = true;
    auto recognizer = kit::create<UITapGestureRecognizerLY>(
        kit::weakly(sharedAs<DefaultService>(), [](DefaultService& self, kit::GestureRecognizer& r) {
            if (auto* tap = dynamic_cast<UITapGestureRecognizerLY*>(&r)) {
                self.tapclick(*tap);
            }
        }));
    recognizer->advertvo = advert;
    imageView->addGestureRecognizer(recognizer);
    splashView->addSubview(imageView);

    auto badge = kit::create<kit::ImageView>(kit::Rect(width - 80, 33, 50, 50));
    badge->setImage(kit::Image::named(kSkipImage));
    splashView->addSubview(badge);

    auto skip = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(width - 83, 35, 60, 42));
    skip->setTitle(kSkipTitle);
    skip->setTitleColor(Custom::colorWithHexString("33ccb9"));
    // Small enough that the title and the countdown under it stay inside the round badge.
    skip->titleLabel()->setFont(kit::Font::systemFont(13));
    skip->addTarget(kit::ControlEventTouchUpInside,
                    kit::weakly(sharedAs<DefaultService>(),
                                [](DefaultService& self, kit::Control&) { self.skipButton(); }));
    splashView->addSubview(skip);

    addWindowAction();
    splashSlot()->addSubview(splashView);

    // keep is in milliseconds; the countdown counts whole seconds.
    timeInt = static_cast<std::int64_t>(static_cast<float>(kit::Value(advert->keep).integerValue()) / 1000);
    lable = kit::create<kit::Label>(kit::Rect(width - 83, 50, 60, 42));
    lable->setText(std::to_string(timeInt));
    lable->setTextColor(Custom::colorWithHexString("eb6100"));
    lable->setFont(kit::Font::systemFont(14));
    lable->setTextAlignment(kit::TextAlignment::Center);
    splashView->addSubview(lable);

    timer = kit::Timer::scheduledTimer(
        1.0, true, kit::weakly(sharedAs<DefaultService>(), [](DefaultService& self) { self.skipView(); }));
}

void DefaultService::addWindowAction() {
    const kit::Rect bounds = kit::Screen::main().bounds();
    auto window = kit::create<kit::Window>(kit::Rect(0, 0, bounds.width(), bounds.height()));
    window->setBackgroundColor(kit::Color::clearColor());
    window->setWindowLevel(kit::WindowLevelStatusBar);
    window->setRootViewController(kit::create<kit::ViewController>());
    window->setHidden(false);
    if (auto old = splashSlot()) {
        old->setHidden(true);
    }
    splashSlot() = window;
}

void DefaultService::closeSplash(bool postReload) {
    auto window = splashSlot();
    auto view = window ? window->viewWithTag(static_cast<int>(kSplashTag)) : nullptr;
    if (view) {
        if (timer) {
            timer->invalidate();
            timer = nullptr;
        }
        if (postReload) {
            kit::NotificationCenter::defaultCenter().post(kReloadMainVCNotify);
        }
        view->removeFromSuperview();
        window->setHidden(true);
        splashSlot() = nullptr;
    }
    view.reset();
    window.reset();
    // The pictures of the screens it covered are read now, once its own picture has gone, and
    // before those screens show again.
    WebCache::releaseDiskPictures();
}

void DefaultService::skipView() {
    --timeInt;
    if (lable) {
        lable->setText(std::to_string(timeInt));
    }
    if (timeInt >= 0) {
        return;
    }
    closeSplash(false);
}

void DefaultService::skipButton() {
    closeSplash(true);
}

void DefaultService::tapclick(UITapGestureRecognizerLY& recognizer) {
    closeSplash(false);
    auto delegate = AppDelegate::shared();
    auto father = delegate ? delegate->nowCon() : nullptr;
    auto& route = shellHooks().routeTapAction;
    if (recognizer.clickvo) {
        if (route) {
            route(recognizer.clickvo, father);
        }
    } else if (recognizer.advertvo) {
        clickAdv(*recognizer.advertvo);
        if (route && recognizer.advertvo->click) {
            route(recognizer.advertvo->click, father);
        }
    }
}

void DefaultService::clickAdv(const AdvertSeccendVO& advert) {
    PortAPI::ClickAdvert(
        *this, advert.advertSeccendId, [] {}, [](const PortAPI::Failure&) {});
}

void DefaultService::updateLoadingInfo() {
    PortAPI::AdvertSeccend(
        *shareInstance(),
        [](const std::string& text) {
            const kit::Value object = kit::json::parse(text);
            if (!object.isDictionary()) {
                XTLog::debugLog("splash: the advert reply is not an object; the stored advert stays");
                return;
            }
            auto advert = AdvertSeccendVO::createByDic(object);
            if (advert->img && !advert->img->empty()) {
                splash::fetchPicture(*advert->img);
            } else {
                storeSplashPicture(std::nullopt);
            }
            splashDefaults().setObject(kit::Value(kit::data::fromString(text)), kLoadInfoData);
        },
        [](const PortAPI::Failure& failure) {
            if (!failure.isNetworkFailure() && failure.value.isText() &&
                failure.value.stringValue() == "404") {
                splashDefaults().removeObjectForKey(kLoadInfoData);
            }
        });
}

} // namespace pellak
