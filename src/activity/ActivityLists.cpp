#include "activity/ActivityLists.h"

namespace pellak {

namespace {

// Only the server's status ends these lists: a first page never does, a short page does not, a
// later page past the end adds nothing, and the end mark stays until a tab is chosen anew.
void statusPaging(PagedListSpec& spec) {
    spec.shortPageEnds = false;
    spec.firstPageEnds = false;
    spec.firstPageClearsEnd = false;
    spec.endingPageShown = false;
}

} // namespace

PagedListSpec organiserListSpec(const std::string& schoolId, SponsorTab tab) {
    PagedListSpec spec;
    spec.route = ActivityRoutes::kOrganiserList;
    spec.fixedParams = kit::Dictionary{{"school_id", kit::Value(schoolId)}};
    if (tab != SponsorTab::All) {
        spec.fixedParams.set("sponsor", kit::Value(static_cast<int>(tab)));
    }
    spec.rowsPath = {"data", "activities"};
    spec.endRule = PagedEnd::PagerStatus;
    spec.boundPath = {"data", "pager", "status"};
    spec.firstPage = 0;
    spec.sendFirstPage = false;
    spec.endToast = "到头啦~";
    spec.idKey = "activity_id";
    statusPaging(spec);
    return spec;
}

PagedListSpec participantListSpec(const std::string& schoolId, const std::string& userId,
                                  ParticipantTab tab) {
    PagedListSpec spec;
    spec.route = ActivityRoutes::kParticipantList;
    spec.fixedParams = kit::Dictionary{{"schoolId", kit::Value(schoolId)}};
    if (tab == ParticipantTab::Mine) {
        spec.fixedParams.set("attendUserId", kit::Value(userId));
    } else if (tab == ParticipantTab::Collected) {
        spec.fixedParams.set("collectUserId", kit::Value(userId));
    }
    spec.rowsPath = {"data", "data"};
    spec.endRule = PagedEnd::PagerStatus;
    spec.boundPath = {"data", "page", "status"};
    spec.firstPage = 0;
    spec.sendFirstPage = true;
    spec.endToast = "到头啦~";
    spec.idKey = "activityId";
    statusPaging(spec);
    // A null `data` is no list at all: the next pull asks for the first page again.
    spec.nullDataRestartsPaging = true;
    spec.changeRefusedText = "请重试";
    spec.changeFailedText = "请重试";
    return spec;
}

} // namespace pellak
