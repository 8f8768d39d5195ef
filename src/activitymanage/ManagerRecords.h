#pragma once
// The participant lists' replies as records: one participant row (Data, and Info, which adds the
// participant's state), the `data` objects of the sign-up review (ActEnter) and of the selected and
// signed-in lists (Enter), the whole replies (AdminSignInCheckInfoModel, AdminSignManagerInfoModel)
// and the selection record of one ticked row. Every text field stays empty when its key is
// missing or null; a number where a text is expected reads as its decimal text.

#include "Entity/ModelBase.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

// One row of the selected, signed-in and exception lists and of their searches.
struct Data : Record<Data> {
    // From the reply's "id".
    std::optional<std::string> searchId;
    std::optional<std::string> activityId;
    std::optional<std::string> userId;
    // The legal name; the empty string when none is on record.
    std::optional<std::string> name;
    std::optional<std::string> nickname;
    std::optional<std::string> year;
    std::optional<std::string> gmtCreate;
    std::optional<std::string> header;
    std::optional<std::string> professionalName;
    bool isSelected = false;
    static const model::Schema& fields();
};

// One row of the sign-up review and of its searches: a Data row with the participant's state.
struct Info : Record<Info, Data> {
    // "0" applied, "1" passed, "2" refused, "3" qualification cancelled, "4" signed in.
    std::optional<std::string> selected;
    static const model::Schema& fields();
};

// The `data` of the sign-up review's reply.
struct ActEnter : Record<ActEnter> {
    std::vector<std::shared_ptr<Info>> data;
    // The page bound of the list.
    std::int64_t num = 0;
    static const model::Schema& fields();
};

// The sign-up review's reply.
struct AdminSignInCheckInfoModel : Record<AdminSignInCheckInfoModel> {
    std::int64_t error = 0;
    std::shared_ptr<ActEnter> data;
    std::optional<std::string> message;
    static const model::Schema& fields();
};

// The `data` of the selected and signed-in lists' replies.
struct Enter : Record<Enter> {
    std::vector<std::shared_ptr<Data>> enter;
    std::int64_t num = 0;
    static const model::Schema& fields();
};

// The selected or signed-in list's reply.
struct AdminSignManagerInfoModel : Record<AdminSignManagerInfoModel> {
    std::int64_t error = 0;
    std::shared_ptr<Enter> data;
    std::optional<std::string> message;
    static const model::Schema& fields();
    // The signed-in list's reply, whose rows come under "sign": they become `data.enter` (a reply
    // without "sign" has no rows, whatever its "enter" holds). Nothing when the reply is not a
    // dictionary.
    static std::shared_ptr<AdminSignManagerInfoModel> fromSignedInReply(const kit::Value& reply);
};

// The selection record of one ticked row.
struct AdminActivityManagerCellSelectedInfoModel : Record<AdminActivityManagerCellSelectedInfoModel> {
    std::optional<std::string> userId;
    bool selected = false;
    static const model::Schema& fields();
};

} // namespace pellak
