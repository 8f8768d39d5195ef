#pragma once
// ParticipantListState: what one participant list holds apart from its screen: the paged list
// (rows, pages, selection), the rows read as records, the parameters of the latest list request,
// the count of applicants not refused and whom the message box sends to. It reads every reply
// the list applies, draws nothing and needs no window. Main thread.

#include "activitymanage/ManagerLists.h"
#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace pellak {

class PagedList;
struct AdminActivityManagerCellSelectedInfoModel;
struct AdminSignInCheckInfoModel;
struct AdminSignManagerInfoModel;

// Whom the message box sends to.
enum class MessageTo { Nobody, OneRow, Ticked };

class ParticipantListState : public kit::Object {
public:
    ParticipantListState(ManagerList kind, const std::string& activityId);
    void didCreate() override;

    ManagerList kind() const { return kind_; }
    const ManagerListValues& values() const { return managerListValues(kind_); }
    const std::shared_ptr<PagedList>& list() const { return list_; }

    // The list as records: the last first page's reply with the later pages' rows appended, or
    // the rows of the last search in its place. The sign-up reviews keep theirs in checkModel.
    const std::shared_ptr<AdminSignManagerInfoModel>& model() const { return model_; }
    const std::shared_ptr<AdminSignInCheckInfoModel>& checkModel() const { return checkModel_; }
    // The page the next load-more asks for, and the first page's `num`.
    std::int64_t pages() const { return pages_; }
    std::int64_t maxPages() const { return maxPages_; }
    // The parameters of the latest list request (the one whose reply may still be shown).
    const kit::Dictionary& savedParams() const { return savedParams_; }
    // The sign-up reviews: the applicants of the list not refused.
    std::int64_t notRefusedCount() const { return notRefusedCount_; }
    // The ticked participants as selection records, by user id.
    std::map<std::string, std::shared_ptr<AdminActivityManagerCellSelectedInfoModel>> selectedInfo() const;

    // The message box: whom it sends to (one row's participant by id, or the ticked ones).
    MessageTo messageTo() const { return messageTo_; }
    const std::string& messageUserId() const { return messageUserId_; }
    void messageFor(MessageTo to, const std::string& userId = {});

private:
    // Reads an applied reply into the records.
    void read(const kit::Value& reply, bool first);

    ManagerList kind_;
    std::shared_ptr<PagedList> list_;
    std::shared_ptr<AdminSignManagerInfoModel> model_;
    std::shared_ptr<AdminSignInCheckInfoModel> checkModel_;
    std::int64_t pages_ = 0;
    std::int64_t maxPages_ = 0;
    kit::Dictionary savedParams_;
    std::int64_t notRefusedCount_ = 0;
    MessageTo messageTo_ = MessageTo::Nobody;
    std::string messageUserId_;
};

} // namespace pellak
