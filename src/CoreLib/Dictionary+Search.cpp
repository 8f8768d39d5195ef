/*
 * Keeps search conditions in a caller's dictionary and reads them back. Every setter ends in
 * store(), which alone decides whether to write, remove or leave the dictionary as it is. The
 * plain getters return what is stored, "不限" included, while the type and city text getters resolve
 * that marker through narrowest(). isNull() rests on the text getters, so it judges the resolved
 * conditions and not the raw entries.
 */
#include "CoreLib/Dictionary+Search.h"

namespace pellak::Search {

namespace {

void store(kit::Dictionary& dictionary, std::string_view key, const kit::Value& value) {
    if (!dictionary.isMutable()) {
        return;
    }
    // Only nothing removes the key. The null marker is a value here and is stored, unlike in
    // setValue(), which replaces it first.
    if (value.isNone()) {
        dictionary.remove(key);
    } else {
        dictionary.set(key, value);
    }
}

bool isUnrestricted(const kit::Value& value) {
    // A value that is not text gives a null pointer and counts as restricted, so narrowest() hands
    // it back untouched.
    const std::string* text = value.text();
    return text && *text == kUnrestricted;
}

// The level's own value, or its parent's when the level is not restricted.
kit::Value narrowest(const kit::Dictionary& dictionary, const char* key, const char* parentKey) {
    // With type "不限" and category "Shoes" the answer is "Shoes". With no type at all, the nothing
    // found here is returned at once and the category is never read.
    kit::Value value = dictionary.get(key);
    if (!isUnrestricted(value)) {
        return value;
    }
    kit::Value parent = dictionary.get(parentKey);
    return isUnrestricted(parent) ? kit::Value() : parent;
}

} // namespace

void setKeyword(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchKeyword, value);
}
void setAttribute(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchAttribute, value);
}
void setCategory(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchCategory, value);
}
void setType(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchType, value);
}
void setProvince(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchProvince, value);
}
void setCity(kit::Dictionary dictionary, const kit::Value& value) {
    store(dictionary, kSearchCity, value);
}

void setValue(kit::Dictionary dictionary, const kit::Value& value, std::string_view key) {
    // The swap to "" happens before store(), so this path never removes a key: it leaves an empty
    // text behind.
    store(dictionary, key, value.isNil() ? kit::Value("") : value);
}

kit::Value getKeyword(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchKeyword);
}
kit::Value getAtrribute(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchAttribute);
}
kit::Value getCategory(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchCategory);
}
kit::Value getType(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchType);
}
kit::Value getProvince(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchProvince);
}
kit::Value getCity(const kit::Dictionary& dictionary) {
    return dictionary.get(kSearchCity);
}

kit::Value getKeywordStr(const kit::Dictionary& dictionary) {
    return getKeyword(dictionary);
}
kit::Value getAtrributeStr(const kit::Dictionary& dictionary) {
    return getAtrribute(dictionary);
}
kit::Value getTypeStr(const kit::Dictionary& dictionary) {
    return narrowest(dictionary, kSearchType, kSearchCategory);
}
kit::Value getCityStr(const kit::Dictionary& dictionary) {
    return narrowest(dictionary, kSearchCity, kSearchProvince);
}

bool isNull(const kit::Dictionary& dictionary) {
    // A category or province counts only when its type or city is "不限". An empty text still counts
    // as a condition, since the test is for nothing alone.
    return getKeywordStr(dictionary).isNone() && getAtrributeStr(dictionary).isNone() &&
           getTypeStr(dictionary).isNone() && getCityStr(dictionary).isNone();
}

} // namespace pellak::Search
