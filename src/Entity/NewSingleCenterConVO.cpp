/*
 * Turns the user-centre reply into a record and keeps one process-wide record in step with it. The
 * raw reply goes to the user defaults, then a fresh record is filled and its members are copied
 * into the shared one. When there is no shared record yet, it is created on demand and filled from
 * the kept reply by the same steps.
 */
#include "Entity/NewSingleCenterConVO.h"

#include "kit/foundation/UserDefaults.h"

namespace pellak {

namespace {

std::shared_ptr<NewSingleCenterConVO>& sharedRecord() {
    static std::shared_ptr<NewSingleCenterConVO> record;
    return record;
}

void fill(NewSingleCenterConVO& record, const kit::Value& reply) {
    record.wallet = reply["wallet"].isDictionary() ? reply["wallet"] : kit::Value();
    record.order = reply["order"].isDictionary() ? reply["order"] : kit::Value();
    record.activeRank =
        reply["activeRank"].isNil() ? std::nullopt : std::optional(reply["activeRank"].stringValue());
    record.modules = std::make_shared<std::vector<std::shared_ptr<NewSingleCenterConModuleVO>>>();
    if (const auto entries = reply["modules"].array()) {
        for (const kit::Value& entry : *entries) {
            // Each entry adds one element, so positions match the reply; an entry that is not a
            // dictionary gives an element whose modulevo is null.
            record.modules->push_back(
                NewSingleCenterConModuleVO::createNewSingleCenterConModuleVOByDic(entry));
        }
    }
}

} // namespace

std::shared_ptr<NewSingleCenterConModuleVO>
NewSingleCenterConModuleVO::createNewSingleCenterConModuleVOByDic(const kit::Value& entry) {
    auto module = kit::create<NewSingleCenterConModuleVO>();
    module->modulevo = ModuleVO::createModuleByDic(entry);
    const kit::Value count = entry["count"];
    if (!count.isNil()) {
        module->countForModuleType = count.stringValue();
    }
    return module;
}

std::shared_ptr<NewSingleCenterConVO>
NewSingleCenterConVO::createNewSingleCenterConVOByDic(const kit::Value& reply) {
    kit::UserDefaults::standard().setObject(reply, kDefaultsKey);
    auto record = kit::create<NewSingleCenterConVO>();
    fill(*record, reply);
    auto shared = sharedConVO();
    // Assigns the members and keeps the object, so pointers already handed out by sharedConVO()
    // see the new reply. Both records then point to one modules list.
    shared->wallet = record->wallet;
    shared->order = record->order;
    shared->activeRank = record->activeRank;
    shared->modules = record->modules;
    return record;
}

std::shared_ptr<NewSingleCenterConVO> NewSingleCenterConVO::sharedConVO() {
    auto& record = sharedRecord();
    if (!record) {
        record = kit::create<NewSingleCenterConVO>();
        const kit::Value cached = kit::UserDefaults::standard().objectForKey(kDefaultsKey);
        if (cached.isDictionary()) {
            fill(*record, cached);
        }
    }
    return record;
}

void NewSingleCenterConVO::resetShared() {
    // The kept reply stays in the user defaults, so the next sharedConVO() fills a new record from
    // it.
    sharedRecord().reset();
}

} // namespace pellak
