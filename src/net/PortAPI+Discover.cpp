/*
 * Three GET requests, each picking a few values out of a JSON reply for its success block.
 * getMainPage goes through frame::call, whose reply block answers with a bool. getWeather and
 * getSchool use frame::send instead, so they look for the part they need themselves and run the
 * failed block with a nil value when it is missing. The server addresses and the weather city are
 * read from the settings on each call.
 */
#include "net/PortAPI+Discover.h"

#include "Entity/FindMainEntity.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "net/PortPramaTool.h"
#include "net/internal/PortAPIFrame.h"

namespace pellak::PortAPI {

namespace {

using frame::run;
using frame::Transport;

} // namespace

void getMainPage(kit::Object& sender, ResultBlock<std::shared_ptr<FindMainEntity>> success,
                 FailedBlock failed) {
    kit::Dictionary params = PortPramaTool::returnParamForCommonDictionary();
    params.set("type", kit::Value("1"));
    frame::call(
        sender, Transport::GET, serverURL(kRestServerSetting, "rest/discover/getMainPage"),
        kit::Value(params), frame::kSilentRest,
        [success](const kit::Value& reply) {
            run(success, FindMainEntity::createWithDic(reply));
            return true;
        },
        failed);
}

void getWeather(kit::Object& sender, std::function<void(const std::string&, const kit::Value&)> success,
                FailedBlock failed) {
    const auto& settings = kit::Settings::shared();
    // The city is configuration; a quote in it must not end the query's text early.
    std::string city = settings.text(kSchoolCitySetting);
    std::erase(city, '\'');
    const std::string query =
        "select item.forecast from weather.forecast(1) where woeid in (select woeid from "
        "geo.places(1) where text='" +
        city + "') and u='c'";
    // The query is put together as plain text and the whole address is escaped in one go, because
    // its spaces and quotes may not stand raw in a URL.
    const std::string url = kit::text::addingPercentEscapes(
        settings.text(kWeatherServerSetting) + "/v1/public/yql?q=" + query + "&format=json&callback=");
    frame::send(
        sender, Transport::GET, url, kit::Value(),
        [success, failed](const kit::Value& reply) {
            // Without results there is no forecast to read, so the request counts as failed. A
            // forecast that merely lacks its temperatures still reaches success, with
            // kNoWeatherText.
            const kit::Value results = reply["query"]["results"];
            if (results.isNil()) {
                frame::fail(failed, kit::Value());
                return;
            }
            const kit::Value forecast = results["channel"]["item"]["forecast"];
            const kit::Value high = forecast["high"];
            const kit::Value low = forecast["low"];
            std::string text = kNoWeatherText;
            // Low 22 and high 30 give "22~30℃"; a high of 30 alone gives "30℃".
            if (!high.isNil() && !low.isNil()) {
                text = low.description() + "~" + high.description() + "℃";
            } else if (!high.isNil() || !low.isNil()) {
                text = (high.isNil() ? low : high).description() + "℃";
            }
            run(success, text, forecast["code"]);
        },
        failed);
}

void getSchool(kit::Object& sender, const std::optional<std::string>& schoolId,
               std::function<void(const kit::Value&, const kit::Value&, const kit::Value&)> success,
               FailedBlock failed) {
    frame::send(
        sender, Transport::GET, serverURL(kRestServerSetting, "rest/school/getSchool"),
        kit::Value(frame::fields({{"schoolId", kit::Value(schoolId)}}).copy()),
        [success, failed](const kit::Value& reply) {
            const kit::Value school = reply["schoolDTO"];
            if (!school.isDictionary()) {
                frame::fail(failed, kit::Value());
                return;
            }
            // The three values are not checked here, so the caller has to cope with a missing one.
            run(success, school["addressCode"], school["beginOrEndDay"], school["teachWeek"]);
        },
        failed);
}

} // namespace pellak::PortAPI
