/*
 * Ties the members of each record to the keys of a server reply. Each schema is built on the first
 * call and kept for the rest of the run. A member is read from the key of its own name unless a
 * third entry gives another, as "id" does for searchId.
 */
#include "activitymanage/ManagerRecords.h"

namespace pellak {

const model::Schema& Data::fields() {
    static const auto schema = model::schema<Data>("Data")({
        {"searchId", &Data::searchId, "id"},
        {"activityId", &Data::activityId},
        {"userId", &Data::userId},
        {"name", &Data::name},
        {"nickname", &Data::nickname},
        {"year", &Data::year},
        {"gmtCreate", &Data::gmtCreate},
        {"header", &Data::header},
        {"professionalName", &Data::professionalName},
        {"isSelected", &Data::isSelected},
    });
    return schema;
}

// Lists just the one member Info adds; the Data row's members come in through its Record base.
const model::Schema& Info::fields() {
    static const auto schema = model::schema<Info>("Info")({
        {"selected", &Info::selected},
    });
    return schema;
}

const model::Schema& ActEnter::fields() {
    static const auto schema = model::schema<ActEnter>("ActEnter")({
        {"data", &ActEnter::data},
        {"num", &ActEnter::num},
    });
    return schema;
}

const model::Schema& AdminSignInCheckInfoModel::fields() {
    using M = AdminSignInCheckInfoModel;
    static const auto schema = model::schema<M>("AdminSignInCheckInfoModel")({
        {"error", &M::error},
        {"data", &M::data},
        {"message", &M::message},
    });
    return schema;
}

const model::Schema& Enter::fields() {
    static const auto schema = model::schema<Enter>("Enter")({
        {"enter", &Enter::enter},
        {"num", &Enter::num},
    });
    return schema;
}

const model::Schema& AdminSignManagerInfoModel::fields() {
    using M = AdminSignManagerInfoModel;
    static const auto schema = model::schema<M>("AdminSignManagerInfoModel")({
        {"error", &M::error},
        {"data", &M::data},
        {"message", &M::message},
    });
    return schema;
}

// Reads the whole reply first and then replaces the rows with those under "sign", so the rest of
// the model is filled as for the selected list.
std::shared_ptr<AdminSignManagerInfoModel>
AdminSignManagerInfoModel::fromSignedInReply(const kit::Value& reply) {
    auto model = fromDictionary(reply);
    if (!model) {
        return nullptr;
    }
    // A dictionary whose `data` gave no record still gets an empty Enter; without it the
    // assignment below would go through a null pointer.
    if (!model->data) {
        model->data = Enter::create();
    }
    model->data->enter = Data::listFromArray(reply["data"]["sign"]);
    return model;
}

const model::Schema& AdminActivityManagerCellSelectedInfoModel::fields() {
    using M = AdminActivityManagerCellSelectedInfoModel;
    static const auto schema = model::schema<M>("AdminActivityManagerCellSelectedInfoModel")({
        {"userId", &M::userId},
        {"selected", &M::selected},
    });
    return schema;
}

} // namespace pellak
