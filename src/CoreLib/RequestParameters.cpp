// Parameter dictionaries: both categories share one implementation of each rule.

#include "CoreLib/Dictionary+HTTP.h"
#include "CoreLib/Dictionary+Request.h"

namespace pellak {

namespace {

// What put does with a none value: store an empty text, store the null marker, or add no entry.
enum class Missing { EmptyText, NullMarker, LeaveOut };

// The one rule behind the five setters below. A present value is stored as it is; missing matters
// only for a none value.
void put(kit::Dictionary& dictionary, const kit::Value& value, std::string_view field, Missing missing) {
    // A dictionary that is not mutable is left as it was, and the caller gets no sign of it.
    if (!dictionary.isMutable()) {
        return;
    }
    if (!value.isNone()) {
        dictionary.set(field, value);
        return;
    }
    switch (missing) {
    case Missing::EmptyText:
        dictionary.set(field, kit::Value(""));
        break;
    case Missing::NullMarker:
        dictionary.set(field, kit::Value::null());
        break;
    // Nothing is removed either, so an entry already under the field keeps its old value.
    case Missing::LeaveOut:
        break;
    }
}

// Shared by the three header functions, so a header added here reaches all of them.
kit::Dictionary jsonHeaders() {
    return kit::Dictionary{{Request::kContentTypeHeader, kit::Value(Request::kJSONContentType)}};
}

} // namespace

void HTTP::setObjectForField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field) {
    put(dictionary, value, field, Missing::EmptyText);
}

// Differs from setObjectForField only for a none value, which is stored as the null marker instead
// of "".
void HTTP::setObjectForFKField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field) {
    put(dictionary, value, field, Missing::NullMarker);
}

void HTTP::setObjectForOPField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field) {
    put(dictionary, value, field, Missing::LeaveOut);
}

// Keeps the same rule as HTTP::setObjectForField.
void Request::setValueForField(kit::Dictionary dictionary, const kit::Value& value, std::string_view field) {
    put(dictionary, value, field, Missing::EmptyText);
}

void Request::setValueForOPField(kit::Dictionary dictionary, const kit::Value& value,
                                 std::string_view field) {
    put(dictionary, value, field, Missing::LeaveOut);
}

kit::Dictionary Request::xtRequestHeaders() {
    return jsonHeaders();
}

kit::Dictionary Request::upRequestHeaders() {
    return jsonHeaders();
}

kit::Dictionary Request::gyRequestHeaders() {
    return jsonHeaders();
}

} // namespace pellak
