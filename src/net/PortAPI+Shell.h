#pragma once
// The app shell's operations: the splash advert and its tap report, the newest app version, the
// schools to choose from, the visit log of web pages, the first-use guide tips, and the app's
// entry in the store's public lookup service. None of them shows a text or writes user defaults.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct GuideTipsVO;
struct SchoolSelectVO;
} // namespace pellak

namespace pellak::PortAPI {

// The setting holding the address of the store's public lookup service ("…/CN/lookup").
inline constexpr const char* kStoreLookupSetting = "StoreLookupServer";
// The setting holding the app's identifier in that store.
inline constexpr const char* kAppStoreIdSetting = "AppStoreId";

// The current splash advert: success gets the JSON text of "data"; failed the server's "message"
// ("404" when there is none) or the network failure.
void AdvertSeccend(kit::Object& sender, ResultBlock<std::string> success, FailedBlock failed);
// Reports a tap on the advert; failed gets nothing or the network failure.
void ClickAdvert(kit::Object& sender, const std::optional<std::string>& advId, DoneBlock success,
                 FailedBlock failed);
// The newest version record ("data" as it came); failed gets nothing, or the network error's
// description.
void searchInServer(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);
// The schools to choose from, each with its position in the list.
void getCollectionSchool(kit::Object& sender,
                         ResultBlock<std::vector<std::shared_ptr<SchoolSelectVO>>> success,
                         FailedBlock failed);
// Logs that a web page was opened; the answer is ignored.
void upLoadUrl(kit::Object& sender, const std::string& url);
// The guide tips newer than lastId (sent only when it holds visible text).
void guideTIps(kit::Object& sender, const kit::Value& lastId,
               ResultBlock<std::vector<std::shared_ptr<GuideTipsVO>>> success, FailedBlock failed);
// The first result of the store's lookup of this app, or none on any failure; failed is never
// called.
void searchInAppStrore(kit::Object& sender, ResultBlock<kit::Value> success, FailedBlock failed);

} // namespace pellak::PortAPI
