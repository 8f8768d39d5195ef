// Filling records from a reply: the input is read as JSON and fills records of several kinds,
// one record and a list. Any reply fills without harm; a filled record written out as a reply
// fills a fresh record that writes out the same (a text cut to its bound is not cut again).
#include "Check.h"
#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/GuideTipsVO.h"
#include "Entity/MarketEntity.h"
#include "Entity/OrganizationEntity.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/UserInfoEntity.h"
#include "kit/foundation/Json.h"

namespace {

template <class R> void fillBothWays(const kit::Value& reply) {
    R::listFromArray(reply);
    auto record = R::fromDictionary(reply);
    if (!record) {
        return;
    }
    kit::Dictionary written = record->toDictionary();
    auto again = R::fromDictionary(kit::Value(written));
    FUZZ_CHECK(again);
    FUZZ_CHECK(again->toDictionary() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kit::Value reply = kit::json::parse(fuzz::text(data, size));
    if (reply.isNone()) {
        return 0;
    }
    fillBothWays<pellak::MarketEntity>(reply);
    fillBothWays<pellak::UserInfoEntity>(reply);
    fillBothWays<pellak::SchoolActivityEntity>(reply);
    fillBothWays<pellak::OrganizationEntity>(reply);
    fillBothWays<pellak::CommentEntity>(reply);
    fillBothWays<pellak::GuideTipsVO>(reply);
    fillBothWays<pellak::CircleUserVO>(reply);
    return 0;
}
