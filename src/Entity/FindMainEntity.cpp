/*
 * Builds the Discover page from a reply and keeps that reply in the user defaults. createWithDic
 * is the one path to a page: it stores the dictionary, fills four lists through the table and
 * builds the activities by hand. createWithDefultCache feeds the stored dictionary back through
 * the same method, so a fresh page and a cached one are built alike. clearFindMainEntity removes
 * the stored dictionary.
 */
#include "Entity/FindMainEntity.h"

#include "kit/foundation/UserDefaults.h"

namespace pellak {

const model::Schema& FindMainTopEntity::fields() {
    static const auto schema = model::schema<FindMainTopEntity>("FindMainTopEntity")({
        {"idNumber", &FindMainTopEntity::idNumber, "id"},
        {"topOrder", &FindMainTopEntity::topOrder},
        {"type", &FindMainTopEntity::type},
        {"imgPath", &FindMainTopEntity::imgPath},
        {"guide", &FindMainTopEntity::guide},
    });
    return schema;
}

const model::Schema& FindMainInterestEntity::fields() {
    static const auto schema = model::schema<FindMainInterestEntity>("FindMainInterestEntity")({
        {"idNumber", &FindMainInterestEntity::idNumber, "id"},
        {"keyWord", &FindMainInterestEntity::keyWord},
        {"color", &FindMainInterestEntity::color},
    });
    return schema;
}

const model::Schema& FindMainLostFundEntity::fields() {
    static const auto schema = model::schema<FindMainLostFundEntity>("FindMainLostFundEntity")({
        {"idNumber", &FindMainLostFundEntity::idNumber, "id"},
        {"type", &FindMainLostFundEntity::type},
        {"name", &FindMainLostFundEntity::name},
    });
    return schema;
}

const model::Schema& FindMainMarketEntity::fields() {
    static const auto schema = model::schema<FindMainMarketEntity>("FindMainMarketEntity")({
        {"idNumber", &FindMainMarketEntity::idNumber, "id"},
        {"order", &FindMainMarketEntity::order},
        {"imgPath", &FindMainMarketEntity::imgPath},
        {"price", &FindMainMarketEntity::price},
        {"name", &FindMainMarketEntity::name},
    });
    return schema;
}

const model::Schema& FindMainEntity::fields() {
    static const auto schema = model::schema<FindMainEntity>("FindMainEntity")({
        {"discoverTopDTOList", &FindMainEntity::discoverTopDTOList},
        {"activityDTOList", &FindMainEntity::activityDTOList},
        {"interestClassDTOList", &FindMainEntity::interestClassDTOList},
        {"lostFundDTOList", &FindMainEntity::lostFundDTOList},
        {"schoolMarketDTOList", &FindMainEntity::schoolMarketDTOList},
    });
    return schema;
}

std::shared_ptr<FindMainEntity> FindMainEntity::createWithDic(const kit::Value& dictionary) {
    // The test comes before the store, so a reply that is not a dictionary leaves the last stored
    // page in place.
    if (!dictionary.isDictionary()) {
        return nullptr;
    }
    // The dictionary is stored as it came, not the finished record. Changes to the parsing below
    // therefore also apply to a page read from the cache.
    kit::UserDefaults::standard().setObject(dictionary, kFindMainInfoKey);

    auto page = create();
    // activityDTOList is absent from the names because its entries are filled with a limited set
    // of fields in the loop below; naming it here as well would add the activities twice.
    page->fill(dictionary,
               {"discoverTopDTOList", "interestClassDTOList", "lostFundDTOList", "schoolMarketDTOList"});
    // The page shows only these fields of an activity.
    const std::optional<kit::Array> activities = dictionary["activityDTOList"].array();
    for (const kit::Value& entry : activities.value_or(kit::Array())) {
        if (!entry.isDictionary()) {
            continue;
        }
        auto activity = SchoolActivityEntity::create();
        activity->fill(entry, {"listImage", "idNumber", "name", "guide", "startTime"});
        // An activity without a start time gets "", so readers of this list find a text in
        // startTime. The other fields named above get no such default.
        if (!activity->startTime) {
            activity->startTime = "";
        }
        page->activityDTOList.push_back(std::move(activity));
    }
    return page;
}

// Gives nothing when the key holds no dictionary, for example before the first reply or after
// clearFindMainEntity. On success createWithDic writes the same dictionary back under the same
// key, which changes nothing.
std::shared_ptr<FindMainEntity> FindMainEntity::createWithDefultCache() {
    return createWithDic(kit::UserDefaults::standard().objectForKey(kFindMainInfoKey));
}

// Clears the stored dictionary alone; pages already built keep their contents, and the next
// successful createWithDic fills the key again.
void FindMainEntity::clearFindMainEntity() {
    kit::UserDefaults::standard().removeObjectForKey(kFindMainInfoKey);
}

} // namespace pellak
