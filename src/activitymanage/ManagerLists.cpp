/*
 * Holds what sets the organiser's participant lists apart, in two forms: a constant record of
 * texts, layout numbers and behaviour switches for each list, and the paging spec that tells the
 * list engine which route to ask and where the rows lie in the reply. The spec takes its search
 * state from the record, so the two have to agree on what a list contains. Lists that are near
 * copies of another are built by copying its record and changing a few fields.
 */
#include "activitymanage/ManagerLists.h"

namespace pellak {

// The records are function-local statics: each is built once, on the first call, and the returned
// reference stays valid for the rest of the program. They are built in the order written, so a
// record has to stand above those copied from it.
const ManagerListValues& managerListValues(ManagerList list) {
    // "报名审核*" fits in 77 points; "入选人管理*" and "签到人管理*" need 120.
    static const ManagerListValues sign{.title = "入选人管理",
                                        .titleWithStar = "入选人管理*",
                                        .starIndex = 5,
                                        .starTitleWidth = 120,
                                        .searchState = 1,
                                        .rowKind = RowKind::CancelAndMessage,
                                        .bottomLeft = "取消资格",
                                        .bottomRight = "发送消息",
                                        .tableBackground = "#E7E7E7",
                                        .sendsMessages = true,
                                        .ownTopBar = false,
                                        .age = ListAge::Current,
                                        .records = ReplyRecords::Selected,
                                        .headerStar = HeaderStar::WhenAsked,
                                        .headerHighlightsRows = false,
                                        .barPictureShare = 0.25,
                                        .barPictureOffset = 60,
                                        .changeSendsVersion = true,
                                        .changeReloadWaits = false};
    // Differs from `sign` in its age alone, so a change to `sign` reaches this list too.
    // managerListSpec makes no difference between the two.
    static const ManagerListValues olderSign = [] {
        ManagerListValues values = sign;
        values.age = ListAge::Older;
        return values;
    }();
    // starIndex counts characters, not bytes: in "报名审核*" four characters precede the star, so it
    // is 4, and in the five-character titles it is 5.
    static const ManagerListValues check{.title = "报名审核",
                                         .titleWithStar = "报名审核*",
                                         .starIndex = 4,
                                         .starTitleWidth = 77,
                                         .searchState = 0,
                                         .rowKind = RowKind::Review,
                                         .bottomLeft = "拒绝",
                                         .bottomRight = "通过",
                                         .tableBackground = "#E7E7E7",
                                         .sendsMessages = false,
                                         .ownTopBar = false,
                                         .age = ListAge::Current,
                                         .records = ReplyRecords::Applicants,
                                         .headerStar = HeaderStar::WhenAsked,
                                         .headerHighlightsRows = false,
                                         .barPictureShare = 0.25,
                                         .barPictureOffset = 52,
                                         .changeSendsVersion = false,
                                         .changeReloadWaits = false};
    // The one list with a single bottom action: bottomRight is empty, and barPictureShare is 0.5
    // where the lists with two actions have 0.25.
    static const ManagerListValues signUp{.title = "签到人管理",
                                          .titleWithStar = "签到人管理*",
                                          .starIndex = 5,
                                          .starTitleWidth = 120,
                                          .searchState = 4,
                                          .rowKind = RowKind::Message,
                                          .bottomLeft = "群发消息",
                                          .bottomRight = "",
                                          .tableBackground = "#E7E7E7",
                                          .sendsMessages = true,
                                          .ownTopBar = false,
                                          .age = ListAge::Current,
                                          .records = ReplyRecords::SignedIn,
                                          .headerStar = HeaderStar::WhenAsked,
                                          .headerHighlightsRows = false,
                                          .barPictureShare = 0.5,
                                          .barPictureOffset = 52,
                                          .changeSendsVersion = false,
                                          .changeReloadWaits = false};
    // Works on the same selected participants as `sign`, with the same searchState 1, but is
    // written out in full, so a change to `sign` has to be repeated here where it should hold for
    // both. Its titleWithStar carries no star, and starIndex 4 is one past the last of its four
    // characters.
    static const ManagerListValues exception{.title = "异常管理",
                                             .titleWithStar = "异常管理",
                                             .starIndex = 4,
                                             .starTitleWidth = 120,
                                             .searchState = 1,
                                             .rowKind = RowKind::MessageAndException,
                                             .bottomLeft = "发送消息",
                                             .bottomRight = "异常审核",
                                             .tableBackground = "#f0eff5",
                                             .sendsMessages = true,
                                             .ownTopBar = false,
                                             .age = ListAge::Current,
                                             .records = ReplyRecords::Selected,
                                             .headerStar = HeaderStar::WhenNotAsked,
                                             .headerHighlightsRows = true,
                                             .barPictureShare = 0.25,
                                             .barPictureOffset = 52,
                                             .changeSendsVersion = false,
                                             .changeReloadWaits = true};
    // The review list with a top bar of its own and the wider title; everything else, searchState
    // 0 included, follows `check`.
    static const ManagerListValues club = [] {
        ManagerListValues values = check;
        values.starTitleWidth = 120;
        values.ownTopBar = true;
        return values;
    }();
    // Without a default case the compiler can warn when a new ManagerList value is not handled
    // here.
    switch (list) {
    case ManagerList::SignManager:
        return sign;
    case ManagerList::AdminSignManager:
        return olderSign;
    case ManagerList::CheckManager:
        return check;
    case ManagerList::SignUpManager:
        return signUp;
    case ManagerList::ExceptionManager:
        return exception;
    case ManagerList::ClubCheck:
        return club;
    }
    // Reached only by a value outside the enumerators, which gets the selected list's record.
    return sign;
}

// Builds a fresh spec at each call. The part up to the switch is common to all lists but for the
// search's `selected`; the switch then sets the route and the rows' place in its reply.
PagedListSpec managerListSpec(ManagerList list, const std::string& activityId) {
    PagedListSpec spec;
    spec.fixedParams = kit::Dictionary{{"activityId", kit::Value(activityId)}};
    // The server's `num` bounds the page counter: a page is shown while its number is below it,
    // and the page that reaches it ends the list with none of its rows. A first page (a refresh,
    // the reload after every change) takes the end mark off again: kept, it would leave every
    // participant past the first page out of reach for the rest of the screen's life.
    spec.endRule = PagedEnd::PageCount;
    // With `num` 3, for example, pages 1 and 2 are shown, and page 3 ends the list without its
    // rows.
    spec.boundPath = {"data", "num"};
    // A page with few rows is no sign of the end here; the count in `num` decides.
    spec.shortPageEnds = false;
    spec.firstPageEnds = false;
    spec.endingPageShown = false;
    spec.firstPage = 1;
    spec.sendFirstPage = false;
    // All lists search through one route, and `selected` tells the server which participants are
    // meant: 0 for the two review lists, 4 for the signed-in list, 1 for the other three. A search
    // reply has its rows under data.data for each list, even where the list's own pages use
    // another key.
    spec.searchRoute = ManagerRoutes::kKeyWords;
    spec.searchParams = kit::Dictionary{{"activityId", kit::Value(activityId)},
                                        {"selected", kit::Value(managerListValues(list).searchState)}};
    spec.searchRowsPath = {"data", "data"};
    spec.idKey = "userId";
    // Route and rowsPath belong together, as each route names its row array differently:
    // data.data, data.sign or data.enter. There is no default case, so a new list has to be added
    // here as well as in managerListValues, or its spec is left without a route.
    switch (list) {
    case ManagerList::CheckManager:
    case ManagerList::ClubCheck:
        spec.route = ManagerRoutes::kSignUps;
        spec.rowsPath = {"data", "data"};
        break;
    case ManagerList::SignUpManager:
        spec.route = ManagerRoutes::kSignedIn;
        spec.rowsPath = {"data", "sign"};
        // Only the signed-in list sets a text for reaching the end.
        spec.endToast = "到头啦~";
        break;
    case ManagerList::SignManager:
    case ManagerList::AdminSignManager:
    case ManagerList::ExceptionManager:
        spec.route = ManagerRoutes::kSelected;
        spec.rowsPath = {"data", "enter"};
        break;
    }
    // A search shows its results in place of the rows and leaves the list's paging alone: a
    // pull-up goes on with the list's next page below the results, and a refresh brings the whole
    // list back.
    spec.searchKeepsListPaging = true;
    // The other lists keep whatever changeDoneText a new PagedListSpec starts with.
    if (list == ManagerList::ExceptionManager) {
        spec.changeDoneText = "恭喜您, 您成功完成修改";
    }
    return spec;
}

} // namespace pellak
