/*
 * Default behaviour behind the web screens' calls to other subsystems, used until the app installs
 * its own implementation with setShared. Login and the visit log go to PortAPI, pictures to the
 * shared image loader and screens to the screen registry. The other server requests report failure
 * on a later main-loop turn, so a caller's failure path runs after its own call has returned.
 * Operations without a failure callback just write a line to the standard error.
 */
#include "web/WebServices.h"

#include "Entity/ClickIOSVO.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/SharedInstance.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Shell.h"

#include <cstdio>

namespace pellak {

namespace {

void missing(const char* what) {
    std::fprintf(stderr, "web: %s is not available in this build\n", what);
}

// The failure block runs on a later turn, as a server's answer would.
void failLater(const WebServices::Failed& failure) {
    if (failure) {
        kit::dispatch::main([failure] { failure(std::nullopt); });
    }
}

// The object the web pages' server calls are sent on behalf of.
kit::Object& sender() {
    // One object serves all calls and is held by the static pointer, so the returned reference
    // stays valid between calls.
    static std::shared_ptr<kit::Object> object = kit::create<kit::Object>();
    return *object;
}

} // namespace

// The factory supplies this default class when no implementation is installed. The caller gets a
// plain reference without ownership, so fetch it afresh for each use instead of keeping it across
// a setShared call.
WebServices& WebServices::shared() {
    return *kit::sharedInstanceOf<WebServices>().get([] { return std::make_shared<WebServices>(); });
}

void WebServices::setShared(std::shared_ptr<WebServices> services) {
    kit::sharedInstanceOf<WebServices>().set(std::move(services));
}

void WebServices::updateHtml() {
    missing("the page package update check");
}

void WebServices::login(const std::string& phone, const std::string& password, Done success, Failed failure) {
    // PortAPI's failure is reduced to the optional text that Failed expects: nullopt for a network
    // failure, otherwise the failure's text. The callback is copied into the lambda because the
    // answer may come after this function has returned, and it may be empty, hence the check.
    PortAPI::login(sender(), phone, password, std::move(success), [failure](const PortAPI::Failure& failed) {
        if (failure) {
            // A network failure carries no text of the server's.
            failure(failed.isNetworkFailure() ? std::nullopt : std::optional<std::string>(failed.text()));
        }
    });
}

void WebServices::upLoadUrl(const std::string& url) {
    PortAPI::upLoadUrl(sender(), url);
}

// The success callback is left unnamed because it is not called here; the caller gets only the
// failure, with no message.
void WebServices::getUserInfoWithUserId(const std::string&, Done, Failed failure) {
    missing("the user record");
    failLater(failure);
}

void WebServices::html5ShangBaoModule(const std::string&, const std::string&, Done, Failed failure) {
    missing("the share report");
    failLater(failure);
}

void WebServices::QianDaoBarCode(const std::string&, const std::string&, Done, Failed failure) {
    missing("activity sign-in");
    failLater(failure);
}

// Fails like its neighbours but writes nothing to the log.
void WebServices::getSingleCenterSetting(std::function<void(const std::string&)>, Failed failure) {
    failLater(failure);
}

void WebServices::getRecommendAddress(std::function<void(const std::string&)>, Failed failure) {
    missing("the download address");
    failLater(failure);
}

void WebServices::uploadHeadPicture(const kit::Data&, std::function<void(const std::string&)>,
                                    Failed failure) {
    missing("the cloud upload");
    failLater(failure);
}

// done is captured by copy so that it outlives this call while the download runs.
void WebServices::downloadPicture(const std::string& url,
                                  std::function<void(std::shared_ptr<kit::Image>)> done) {
    // The loader downloads off the main thread, bounds the picture before decoding it and
    // answers on the main run loop. Each ask fetches again an address that failed before: the
    // person asks again because it may work now.
    kit::ImageLoader::shared().load(url, {.retryFailed = true}, nullptr,
                                    [done](const kit::ImagePtr& image, const std::optional<kit::Error>&,
                                           kit::ImageCacheType, const std::string&) {
                                        // The loader's error is not passed on, so the caller has
                                        // to tell a failed download from the picture pointer
                                        // itself.
                                        if (done) {
                                            done(image);
                                        }
                                    });
}

// The fields are not used here, so a screen that needs them does not receive them from this
// default. A web screen's name can be made only once registerWebScreens has run.
WebServices::Screen WebServices::makeScreen(const std::string& className, const kit::Dictionary&) {
    return kit::ScreenRegistry::shared().make(className);
}

// There is no callback, so the caller cannot tell that the tap led nowhere; the log line is the
// only sign.
void WebServices::dispatchTap(const Screen&, const std::shared_ptr<ClickIOSVO>&) {
    missing("the click dispatcher");
}

void WebServices::toSendMessage(const Screen&, const std::string&, const std::string&, const std::string&,
                                const std::string&) {
    missing("the private chat");
}

// No record id is produced, so a caller has nothing to hand to deleteBlack afterwards.
void WebServices::addBlack(const std::string&, std::function<void(const std::string&)>, Failed failure) {
    missing("the blacklist");
    failLater(failure);
}

void WebServices::deleteBlack(const std::string&, Done, Failed failure) {
    missing("the blacklist");
    failLater(failure);
}

} // namespace pellak
