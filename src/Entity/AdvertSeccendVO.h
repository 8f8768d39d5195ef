#pragma once
// AdvertSeccendVO: the splash advert shown at launch, with its showing period and its tap action.
// Its own action fields hold a copy of the nested action's id, type, data, dataId and
// description; the splash screen routes with click.

#include "Entity/ClickIOSVO.h"

#include "kit/foundation/Date.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct AdvertSeccendVO : Record<AdvertSeccendVO, ClickIOSVO> {
    std::optional<std::string> advertSeccendId; // "id": the advert click report sends it
    std::optional<std::string> advtitle;        // "title"
    std::optional<std::string> schoolId;
    std::optional<std::string> img;        // picture URL
    std::optional<std::string> showTimes;  // as sent
    std::optional<std::string> beginTimes; // "beginTime", "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> endTimes;   // "endTime", "yyyy-MM-dd HH:mm:ss"
    std::optional<std::string> showCount;  // as sent
    std::optional<std::string> keep;       // how long the advert stays, in milliseconds
    std::optional<std::string> from;
    std::optional<std::string> clickCount;
    std::optional<std::string> clickId;
    std::shared_ptr<ClickIOSVO> click; // "click": the advert's tap action

    static const model::Schema& fields();

    // Never nothing: anything but an object gives an empty advert. The tap action is built only
    // from an object under "click".
    static std::shared_ptr<AdvertSeccendVO> createByDic(const kit::Value& dictionary);

    // The showing period read in the device's time zone; nothing for an absent, empty or
    // malformed text (a date without its time part included).
    std::optional<kit::Date> beginDate() const;
    std::optional<kit::Date> endDate() const;
};

} // namespace pellak
