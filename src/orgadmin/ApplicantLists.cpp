/*
 * Describes the applicant list to the paged-list engine and gives it a way to send requests.
 * makeApplicantList() joins the two: the spec says where rows and total lie in a reply,
 * organisationSend() carries the request, and the decorate hook rebuilds the parameters just in
 * the order the server wants.
 */
#include "orgadmin/ApplicantLists.h"

#include "net/WebTools.h"
#include "orgadmin/ApplicantRecords.h"

namespace pellak {

PagedListSpec applicantListSpec(const std::string& clubId, int selected, bool initial) {
    PagedListSpec spec;
    spec.route = ClubRoutes::kApplyList;
    spec.fixedParams.set("clubId", kit::Value(clubId));
    spec.fixedParams.set("selected", kit::Value(selected));
    if (initial) {
        spec.fixedParams.set("initial", kit::Value(1));
    }
    spec.rowsPath = {"data", "list"};
    // Paging goes by comparing the loaded rows with the total found at boundPath.
    spec.endRule = PagedEnd::RowsBelowTotal;
    spec.boundPath = {"data", "sum", "sum"};
    spec.firstPage = 1;
    spec.sendFirstPage = true;
    spec.idKey = "userId";
    spec.waitText = ApplyTexts::kWait;
    spec.changeDoneText = ApplyTexts::kDone;
    spec.changeFailedText = ApplyTexts::kFailed;
    spec.offlineText = ApplyTexts::kOffline;
    return spec;
}

PagedListSend organisationSend() {
    return [](const std::string& url, const kit::Value& params, PagedListSuccess success,
              PagedListFailure failure) {
        OriginizationWebTool::Org_GetRequest(
            url, params,
            [success](const kit::Value& reply) {
                // Either callback may be empty, and calling an empty std::function would throw.
                // The error's details are dropped, as the engine's failure callback takes no
                // argument.
                if (success) {
                    success(reply);
                }
            },
            [failure](const kit::Error&) {
                if (failure) {
                    failure();
                }
            });
    };
}

std::shared_ptr<PagedList> makeApplicantList(const std::string& clubId, int selected, bool initial) {
    auto list = kit::create<PagedList>(applicantListSpec(clubId, selected, initial));
    list->send = organisationSend();
    // The server reads them in this order: the club, the page, the state, then `initial`.
    list->decorate = [clubId, selected, initial](kit::Dictionary& params, bool) {
        kit::Dictionary ordered;
        ordered.set("clubId", kit::Value(clubId));
        ordered.set("page", params.contains("page") ? params.get("page") : kit::Value(1));
        // A filter may ask for another state (the label filter: the first-screened).
        ordered.set("selected", params.contains("selected") ? params.get("selected") : kit::Value(selected));
        // The presence of the key decides, not its value: a filter that sends `initial` gets 1
        // here.
        if (initial || params.contains("initial")) {
            ordered.set("initial", kit::Value(1));
        }
        // Remaining keys follow in their own order. With club "7" and state 1, {name, page: 2}
        // becomes clubId 7, page 2, selected 1, name.
        for (const auto& key : params.keys()) {
            if (!ordered.contains(key)) {
                ordered.set(key, params.get(key));
            }
        }
        params = std::move(ordered);
    };
    return list;
}

} // namespace pellak
