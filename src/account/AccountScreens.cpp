/*
 * Makes the account screens available by name and fills the hooks through which other code logs
 * out or uploads a picture. Both logout hooks lead to LoginSession::extiLogin(), and the upload
 * hook passes a JPEG on to UploadPhotoService. This has to run before one of these screens is made
 * by name or one of these hooks is used.
 */
#include "account/AccountScreens.h"

#include "account/AccountHooks.h"
#include "account/LoginCon.h"
#include "account/RegisterFirstCon.h"
#include "account/RegisterThreeCon.h"
#include "account/RegisterTwoCon.h"
#include "account/SchoolSelectController.h"
#include "account/WalletScreens.h"
#include "app/ShellHooks.h"
#include "kit/graphics/Image.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/LoginSession.h"
#include "net/UploadPhotoService.h"

namespace pellak {

void registerAccountScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<LoginCon>("LoginCon");
    registry.registerClass<RegisterFirstCon>("RegisterFirstCon");
    registry.registerClass<RegisterTwoCon>("RegisterTwoCon");
    registry.registerClass<RegisterThreeCon>("RegisterThreeCon");
    registry.registerClass<RegisterFourCon>("RegisterFourCon");
    registry.registerClass<SchoolSelectController>("SchoolSelectController");

    // One logout for the shell, the account screens and the wallet's per-user caches.
    shellHooks().extiLogin = [] { LoginSession::extiLogin(); };
    account::accountHooks().extiLogin = [] { LoginSession::extiLogin(); };
    // The reset comes before the add, so that running the registration twice does not leave the
    // wallet cleaner listed twice. Other cleaners have to be added after this call.
    LoginSession::resetLogoutCleaners();
    LoginSession::addLogoutCleaner(clearWalletCaches);

    // Head pictures the profile takes go to the cloud store as head pictures.
    account::accountHooks().uploadImage = [](const kit::Data& jpeg,
                                             std::function<void(const std::string&)> success,
                                             std::function<void()> failure) {
        UploadPhotoService::uploadImage(
            kit::Image::decode(jpeg), UploadPhotoService::kHeadPicture, nullptr,
            [success](const std::string& url, std::int64_t) {
                // A caller may leave a callback empty, and calling an empty std::function throws.
                // The number delivered with the address has no place in the hook's signature and
                // is dropped.
                if (success) {
                    success(url);
                }
            },
            [failure] {
                if (failure) {
                    failure();
                }
            });
    };
}

} // namespace pellak
