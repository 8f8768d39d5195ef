#pragma once
// The native discovery page's data, today's weather for the school's city, and a school's
// calendar data. A network failure gives the failed block the failure; nothing is shown.

#include "net/Object+PortAPI.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace pellak {
struct FindMainEntity;
}

namespace pellak::PortAPI {

// The settings holding the weather service's base address and the school's city it is asked for.
inline constexpr const char* kWeatherServerSetting = "WeatherServer";
inline constexpr const char* kSchoolCitySetting = "SchoolCity";
inline constexpr const char* kNoWeatherText = "无法获取天气";

// The page's data (the reply is also kept under "kFindMainInfo").
void getMainPage(kit::Object& sender, ResultBlock<std::shared_ptr<FindMainEntity>> success,
                 FailedBlock failed);
// Success gets the temperature text ("22~30℃", or "无法获取天气") and the forecast's code.
void getWeather(kit::Object& sender,
                std::function<void(const std::string& text, const kit::Value& code)> success,
                FailedBlock failed);
// Success gets the school's "addressCode", "beginOrEndDay" and "teachWeek" as sent.
void getSchool(kit::Object& sender, const std::optional<std::string>& schoolId,
               std::function<void(const kit::Value&, const kit::Value&, const kit::Value&)> success,
               FailedBlock failed);

} // namespace pellak::PortAPI
