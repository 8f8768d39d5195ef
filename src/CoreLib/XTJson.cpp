// The JSON readers and writers of texts, bytes, dictionaries and arrays.

#include "CoreLib/Array+XTJson.h"
#include "CoreLib/Data+XTJson.h"
#include "CoreLib/DebugLog.h"
#include "CoreLib/Dictionary+XTJson.h"
#include "CoreLib/String+XTJson.h"
#include "kit/foundation/Data.h"
#include "kit/foundation/Json.h"

namespace pellak::XTJson {

namespace {

std::string_view bytesAsText(const kit::Data& data) {
    return std::string_view(reinterpret_cast<const char*>(data.data()), data.size());
}

std::optional<kit::Data> asData(const std::optional<std::string>& text) {
    if (!text) {
        return std::nullopt;
    }
    return kit::data::fromString(*text);
}

kit::Value readStripped(std::string_view text) {
    kit::Value tree = kit::json::parseDroppingNulls(text);
    if (tree.isNone()) {
        XTLog::debugLog("解析JSON出错--->error:the text is not valid JSON");
    }
    return tree;
}

std::optional<std::string> writePretty(const kit::Value& value) {
    auto text = kit::json::write(value, true);
    if (!text) {
        XTLog::debugLog("JSON序列化出错--->error:存在非法数据类型");
    }
    return text;
}

} // namespace

kit::Value objectFromJSONString(std::string_view text) {
    return kit::json::parse(text);
}

kit::Value objectFromJSONData(const kit::Data& data) {
    return kit::json::parse(data);
}

std::optional<std::string> JSONString(const kit::Dictionary& dictionary) {
    return kit::json::write(dictionary);
}

std::optional<kit::Data> JSONData(const kit::Dictionary& dictionary) {
    return asData(JSONString(dictionary));
}

std::optional<std::string> JSONString(const kit::Array& array) {
    return kit::json::write(array);
}

std::optional<kit::Data> JSONData(const kit::Array& array) {
    return asData(JSONString(array));
}

namespace library {

kit::Value objectFromJSONString(std::string_view text) {
    return readStripped(text);
}

kit::Value objectFromJSONData(const kit::Data& data) {
    return readStripped(bytesAsText(data));
}

std::optional<std::string> JSONString(const kit::Dictionary& dictionary) {
    return writePretty(dictionary);
}

std::optional<kit::Data> JSONData(const kit::Dictionary& dictionary) {
    return asData(JSONString(dictionary));
}

std::optional<std::string> JSONString(const kit::Array& array) {
    return writePretty(array);
}

std::optional<kit::Data> JSONData(const kit::Array& array) {
    return asData(JSONString(array));
}

} // namespace library

} // namespace pellak::XTJson
