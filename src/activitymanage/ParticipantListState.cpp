/*
 * Turns the replies a paged list applies into typed records for a participant screen. didCreate
 * hooks the list twice: once to keep the parameters of a request, once to run read on each applied
 * reply. read picks one of two record models by the kind of list, then replaces it, swaps its rows
 * or appends to them, depending on whether the reply is a plain first page, a search or a further
 * page. The page number kept from the previous reply tells a real further page from an empty one,
 * so it is updated only after the records.
 */
#include "activitymanage/ParticipantListState.h"

#include "activitymanage/ManagerRecords.h"
#include "kit/foundation/WeakBind.h"
#include "widgets/PagedList.h"

#include <algorithm>

namespace pellak {

namespace {

kit::Value listRowsAt(const kit::Value& reply, const std::vector<std::string>& path) {
    kit::Value value = reply;
    for (const auto& key : path) {
        value = value[key];
    }
    return value;
}

// A row without a selected value falls back to an empty string and is counted; a null row is not.
// Rows with "2", "1" and no value give 2.
template <class Row> std::int64_t listNotRefused(const std::vector<std::shared_ptr<Row>>& rows) {
    return std::count_if(rows.begin(), rows.end(),
                         [](const auto& row) { return row && row->selected.value_or("") != "2"; });
}

} // namespace

ParticipantListState::ParticipantListState(ManagerList kind, const std::string& activityId)
    : kind_(kind), list_(kit::create<PagedList>(managerListSpec(kind, activityId))) {}

void ParticipantListState::didCreate() {
    // Copied into the callback, so the key is not looked up in the spec on each request.
    const std::string searchKey = list_->spec().searchKey;
    list_->decorate = kit::weakly(sharedAs<ParticipantListState>(),
                                  [searchKey](ParticipantListState& me, kit::Dictionary& params, bool) {
                                      // A search leaves the list request's parameters as they were.
                                      if (!params.contains(searchKey)) {
                                          me.savedParams_ = params;
                                      }
                                  });
    list_->replyApplied = kit::weakly(sharedAs<ParticipantListState>(), &ParticipantListState::read);
}

// Leaving out userId stores an empty one, so one row's id does not linger when the target changes
// to the ticked rows.
void ParticipantListState::messageFor(MessageTo to, const std::string& userId) {
    messageTo_ = to;
    messageUserId_ = userId;
}

void ParticipantListState::read(const kit::Value& reply, bool first) {
    // A later page is no search even while a keyword is set: its rows are appended.
    const bool search = first && list_->keyword().has_value();
    const auto& spec = list_->spec();
    // The engine moves its page on only for a page that continues the list: a page past the end
    // adds nothing.
    const bool continues = !first && list_->nextPage() != pages_;
    // With pages_ at 2, a load-more reply that leaves nextPage at 2 is neither search nor
    // continuation, so no branch below touches the rows.
    switch (values().records) {
    case ReplyRecords::Applicants:
        if (search || continues) {
            if (!checkModel_) {
                checkModel_ = AdminSignInCheckInfoModel::create();
            }
            if (!checkModel_->data) {
                checkModel_->data = ActEnter::create();
            }
            auto rows = Info::listFromArray(listRowsAt(reply, search ? spec.searchRowsPath : spec.rowsPath));
            if (search) {
                // A search swaps the rows alone: the other fields of the last plain first page
                // stay, and so does maxPages_.
                checkModel_->data->data = std::move(rows);
            } else {
                checkModel_->data->data.insert(checkModel_->data->data.end(), rows.begin(), rows.end());
            }
        } else if (first) {
            // A plain first page replaces the whole model, which also drops the rows appended from
            // earlier pages.
            checkModel_ = AdminSignInCheckInfoModel::fromDictionary(reply);
            if (!checkModel_->data) {
                checkModel_->data = ActEnter::create();
            }
            maxPages_ = checkModel_->data->num;
        }
        // checkModel_ and its data exist here, because both kinds of first reply have just filled
        // them. Further pages leave the count as it was.
        if (first) {
            notRefusedCount_ = listNotRefused(checkModel_->data->data);
        }
        break;
    case ReplyRecords::Selected:
    case ReplyRecords::SignedIn:
        if (search || continues) {
            if (!model_) {
                model_ = AdminSignManagerInfoModel::create();
            }
            if (!model_->data) {
                model_->data = Enter::create();
            }
            auto rows = Data::listFromArray(listRowsAt(reply, search ? spec.searchRowsPath : spec.rowsPath));
            if (search) {
                model_->data->enter = std::move(rows);
            } else {
                model_->data->enter.insert(model_->data->enter.end(), rows.begin(), rows.end());
            }
        } else if (first) {
            model_ = values().records == ReplyRecords::SignedIn
                         ? AdminSignManagerInfoModel::fromSignedInReply(reply)
                         : AdminSignManagerInfoModel::fromDictionary(reply);
            if (!model_->data) {
                model_->data = Enter::create();
            }
            maxPages_ = model_->data->num;
        }
        break;
    }
    // Must follow the switch: the next reply is compared with this value, and setting it earlier
    // would make continues meaningless.
    pages_ = list_->nextPage();
    if (values().rowKind == RowKind::Review) {
        // A refused applicant is not shown in edit mode: a tick left on one would be acted on
        // unseen by the next batch.
        for (const auto& row : list_->rows()) {
            if (row["selected"].stringValue() == "2") {
                list_->setSelected(list_->idOf(row), false);
            }
        }
    }
}

// The map and its records are built afresh on each call, so changing them does not change the
// list's selection.
std::map<std::string, std::shared_ptr<AdminActivityManagerCellSelectedInfoModel>>
ParticipantListState::selectedInfo() const {
    std::map<std::string, std::shared_ptr<AdminActivityManagerCellSelectedInfoModel>> records;
    for (const auto& id : list_->selectedIds()) {
        auto record = AdminActivityManagerCellSelectedInfoModel::create();
        record->userId = id;
        record->selected = true;
        records[id] = record;
    }
    return records;
}

} // namespace pellak
