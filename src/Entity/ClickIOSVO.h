#pragma once
// ClickIOSVO: one tap action, as the server, a web page or the app's URL scheme configures it: what
// kind of target a tap opens and with which data. Home tiles (ModuleVO), the home picture
// (HomeImgVO) and the splash advert (AdvertSeccendVO) extend it.
//
// type: "in" a native target named by the event code in data; "out" a web page (remote when data
// begins with "http://", else a page of the local page package); "outtitle" a remote page shown
// with a navigation bar and a title; "browser" data opened in the system browser. Any other
// value opens nothing.
//
// Values are kept as texts; a number in the reply is kept as its decimal text.

#include "Entity/ModelBase.h"

#include <memory>
#include <optional>
#include <string>

namespace pellak {

struct ClickIOSVO : Record<ClickIOSVO> {
    std::optional<std::string> click_id; // "id"; no reader routes by it
    std::optional<std::string> type;     // "type"
    std::optional<std::string> data;     // "data": event code, page address or local page path
    std::optional<std::string> newdata;  // "newdata": a second target code ("201": the activity manager)
    std::optional<std::string> dataId;   // "dataId": the id handed to the target
    std::optional<std::string>
        descriptionC;                     // "description"; the title of an "outtitle" page without nameClick
    std::optional<std::string> nameClick; // never read from a reply; set by code (a module's name)

    static const model::Schema& fields();

    // A record from a tap-action object ("id", "type", "data", "dataId", "newdata",
    // "description"); an empty record for anything that is not an object. Never nothing.
    static std::shared_ptr<ClickIOSVO> createByDic(const kit::Value& dictionary);
    // The action of a link of the app's URL scheme: type, data and dataId set, the rest empty.
    static std::shared_ptr<ClickIOSVO> createByType(const std::optional<std::string>& type,
                                                    const std::optional<std::string>& data,
                                                    const std::optional<std::string>& dataID);

protected:
    // The records that carry a nested action also copy its "id", "type", "data", "dataId" and
    // "description" into their own action fields (never newdata or nameClick).
    void copyClickFields(const kit::Value& action);
};

} // namespace pellak
