/*
 * One call ties the circle into the app: its screens become known by name, two hook tables receive
 * the same function for emptying the post cache, and a logout observer resets the user's marks on
 * cached posts. The cache work goes through the shared CircleListService and the object store's
 * context, both fetched when a hook or the observer runs, not at registration.
 */
#include "circle/CircleScreens.h"

#include "account/AccountHooks.h"
#include "app/LeftViewController.h"
#include "circle/AlumniCircleController.h"
#include "circle/CircleDetailViewController.h"
#include "circle/CircleListService.h"
#include "circle/CollectController.h"
#include "circle/CreateNewCircleViewController.h"
#include "circle/PraiseController.h"
#include "circle/PublicOrderCon.h"
#include "circle/ThumbListViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/ui/ScreenRegistry.h"
#include "net/LoginSession.h"
#include "store/ObjectStore.h"

#include <memory>

namespace pellak {

namespace {

void deleteAllCircle() {
    CircleListService::sharedInstance()->deleteAllCircle(&ObjectStore::context());
}

// Lives as long as the app: the logout observer's owner.
std::shared_ptr<int> logoutOwner() {
    // The notification centre is handed only a weak pointer to this object, so the static has to
    // hold it; a temporary would be gone as soon as registration ended.
    static auto owner = std::make_shared<int>(0);
    return owner;
}

} // namespace

void registerCircleScreens() {
    auto& registry = kit::ScreenRegistry::shared();
    registry.registerClass<AlumniCircleController>("AlumniCircleController");
    registry.registerClass<CircleDetailViewController>("CircleDetailViewController");
    registry.registerClass<CollectController>("CollectController");
    registry.registerClass<ThumbListViewController>("ThumbListViewController");
    registry.registerClass<CreateNewCircleViewController>("CreateNewCircleViewController");
    registry.registerClass<PublicOrderCon>("PublicOrderCon");
    // The older likers screen: nothing opens it, the likers list does its work.
    registry.registerClass<PraiseController>("PraiseController");

    leftMenuHooks().deleteAllCircle = deleteAllCircle;
    account::accountHooks().deleteAllCircle = deleteAllCircle;

    static kit::ObserverToken token;
    auto& center = kit::NotificationCenter::defaultCenter();
    // The static token outlives the call, so registering again replaces the earlier observer
    // instead of adding a second one.
    center.removeObserver(token);
    token =
        center.addObserver(std::weak_ptr<const void>(logoutOwner()), LoginSession::kLoginOutNotify, nullptr,
                           [](const kit::Notification&) {
                               CircleListService::sharedInstance()->clearUserFlags(ObjectStore::context());
                           });
}

} // namespace pellak
