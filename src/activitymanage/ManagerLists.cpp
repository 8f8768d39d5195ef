#include "activitymanage/ManagerLists.h"

namespace pellak {

const ManagerListValues& managerListValues(ManagerList list) {
    static const ManagerListValues sign{"入选人管理", "入选人管理*", 5,         1,   1,
                                        "取消资格",   "发送消息",    "#E7E7E7", true};
    static const ManagerListValues check{"报名审核", "报名审核*", 4, 0, 0, "拒绝", "通过", "#E7E7E7", false};
    static const ManagerListValues signUp{"签到人管理", "签到人管理*", 5,   4, 2, "群发消息",
                                          "",           "#E7E7E7",     true};
    static const ManagerListValues exception{"异常管理", "异常管理", 4,         1,   3,
                                             "发送消息", "异常审核", "#f0eff5", true};
    static const ManagerListValues club{"报名审核", "报名审核*", 4,         0,     0,
                                        "拒绝",     "通过",      "#E7E7E7", false, true};
    switch (list) {
    case ManagerList::SignManager:
    case ManagerList::AdminSignManager:
        return sign;
    case ManagerList::CheckManager:
        return check;
    case ManagerList::SignUpManager:
        return signUp;
    case ManagerList::ExceptionManager:
        return exception;
    case ManagerList::ClubCheck:
        return club;
    }
    return sign;
}

PagedListSpec managerListSpec(ManagerList list, const std::string& activityId) {
    PagedListSpec spec;
    spec.fixedParams = kit::Dictionary{{"activityId", kit::Value(activityId)}};
    // The server's `num` bounds the page counter: a page is shown while its number is below it,
    // and the page that reaches it ends the list with none of its rows. A first page (a refresh,
    // the reload after every change) takes the end mark off again: kept, it would leave every
    // participant past the first page out of reach for the rest of the screen's life.
    spec.endRule = PagedEnd::PageCount;
    spec.boundPath = {"data", "num"};
    spec.shortPageEnds = false;
    spec.firstPageEnds = false;
    spec.endingPageShown = false;
    spec.firstPage = 1;
    spec.sendFirstPage = false;
    spec.searchRoute = ManagerRoutes::kKeyWords;
    spec.searchParams = kit::Dictionary{{"activityId", kit::Value(activityId)},
                                        {"selected", kit::Value(managerListValues(list).searchState)}};
    spec.searchRowsPath = {"data", "data"};
    spec.idKey = "userId";
    switch (list) {
    case ManagerList::CheckManager:
    case ManagerList::ClubCheck:
        spec.route = ManagerRoutes::kSignUps;
        spec.rowsPath = {"data", "data"};
        break;
    case ManagerList::SignUpManager:
        spec.route = ManagerRoutes::kSignedIn;
        spec.rowsPath = {"data", "sign"};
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
    if (list == ManagerList::ExceptionManager) {
        spec.changeDoneText = "恭喜您, 您成功完成修改";
    }
    return spec;
}

} // namespace pellak
