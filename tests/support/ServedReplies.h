#pragma once
// Replies that unit tests script for routes the stand-in also serves. Each route's model reply
// lives here, in one table, and two checks hold a scripted reply to what the server sends:
// - the route contract test (tests/src/net/RouteContractTests.cpp) asks the stand-in the table's
//   request and finds every member of the model in its reply, of the same JSON kind;
// - a unit test that scripts a reply for one of these routes passes it to expectServedShape,
//   which finds every member of the scripted reply in the model, of the same kind.
// So no unit test passes with a member or a kind the server never sends.
//
// The routes the contract test cannot ask by a plain GET of the signed-in student (a form sent by
// POST, fields that name seeded records, someone else asking) keep their model in servedModels(),
// with the request the app sends; ServedRepliesTests.cpp asks the stand-in each of them, one
// stand-in for the whole table. expectServedRoute finds the model of a route by its name alone, so
// the operation tables check every success they script.

#include "standin/src/StandIn.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/Value.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kit::testing::served {

// The plain captcha of the records server ("rest/user/getValidCode?schoolId=...").
inline constexpr const char* kPlainCaptcha =
    R"({"result":1,"msg":"成功","obj":{"url":"http://img/c.png","state":"s1","eventNotification":"edu"}})";

// The notices the user collected ("rest/lostFound/queryCollect").
inline constexpr const char* kCollectedNotices =
    R"({"result":1,"msg":"成功","lostFundDTOList":[{"id":3,"type":"lost","name":"蓝色水杯","status":"ongoing",)"
    R"("detail":"杯盖有贴纸","gmtCreate":"2026-01-05 10:00:00","userDTO":{"id":2,"name":"王建国"},)"
    R"("collectId":1,"imgDTOList":[{"id":1,"imgPath":"a.jpg"}]}]})";

// The start screen's advertisement ("config/advert").
inline constexpr const char* kAdvert = R"({"error":0,"data":{"id":"5","img":"http://a.png","keep":"3000"}})";
// The guide's tips ("config/Tips").
inline constexpr const char* kTips =
    R"({"error":0,"data":[{"id":8,"type":"2","data":"100","text":"点这里"}]})";
// The newest version ("main/Update").
inline constexpr const char* kNewestVersion =
    R"({"error":0,"data":{"version":"2.10.0","description":"修复\n加速","resource":"http://download.example/app"}})";
// The picture store's upload token ("user/identification/getqiniutoken").
inline constexpr const char* kUploadToken = R"({"error":0,"data":{"token":"t1"}})";
// Whether the quick registration is open ("config/fastregister").
inline constexpr const char* kFastRegister = R"({"error":0,"data":0})";
// Whether a peer is on the user's blacklist: the row's id, 0 when not ("rest/blackUser/isBlackUser").
inline constexpr const char* kIsBlackUser = R"({"result":1,"id":12})";

// The picture of the app's QR code that a post without pictures is shared with
// ("rest/system/getQRCode").
inline constexpr const char* kQRCode = R"({"error":0,"obj":"http://img/qr.png"})";

struct ScriptedReply {
    standin::Family family;
    // The path and query the app asks, below the server's address.
    const char* target;
    const char* reply;
};

inline const std::vector<ScriptedReply>& scriptedReplies() {
    static const std::vector<ScriptedReply> table = {
        {standin::Family::Records, "/pellak/rest/user/getValidCode?schoolId=10", kPlainCaptcha},
        {standin::Family::Route, "/index.php?r=config/advert&schoolId=10", kAdvert},
        {standin::Family::Route, "/index.php?r=config/Tips&schoolId=10", kTips},
        {standin::Family::Route, "/index.php?r=main/Update", kNewestVersion},
        {standin::Family::Route, "/index.php?r=user/identification/getqiniutoken", kUploadToken},
        {standin::Family::Route, "/index.php?r=config/fastregister", kFastRegister},
        {standin::Family::Rest, "/pellak/rest/blackUser/isBlackUser?userId=1&userBlackId=2", kIsBlackUser},
        {standin::Family::Rest, "/pellak/rest/system/getQRCode?userId=1&schoolId=10", kQRCode},
        {standin::Family::Rest, "/pellak/rest/lostFound/queryCollect?userId=1&pageRowNo=20",
         kCollectedNotices},
    };
    return table;
}

// A model reply with the request that brings it from the stand-in. A field's value "{captcha}"
// stands for the address of a fresh captcha of the records server, "{captchaCode}" for the code
// its picture shows, "{id}" for the id the row before handed out, "{handshake}" for the digest of
// the address the row before told and "{sms:<phone>}" for the last SMS code sent to that phone.
struct ServedModel {
    standin::Family family;
    const char* method;
    // The path and query the app asks, below the server's address.
    const char* target;
    std::vector<std::pair<std::string, std::string>> fields;
    const char* reply;
    // The seeded person who asks.
    const char* account = "13800000001";
};

const std::vector<ServedModel>& servedModels();

// The route a target names: its "r" on "index.php" addresses, else its path without the query.
inline std::string routeOf(const std::string& target) {
    if (const auto r = target.find("index.php?r="); r != std::string::npos) {
        const auto start = r + 12;
        return target.substr(start, target.find('&', start) - start);
    }
    return target.substr(0, target.find('?'));
}

// The JSON kind of a value as a reply carries it: whole and real numbers are one kind.
inline const char* kindOf(const kit::Value& value) {
    if (value.isInteger() || value.isReal()) {
        return "number";
    }
    switch (value.kind()) {
    case kit::Value::Kind::Bool:
        return "boolean";
    case kit::Value::Kind::Text:
        return "string";
    case kit::Value::Kind::Array:
        return "array";
    case kit::Value::Kind::Dictionary:
        return "object";
    default:
        return "null";
    }
}

// Whether every member of `part` is in `whole`, of the same kind; the first element of a list
// stands for the list. What differs is added to the problems.
inline void sameShape(const kit::Value& part, const kit::Value& whole, const std::string& where,
                      std::vector<std::string>& problems) {
    if (std::string(kindOf(part)) != kindOf(whole)) {
        problems.push_back(where + ": " + kindOf(part) + " against " + kindOf(whole));
        return;
    }
    if (part.isDictionary()) {
        const kit::Dictionary members = *part.dictionary();
        const kit::Dictionary others = *whole.dictionary();
        for (const auto& key : members.keys()) {
            const kit::Value other = others.get(key);
            if (other.isNone()) {
                problems.push_back(where + "." + key + ": missing");
            } else {
                sameShape(members.get(key), other, where + "." + key, problems);
            }
        }
    } else if (part.isArray() && part.array()->count() > 0 && whole.array()->count() > 0) {
        sameShape(part.array()->at(0), whole.array()->at(0), where + "[0]", problems);
    }
}

// Fails the running test when the reply scripted for the table's target has a member the model
// reply lacks or holds a member of another kind.
inline void expectServedShape(const std::string& target, const std::string& scripted) {
    for (const auto& served : scriptedReplies()) {
        if (target == served.target) {
            std::vector<std::string> problems;
            sameShape(kit::json::parse(scripted), kit::json::parse(served.reply), "reply", problems);
            for (const auto& problem : problems) {
                ADD_FAILURE() << target << ": the scripted reply is not what the server sends: " << problem;
            }
            return;
        }
    }
    ADD_FAILURE() << target << " has no model reply in ServedReplies.h";
}

// The model replies of a route, as the operation tables name it: the "r" of the route API and buy
// servers, or the path on the REST and records servers (the records hosts' own prefix and the
// academic system's addresses taken as the stand-in serves them). A route that answers two forms
// of its request in two shapes has a model for each.
inline std::vector<const char*> modelsOf(const std::string& key) {
    std::string route = key;
    for (const std::string prefix : {"/records/", "/alternate/"}) {
        if (route.starts_with(prefix)) {
            route = route.substr(prefix.size() - 1);
        }
    }
    if (route.starts_with("/edu/")) {
        route = "/pellak" + route;
    }
    std::vector<const char*> models;
    for (const auto& served : scriptedReplies()) {
        if (routeOf(served.target) == route) {
            models.push_back(served.reply);
        }
    }
    for (const auto& served : servedModels()) {
        if (routeOf(served.target) == route) {
            models.push_back(served.reply);
        }
    }
    return models;
}

// Fails the running test when a success scripted for a route fits none of its models (a member
// a model lacks, or a member of another kind), or when the route has no model.
inline void expectServedRoute(const std::string& key, const std::string& scripted) {
    const auto models = modelsOf(key);
    if (models.empty()) {
        ADD_FAILURE() << key << " has no model reply in ServedReplies.h";
        return;
    }
    const kit::Value reply = kit::json::parse(scripted);
    std::vector<std::string> first;
    for (const char* model : models) {
        std::vector<std::string> problems;
        sameShape(reply, kit::json::parse(model), "reply", problems);
        if (problems.empty()) {
            return;
        }
        if (first.empty()) {
            first = problems;
        }
    }
    for (const auto& problem : first) {
        ADD_FAILURE() << key << ": the scripted reply is not what the server sends: " << problem;
    }
}

} // namespace kit::testing::served
