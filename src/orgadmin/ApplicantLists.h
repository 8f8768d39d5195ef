#pragma once
// The applicant lists as data for the paged-list engine: one page of "ClubApplyList" for a
// state, the rows at `data.list`, the total at `data.sum.sum`; requests go through the
// organisation wrapper, which carries the session token.

#include "widgets/PagedList.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

// `initial` 1 goes only with the first-screened lists that ask for it.
PagedListSpec applicantListSpec(const std::string& clubId, int selected, bool initial);
// The engine's request road through the organisation wrapper.
PagedListSend organisationSend();
// A list on that road, its parameters in the server's order (clubId, page, selected, initial).
std::shared_ptr<PagedList> makeApplicantList(const std::string& clubId, int selected, bool initial);

} // namespace pellak
