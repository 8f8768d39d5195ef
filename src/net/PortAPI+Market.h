#pragma once
// The second-hand market and the lost-and-found board on the REST server: paged lists with
// filters and search, details, the owner's status change and publishing or editing a post whose
// pictures were uploaded before. A refusal gives the failed block nothing (only publishing shows
// the server's message); a select or do type the server has no address for gives the failed
// block a text at once, without a request.

#include "net/Object+PortAPI.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
struct FindLostDatailEntity;
struct FindLostEntity;
struct MarketDatailEntity;
struct MarketEntity;
struct PhotoEntity;
struct UserInfoEntity;
} // namespace pellak

namespace kit::net {
class JSONResponseSerializer;
}

namespace pellak::PortAPI {

using OptionalText = std::optional<std::string>;

inline constexpr const char* kPublishFailedText = "发布失败，请重试";
inline constexpr const char* kEditFailedText = "修改失败！请重试";

// The author of a "userDTO" dictionary and one picture dictionary as records.
std::shared_ptr<UserInfoEntity> creatUser(kit::Object& sender, const kit::Value& userDTO);
std::shared_ptr<PhotoEntity> creatPhoto(kit::Object& sender, const kit::Value& photo);

// One page of goods. Select type 3 all goods (query type 0 an older page, 1 the first page, 2 the
// newer items), 0 the goods the user posted, 1 the goods the user collected.
void queryMarket(kit::Object& sender, long currentPageNo, long pageRowNo, const OptionalText& queriedId,
                 const OptionalText& queryWord, const OptionalText& type, const OptionalText& listOrder,
                 const OptionalText& status, int queryType, int selectType,
                 ResultBlock<std::vector<std::shared_ptr<MarketEntity>>> success, FailedBlock failed);
// How a goods list's reply is read: the serializer makes each goods of the list under listKey in
// the replies from url into its record as the reply is read, and lets the goods' tree go (a long
// list is never held as a tree beside its records); goodsList then answers the records of the
// reply's list, false when it is not a list.
void readGoodsAsTheyArrive(kit::net::JSONResponseSerializer& serializer, const std::string& url,
                           const std::string& listKey);
bool goodsList(const kit::Value& list, std::vector<std::shared_ptr<MarketEntity>>& goods);
void queryDetailMarket(kit::Object& sender, const OptionalText& productId,
                       ResultBlock<std::shared_ptr<MarketDatailEntity>> success, FailedBlock failed);
// The owner's status change: "sold" or "offline".
void updateMarketStatus(kit::Object& sender, const OptionalText& productId, const OptionalText& status,
                        DoneBlock success, FailedBlock failed);
// The filter maps: "listOrderMap", "typeMap" and "statusMap" as the server sends them.
void initMarketData(kit::Object& sender, ResultBlock<kit::Dictionary> success, FailedBlock failed);
// Publishes (do type 0) or edits (1) goods; success gets the saved item's id as text.
void publicMarket(kit::Object& sender, const OptionalText& productId, const OptionalText& type, int doType,
                  const OptionalText& name, const OptionalText& price, const OptionalText& tel,
                  const OptionalText& detail, const std::vector<std::string>& imageIds,
                  ResultBlock<std::string> success, FailedBlock failed);

// One page of notices ("lost", "found" or none for all). Select type 3 all notices (query type 2
// the newer ones), 0 the user's notices, 1 the user's collections.
void queryLostFound(kit::Object& sender, const OptionalText& type, long pageRowNo,
                    const OptionalText& queriedId, const OptionalText& queryWord, int queryType,
                    int selectType, ResultBlock<std::vector<std::shared_ptr<FindLostEntity>>> success,
                    FailedBlock failed);
void queryDetailLostFound(kit::Object& sender, const OptionalText& noticeId,
                          ResultBlock<std::shared_ptr<FindLostDatailEntity>> success, FailedBlock failed);
// The owner marks a notice as settled.
void queryBackLostFound(kit::Object& sender, const OptionalText& noticeId, DoneBlock success,
                        FailedBlock failed);
// Publishes (do type 0) or edits (1) a notice; success gets the saved notice's id as text.
void publicFindAndLost(kit::Object& sender, ResultBlock<std::string> success, const OptionalText& type,
                       int doType, const OptionalText& idNumber, const OptionalText& name,
                       const OptionalText& time, const OptionalText& location, const OptionalText& tel,
                       const OptionalText& detail, const std::vector<std::string>& imageIds,
                       FailedBlock failed);

} // namespace pellak::PortAPI
