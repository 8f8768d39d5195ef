// The app's server calls against the stand-in, the server side everyone runs the app with:
// - every route the app's sources name is one the stand-in serves;
// - walked through the app's own API layer with the parameters it sends, each call of the table
//   succeeds and its reply reads into a record that holds what the screens draw.
// A route the sources name is either walked here or listed in kNotWalked, so a new route needs
// a row (or a place on that list) before the tests pass.

#include "Entity/BlackUserEntity.h"
#include "Entity/CategoryEntity.h"
#include "Entity/ClassMatesVO.h"
#include "Entity/ConfigureVO.h"
#include "Entity/CourceVO.h"
#include "Entity/EduCourseVO.h"
#include "Entity/FindLostEntity.h"
#include "Entity/MarketEntity.h"
#include "Entity/ModuleVO.h"
#include "Entity/NewSingleCenterConVO.h"
#include "Entity/SchoolSelectVO.h"
#include "Entity/SingleRemindVO.h"
#include "Entity/UserInfoEntity.h"
#include "app/AppDelegate.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/UserDefaults.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "net/PortAPI+Account.h"
#include "net/PortAPI+Course.h"
#include "net/PortAPI+InterestClass.h"
#include "net/PortAPI+Items.h"
#include "net/PortAPI+Market.h"
#include "net/PortAPI+Misc.h"
#include "net/PortAPI+Reminder.h"
#include "net/PortAPI+Shell.h"
#include "net/PortAPI+UserCentre.h"
#include "standin/StandInClient.h"
#include "store/ObjectStore.h"
#include "support/ServedReplies.h"
#include "support/StandIn.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace pellak::testing {
namespace {

// Texts of the sources that look like routes and are none.
const std::set<std::string> kNoRoutes = {
    "Asia/Shanghai", "Library/AddressBook", "img/bg",     "yyyy/MM/dd",      "application/json",
    "image/jpeg",    "text/html",           "text/plain", "text/javascript",
    "circle/main", // the circle's module, named in a comment
};

// Route prefixes the API layer completes in code, with every completion it makes.
const std::map<std::string, std::vector<std::string>> kComposed = {
    {"rest/lostFound/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/schoolMarket/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/activity/", {"addMyCollect", "deleteCollect", "queryComment", "addActivityComment"}},
    {"rest/video/", {"addCollect", "deleteCollect", "queryComment", "addComment"}},
    {"rest/user/", {"{id}/updateHead"}},
};

// The route texts the app's sources name ("r=module/controller/action", "module/controller/action",
// "rest/...", "edu/..."), prefixes completed.
std::set<std::string> routesInSources() {
    static const std::regex route(
        R"re("(?:r=)?((?:rest|edu)/[A-Za-z0-9/_]+|[A-Za-z]+/[A-Za-z]+/[A-Za-z0-9_=+\-]+|[A-Za-z]+/[A-Za-z]+)[?&"])re");
    std::set<std::string> out;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(std::filesystem::path(PELLAK_SOURCE_DIR) / "src")) {
        const auto extension = entry.path().extension();
        if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) {
            continue;
        }
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        for (std::sregex_iterator it(source.begin(), source.end(), route), end; it != end; ++it) {
            const std::string name = (*it)[1];
            if (kNoRoutes.contains(name)) {
                continue;
            }
            if (auto composed = kComposed.find(name); composed != kComposed.end()) {
                for (const auto& action : composed->second) {
                    out.insert(name + action);
                }
                continue;
            }
            out.insert(name);
        }
    }
    return out;
}

class RouteContractTest : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        StandInTest::SetUp();
        ObjectStore::reset();
        NetworkObject::reset();
        kit::UserDefaults::standard().setObject(kit::Value("10"), "userSchoolId");
        kit::UserDefaults::standard().setObject(kit::Value("1.4.1"), "appVersion");
        sender = kit::create<Sender>();
    }
    void TearDown() override {
        sender.reset();
        ObjectStore::reset();
        StandInTest::TearDown();
    }
    // Runs one call of the API layer to its end; true when it succeeded.
    bool ran(const std::function<void(kit::Object&, std::function<void()>, PortAPI::FailedBlock)>& call,
             std::string* failure) {
        int successes = 0;
        int failures = 0;
        call(
            *sender, [&] { ++successes; },
            [&](const PortAPI::Failure& f) {
                ++failures;
                *failure = f.text();
            });
        EXPECT_TRUE(kit::testing::runUntil([&] { return successes + failures > 0; }, 20));
        kit::testing::runUntilIdle();
        return successes == 1 && failures == 0;
    }
    std::set<std::string> routesAsked() const {
        std::set<std::string> out;
        for (const auto& request : standIn.requests()) {
            out.insert(request.route);
        }
        return out;
    }

    class Sender : public kit::Object {};
    std::shared_ptr<Sender> sender;
};

TEST_F(RouteContractTest, EveryRouteTheAppNamesIsServed) {
    std::set<std::string> served;
    for (const auto& route : standIn.routes()) {
        served.insert(route.route);
    }
    const auto named = routesInSources();
    ASSERT_GT(named.size(), 150u);
    for (const auto& route : named) {
        EXPECT_TRUE(served.contains(route))
            << "the app calls \"" << route << "\", which the stand-in does not serve";
    }
}

using Done = std::function<void()>;
using Call = std::function<void(kit::Object&, Done, PortAPI::FailedBlock)>;

struct Walk {
    const char* name;
    Call call;
};

// Each call hands what it read to the checks of the row, which name the fields the screens draw.
std::vector<Walk> walks() {
    return {
        {"captcha of the plain form",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getValidCode(
                 s,
                 [done](const kit::Value& obj) {
                     EXPECT_EQ(obj["url"].stringValue().rfind("http://", 0), 0u) << obj.description();
                     EXPECT_FALSE(obj["state"].stringValue().empty());
                     EXPECT_TRUE(obj["eventNotification"].isText());
                     done();
                 },
                 failed);
         }},
        {"academic-system captcha",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getEduCodeAddressByUrl(
                 s, kit::Settings::shared().text("RecordsServer") + "edu/code",
                 [done](const std::string& address) {
                     EXPECT_EQ(address.rfind("http://", 0), 0u) << address;
                     done();
                 },
                 failed);
         }},
        {"user centre",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::singleCenter(
                 s,
                 [done](const std::shared_ptr<NewSingleCenterConVO>& centre) {
                     ASSERT_TRUE(centre);
                     EXPECT_FALSE(centre->wallet["url"].stringValue().empty());
                     EXPECT_FALSE(centre->order["url"].stringValue().empty());
                     EXPECT_TRUE(centre->modules && !centre->modules->empty());
                     done();
                 },
                 failed);
         }},
        {"courses",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::querySingleCource(
                 s,
                 [done](const std::vector<std::shared_ptr<CourceVO>>& courses) {
                     ASSERT_FALSE(courses.empty());
                     for (const auto& course : courses) {
                         EXPECT_FALSE(course->coursename.empty());
                         EXPECT_FALSE(course->cid.empty());
                         EXPECT_FALSE(course->coursetime.empty()) << course->coursename;
                     }
                     done();
                 },
                 failed);
         }},
        {"lost and found",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryLostFound(
                 s, std::nullopt, 10, std::nullopt, std::nullopt, 0, 3,
                 [done](const std::vector<std::shared_ptr<FindLostEntity>>& notices) {
                     ASSERT_EQ(notices.size(), 10u);
                     for (const auto& notice : notices) {
                         EXPECT_TRUE(notice->idNumber && notice->name && notice->status && notice->gmtCreate);
                         ASSERT_TRUE(notice->userInfo);
                         EXPECT_TRUE(notice->userInfo->name);
                     }
                     done();
                 },
                 failed);
         }},
        {"collected notices",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryLostFound(
                 s, std::nullopt, 10, std::nullopt, std::nullopt, 0, 1,
                 [done](const std::vector<std::shared_ptr<FindLostEntity>>& notices) {
                     ASSERT_FALSE(notices.empty());
                     for (const auto& notice : notices) {
                         EXPECT_NE(notice->collectId, 0) << notice->name.value_or("");
                     }
                     done();
                 },
                 failed);
         }},
        {"notice detail",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryDetailLostFound(
                 s, "2",
                 [done](const std::shared_ptr<FindLostDatailEntity>& notice) {
                     ASSERT_TRUE(notice);
                     EXPECT_TRUE(notice->name && notice->location && notice->tel && notice->time);
                     ASSERT_TRUE(notice->userInfo);
                     EXPECT_TRUE(notice->userInfo->name && notice->userInfo->headImg);
                     done();
                 },
                 failed);
         }},
        {"market",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryMarket(
                 s, 1, 10, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0, 3,
                 [done](const std::vector<std::shared_ptr<MarketEntity>>& goods) {
                     ASSERT_FALSE(goods.empty());
                     for (const auto& item : goods) {
                         EXPECT_TRUE(item->idNumber && item->name && item->price);
                     }
                     done();
                 },
                 failed);
         }},
        {"schools",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getCollectionSchool(
                 s,
                 [done](const std::vector<std::shared_ptr<SchoolSelectVO>>& schools) {
                     ASSERT_FALSE(schools.empty());
                     bool defaultSchool = false;
                     for (const auto& school : schools) {
                         EXPECT_TRUE(school->select_id && school->schoolName);
                         // The school a device starts in is named as the server names it.
                         if (school->select_id == std::optional<std::string>(AppDelegate::kDefaultSchoolId)) {
                             defaultSchool = true;
                             EXPECT_EQ(school->schoolName,
                                       std::optional<std::string>(AppDelegate::kDefaultSchoolName));
                         }
                     }
                     EXPECT_TRUE(defaultSchool);
                     done();
                 },
                 failed);
         }},
        {"reminders",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::querySingleRemind(
                 s,
                 [done](const std::vector<std::shared_ptr<SingleRemindVO>>& reminders) {
                     ASSERT_FALSE(reminders.empty());
                     for (const auto& reminder : reminders) {
                         EXPECT_TRUE(reminder->rid && reminder->content && reminder->time);
                     }
                     done();
                 },
                 failed);
         }},
        {"blacklist",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getBlacks(
                 s, 1, 20,
                 [done](const std::vector<std::shared_ptr<BlackUserEntity>>& blocked) {
                     for (const auto& user : blocked) {
                         EXPECT_TRUE(user->blackUserId && user->name);
                     }
                     done();
                 },
                 failed);
         }},
        {"classmates",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::getClassmatesList(
                 s, kit::UserDefaults::standard().objectForKey("userClassNumber").description(),
                 [done](const std::vector<std::shared_ptr<ClassMatesVO>>& mates) {
                     ASSERT_FALSE(mates.empty());
                     for (const auto& mate : mates) {
                         EXPECT_TRUE(mate->userid && mate->name);
                     }
                     done();
                 },
                 failed);
         }},
        {"score menu",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::ScoreList(
                 s,
                 [done](const std::vector<std::shared_ptr<ModuleVO>>& modules) {
                     ASSERT_FALSE(modules.empty());
                     for (const auto& module : modules) {
                         EXPECT_TRUE(module->module_code);
                     }
                     done();
                 },
                 failed);
         }},
        {"interest categories",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             PortAPI::queryCategoryInterestClass(
                 s, 0, 10,
                 [done](const std::vector<std::shared_ptr<CategoryEntity>>& categories) {
                     ASSERT_FALSE(categories.empty());
                     for (const auto& category : categories) {
                         EXPECT_TRUE(category->name);
                     }
                     done();
                 },
                 failed);
         }},
        {"academic-system import",
         [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
             auto source = std::make_shared<EduCourseConfigureVO>();
             source->dataUrl = kit::Settings::shared().text("RecordsServer") + "edu/course";
             PortAPI::leadingInEdu(
                 s, std::nullopt, std::nullopt, source,
                 [done](const std::shared_ptr<EduCourseVO>& reply) {
                     ASSERT_TRUE(reply);
                     ASSERT_FALSE(reply->userCourse.empty());
                     for (const auto& course : reply->userCourse) {
                         EXPECT_TRUE(course->courseName);
                         EXPECT_FALSE(course->courseTimes.empty());
                     }
                     done();
                 },
                 failed);
         }},
    };
}

// Routes the sources name that no row walks yet, each served (the test above) but its reply not
// yet read here through the app's own reader.
const std::set<std::string> kNotWalked = {
    "Bactivity/main/List",
    "Bactivity/main/Q29sbGVjdADel",
    "Bactivity/main/TGlzdA",
    "Bactivity/main/lookcode",
    "activity/ActManage/Bm3rSh",
    "activity/ActManage/Hq5rmSw",
    "activity/ActManage/KeyWords",
    "activity/ActManage/Qd5dHl",
    "activity/ActManage/Rx3dGl",
    "activity/ActManage/SendMsg",
    "activity/ActManage/T3BlcmF0ZQ",
    "activity/ActManage/T3BlcmF0ZQs",
    "activity/signin/U2lnbmlu",
    "cbuy/circle/QWRk",
    "cbuy/order/UGF5",
    "circle/main/getthumbs",
    "circle/main/mine",
    "circle/main/mycollectcircles",
    "circle/main/mycommentcircles",
    "comment/comment",
    "comment/commentmessages",
    "comment/getcomments",
    "config/Tips",
    "config/advert",
    "config/clickAdv",
    "config/fPosqxvOQ",
    "config/fastregister",
    "course/assess/TGlzdA",
    "course/assess/XVlcnk",
    "course/course/QWRk",
    "course/course/RGVs",
    "course/course/RW1wdHk",
    "course/course/RWRpdA",
    "course/course/SW1wb3J0TWF0ZQ",
    "course/course/TWF0ZUNvdXJzZQ",
    "course/remind/YWRk",
    "course/remind/ZGVsZXRl",
    "course/remind/ZWRpdA",
    "main/Update",
    "main/protocol",
    "message/main/YXJyaXZl",
    "rest/activity/add",
    "rest/activity/addActivityComment",
    "rest/activity/addMyActivity",
    "rest/activity/addMyCollect",
    "rest/activity/deleteCollect",
    "rest/activity/deleteJoinActivity",
    "rest/activity/initActivityData",
    "rest/activity/queryActivity",
    "rest/activity/queryByActivityId",
    "rest/activity/queryComment",
    "rest/activity/queryMyActivity",
    "rest/activity/queryMyActivityCollect",
    "rest/activity/queryMyPublish",
    "rest/activity/queryNewActivity",
    "rest/activity/queryPartUser",
    "rest/activity/update",
    "rest/activity/upload",
    "rest/blackUser/add",
    "rest/blackUser/delete",
    "rest/blackUser/isBlackUser",
    "rest/contact/queryContactList",
    "rest/discover/getMainPage",
    "rest/lostFound/addCollect",
    "rest/lostFound/addComment",
    "rest/lostFound/back",
    "rest/lostFound/deleteCollect",
    "rest/lostFound/queryComment",
    "rest/lostFound/queryLostFoundByAuthorId",
    "rest/lostFound/queryNewLostFound",
    "rest/lostFound/save",
    "rest/lostFound/update",
    "rest/lostFound/uploadLostImg",
    "rest/notice/upload",
    "rest/schedule/querySchedule",
    "rest/schedule/queryScheduleImg",
    "rest/school/getSchool",
    "rest/schoolMarket/addCollect",
    "rest/schoolMarket/addComment",
    "rest/schoolMarket/deleteCollect",
    "rest/schoolMarket/init",
    "rest/schoolMarket/queryCollect",
    "rest/schoolMarket/queryComment",
    "rest/schoolMarket/queryDetail",
    "rest/schoolMarket/queryMyPublishCommodity",
    "rest/schoolMarket/queryNewCommodity",
    "rest/schoolMarket/save",
    "rest/schoolMarket/update",
    "rest/schoolMarket/updateCommodityStatus",
    "rest/schoolMarket/upload",
    "rest/score/queryCet",
    "rest/score/queryCetCode",
    "rest/score/queryCetInfo",
    "rest/score/queryNcre",
    "rest/score/queryNcreCode",
    "rest/score/queryNcreDate",
    "rest/score/queryNcreProvince",
    "rest/score/queryNcreSubject",
    "rest/system/getQRCode",
    "rest/system/getRecommendAddress",
    "rest/system/isUpdateNew",
    "rest/user/bindAlias",
    "rest/user/queryOther",
    "rest/user/sendSmsShortCode",
    "rest/user/updateNickName",
    "rest/user/updatePassword",
    "rest/user/updateTel",
    "rest/user/updateUserHead",
    "rest/user/validSmsCode",
    "rest/user/{id}/updateHead",
    "rest/userMessage/getUserMessage",
    "rest/userMessage/push",
    "rest/userMessage/sendUserMessage",
    "rest/video/addCollect",
    "rest/video/addComment",
    "rest/video/deleteCollect",
    "rest/video/getCollects",
    "rest/video/getDirctory",
    "rest/video/queryComment",
    "rest/video/queryInterestingClass",
    "rest/video/queryNewInterestingClass",
    "rest/video/queryVideo",
    "rest/video/updateBroswerCount",
    "share/share",
    "user/Identification/Visit",
    "user/identification/UserInfo",
    "user/identification/getqiniutoken",
    "user/identification/regist",
    "user/info/Y2hhbmdl",
    "user/password/U2V0",
    "user/password/VmVyaWZ5",
    "user/password/aW5pdGlhbGl6ZQ",
    "yardmesh/ClubElegant/ElegantAdd",
    "yardmesh/ClubElegant/ElegantDel",
    "yardmesh/ClubElegant/ElegantIndex",
    "yardmesh/ClubOrganization/Banners",
    "yardmesh/ClubOrganization/CheckRelated",
    "yardmesh/ClubOrganization/ClubActDel",
    "yardmesh/ClubOrganization/ClubActTop",
    "yardmesh/ClubOrganization/ClubApply",
    "yardmesh/ClubOrganization/ClubApplyList",
    "yardmesh/ClubOrganization/ClubApplyManage",
    "yardmesh/ClubOrganization/ClubContent",
    "yardmesh/ClubOrganization/ClubEdit",
    "yardmesh/ClubOrganization/ClubEditInfo",
    "yardmesh/ClubOrganization/ClubIndex",
    "yardmesh/ClubOrganization/ClubInfo",
    "yardmesh/ClubOrganization/ClubJoinerDel",
    "yardmesh/ClubOrganization/ClubJoinerInfo",
    "yardmesh/ClubOrganization/ClubLabel",
    "yardmesh/ClubOrganization/ClubList",
    "yardmesh/ClubOrganization/ClubPosition",
    "yardmesh/ClubOrganization/ClubPositionEdit",
    "yardmesh/ClubOrganization/ClubTypeOrg",
    "yardmesh/ClubOrganization/DynamicList",
    "yardmesh/ClubOrganization/InfoActList",
    "yardmesh/ClubOrganization/SendMsg",
    "yardmesh/ClubOrganization/SendQuickNotice",
};

TEST_F(RouteContractTest, EachWalkedCallReadsTheStandInsReplyIntoWhatTheScreensDraw) {
    std::string failure;
    ASSERT_TRUE(ran(
        [](kit::Object& s, Done done, PortAPI::FailedBlock failed) {
            PortAPI::login(s, "13800000001", "xuesheng123", done, failed);
        },
        &failure))
        << failure;
    for (const auto& walk : walks()) {
        SCOPED_TRACE(walk.name);
        failure.clear();
        EXPECT_TRUE(ran(walk.call, &failure)) << failure;
    }
    // Every route the sources name is walked or waits on the list; the list holds no walked one.
    const auto asked = routesAsked();
    for (const auto& route : routesInSources()) {
        const bool walked = asked.contains(route);
        EXPECT_TRUE(walked || kNotWalked.contains(route))
            << "\"" << route << "\" has no row and is not listed";
        EXPECT_FALSE(walked && kNotWalked.contains(route))
            << "\"" << route << "\" is walked: take it off the list";
    }
}

// Whether every member of the scripted value is in the served one, of the same kind; the first
// element of a list stands for the list. What differs is added to the problems.
void sameShape(const nlohmann::json& scripted, const nlohmann::json& served, const std::string& where,
               std::vector<std::string>& problems) {
    const auto kind = [](const nlohmann::json& value) {
        return value.is_number() ? std::string("number") : std::string(value.type_name());
    };
    if (kind(scripted) != kind(served)) {
        problems.push_back(where + ": scripted " + kind(scripted) + ", served " + kind(served));
        return;
    }
    if (scripted.is_object()) {
        for (const auto& [key, value] : scripted.items()) {
            if (!served.contains(key)) {
                problems.push_back(where + "." + key + ": not served");
            } else {
                sameShape(value, served[key], where + "." + key, problems);
            }
        }
    } else if (scripted.is_array() && !scripted.empty() && !served.empty()) {
        sameShape(scripted.front(), served.front(), where + "[0]", problems);
    }
}

TEST_F(RouteContractTest, EveryReplyUnitTestsScriptHasTheShapeTheStandInSends) {
    standin::testing::Client client(standIn);
    const std::string token = client.token();
    ASSERT_EQ(client.login("13800000001", "xuesheng123", token)["error"], 0);
    for (const auto& scripted : kit::testing::served::scriptedReplies()) {
        SCOPED_TRACE(scripted.target);
        const auto answer = client.get(scripted.family, scripted.target, {}, token);
        ASSERT_EQ(answer.status, 200) << answer.body;
        std::vector<std::string> problems;
        sameShape(nlohmann::json::parse(scripted.reply), answer.value, "reply", problems);
        for (const auto& problem : problems) {
            ADD_FAILURE() << problem << "\nserved: " << answer.body;
        }
    }
}

} // namespace
} // namespace pellak::testing
