#pragma once
// What the organisation screens share: the club routes, the request wrapper call with the route
// API address, the reply's envelope, stored user values, the app's green bar and a few colours.

#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Error.h"
#include "kit/foundation/Value.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Color.h"
#include "kit/graphics/Geometry.h"
#include "kit/ui/Forward.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

namespace OrgRoutes {
inline constexpr const char* kBanners = "r=yardmesh/ClubOrganization/Banners";
inline constexpr const char* kClubIndex = "r=yardmesh/ClubOrganization/ClubIndex";
inline constexpr const char* kDynamicList = "r=yardmesh/ClubOrganization/DynamicList";
inline constexpr const char* kCheckRelated = "r=yardmesh/ClubOrganization/CheckRelated";
inline constexpr const char* kClubContent = "r=yardmesh/ClubOrganization/ClubContent";
inline constexpr const char* kClubActDel = "r=yardmesh/ClubOrganization/ClubActDel";
inline constexpr const char* kClubJoinerDel = "r=yardmesh/ClubOrganization/ClubJoinerDel";
inline constexpr const char* kClubLabel = "r=yardmesh/ClubOrganization/ClubLabel";
inline constexpr const char* kClubApply = "r=yardmesh/ClubOrganization/ClubApply";
inline constexpr const char* kClubEdit = "r=yardmesh/ClubOrganization/ClubEdit";
inline constexpr const char* kInfoActList = "r=yardmesh/ClubOrganization/InfoActList";
inline constexpr const char* kClubActTop = "r=yardmesh/ClubOrganization/ClubActTop";
inline constexpr const char* kClubList = "r=yardmesh/ClubOrganization/ClubList";
inline constexpr const char* kElegantIndex = "r=yardmesh/ClubElegant/ElegantIndex";
inline constexpr const char* kElegantDel = "r=yardmesh/ClubElegant/ElegantDel";
inline constexpr const char* kElegantAdd = "r=yardmesh/ClubElegant/ElegantAdd";
} // namespace OrgRoutes

// Notifications of the clubs' screens.
inline constexpr const char* kOrgDetailInfoRefresh = "OrgDetailInfoRefresh";
inline constexpr const char* kOrgDetailPopToMe = "OrgDetailPopToMe";

// Texts used by more than one screen.
inline constexpr const char* kOrgWait = "请稍等";
inline constexpr const char* kOrgApplyFailed = "申请失败";
inline constexpr const char* kOrgLabelsFailed = "获取标签请求失败";
inline constexpr const char* kOrgDeleteFailed = "删除失败";
inline constexpr const char* kOrgDefaultPicture = "ic_default_quadrate.png";
inline constexpr const char* kOrgHeadPlaceholder = "user_head_defalut@2x.png";

// GET of a club route through the organisation request wrapper; the address is the route API
// server's followed by the route.
void orgGet(const std::string& route, const kit::Dictionary& params,
            std::function<void(const kit::Value&)> success, std::function<void(const kit::Error&)> failure);

// The envelope's `error` as an integer; a missing (or null) one reads as 0. A reply that is not
// an object, or whose `error` is neither a number nor a text, is a refusal (-1), so nothing is
// applied from it.
std::int64_t orgErrorOf(const kit::Value& reply);
// The reply's `message` (or `msg`), when it is a text.
std::optional<std::string> orgMessageOf(const kit::Value& reply);

// A stored user value as text (numbers as their decimal text); nothing when missing.
std::optional<std::string> orgStored(const char* key);
std::int64_t orgStoredInteger(const char* key);
// Sets the key to the stored value when there is one.
void orgSetStored(kit::Dictionary& params, const char* key, const char* storedKey);

kit::Color orgHex(const char* hex);
// The app's green gradient over a frame.
kit::Color orgGradient(const kit::Rect& frame);
double orgScreenWidth();
double orgScreenHeight();

// Pushes a screen on the navigation stack of `from` (animated).
void orgPush(const std::shared_ptr<kit::ViewController>& from,
             const std::shared_ptr<kit::ViewController>& screen);
// The first screen up the responder chain of a view.
std::shared_ptr<kit::ViewController> orgScreenOf(const std::shared_ptr<kit::View>& view);
// Texts from outside (names, titles, introductions) may be of any length: the label shrinks the
// font a little, then cuts what still does not fit.
void orgFitLabel(const std::shared_ptr<kit::Label>& label);
// A club's name under its picture, after the label has its frame: whole on one line while
// shrinking a little lets it, else on up to `lines` lines; only a name longer still is cut, and
// then the cut is meant.
void orgFitName(const std::shared_ptr<kit::Label>& label, int lines);
// The activity's detail page with the viewer's query, as the club screens open it.
std::string orgActivityPageAddress(const std::string& activityId);
// Opens an activity's detail page (the activity web server's page, below the status bar, with the
// page's own title and bar).
void orgOpenActivityPage(const std::shared_ptr<kit::ViewController>& from, const std::string& activityId);
// A toast from a view that is not a screen.
void orgToast(const std::shared_ptr<kit::View>& view, const std::string& text);

// A list table's pulls, answered on the next turn while their owner lives: pulling down runs
// `first`, pulling up `more`, each with the owner.
template <class Owner, class Table, class First, class More>
void onListPulls(Table& table, const std::shared_ptr<Owner>& owner, First first, More more) {
    table.refreshingBlock = [pull = kit::weakly(owner, std::move(first))] { kit::dispatch::main(pull); };
    table.loadMoreBlock = [pull = kit::weakly(owner, std::move(more))] { kit::dispatch::main(pull); };
}

} // namespace pellak
