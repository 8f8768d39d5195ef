#pragma once
// A search-condition dictionary: six fixed keys, and "不限" (no restriction) in type, category,
// city or province for a level that does not narrow the search. Setters change the dictionary
// itself (it is a handle; an immutable one is left as it is).

#include "kit/foundation/Value.h"

#include <string_view>

namespace pellak::Search {

inline constexpr const char* kSearchKeyword = "SearchKeyword";
inline constexpr const char* kSearchAttribute = "SearchAttribute";
inline constexpr const char* kSearchCategory = "SearchCategory";
inline constexpr const char* kSearchType = "SearchType";
inline constexpr const char* kSearchProvince = "SearchProvince";
inline constexpr const char* kSearchCity = "SearchCity";
// "No restriction" at this level.
inline constexpr const char* kUnrestricted = "不限";

// Each stores the value under its key, or removes the key when the value is nothing.
void setKeyword(kit::Dictionary dictionary, const kit::Value& value);
void setAttribute(kit::Dictionary dictionary, const kit::Value& value);
void setCategory(kit::Dictionary dictionary, const kit::Value& value);
void setType(kit::Dictionary dictionary, const kit::Value& value);
void setProvince(kit::Dictionary dictionary, const kit::Value& value);
void setCity(kit::Dictionary dictionary, const kit::Value& value);
// The value under any key; "" when the value is nothing or the null marker.
void setValue(kit::Dictionary dictionary, const kit::Value& value, std::string_view key);

// The value under each key, or nothing.
kit::Value getKeyword(const kit::Dictionary& dictionary);
kit::Value getAtrribute(const kit::Dictionary& dictionary);
kit::Value getCategory(const kit::Dictionary& dictionary);
kit::Value getType(const kit::Dictionary& dictionary);
kit::Value getProvince(const kit::Dictionary& dictionary);
kit::Value getCity(const kit::Dictionary& dictionary);

kit::Value getKeywordStr(const kit::Dictionary& dictionary);
kit::Value getAtrributeStr(const kit::Dictionary& dictionary);
// The type; when the type is "不限", the category instead, or nothing when that is "不限" too.
// A missing type answers nothing without looking at the category.
kit::Value getTypeStr(const kit::Dictionary& dictionary);
// The city; when the city is "不限", the province instead, or nothing when that is "不限" too.
kit::Value getCityStr(const kit::Dictionary& dictionary);
// No condition restricts the search: keyword, attribute, type and city text all answer nothing.
bool isNull(const kit::Dictionary& dictionary);

} // namespace pellak::Search
