#pragma once
// Tagged JSON: how the kit stores Values that plain JSON cannot hold (user defaults, the secure
// store, archives). Every kind but none round-trips exactly:
//  - null, bools, integers, texts, arrays: as JSON;
//  - reals: as JSON numbers, except integral ones, which JSON would read back as integers:
//    {"$real": 3};
//  - data: {"$data": "<base64>"}; dates: {"$date": seconds since 1970};
//  - objects (archives only): {"$object": <what the object encoder gives>};
//  - dictionaries: as JSON objects, except one that could be mistaken for a tag (exactly one key,
//    beginning with "$"), which is wrapped: {"$dict": {...}}.
// The result of encode is a Value holding only JSON kinds, ready for kit::json::write.

#include "kit/foundation/Value.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kit::tagged {

// Turns an object into its tagged form, or nothing when it cannot be stored. depth is how deep the
// form sits in the whole document (see encode).
using ObjectEncoder = std::function<std::optional<Value>(const std::shared_ptr<Object>& object, int depth)>;
// Turns a tagged object form back into a Value holding the object, or none when it cannot.
using ObjectDecoder = std::function<Value(const Value& form, int depth)>;

// Nothing when the value is none, holds an object and no encoder was given (or the encoder
// refused it), holds a real that is not finite, or nests deeper than kMaxDepth (a container that
// holds itself). depth is where the value sits in an enclosing document (an object's form passes
// its own on), so that one limit holds for the whole document, however many objects it nests.
std::optional<Value> encode(const Value& value, const ObjectEncoder& objects = {}, int depth = 0);
// None when the tree is not a valid tagged form (bad base64, unknown tag, an object without a
// decoder, nesting deeper than kMaxDepth counted as for encode...). Containers come back mutable
// or immutable as asked, at every depth.
Value decode(const Value& tree, bool mutableContainers, const ObjectDecoder& objects = {}, int depth = 0);

// A copy of the value with every container copied too, at any depth (mutable or not as asked);
// scalars and objects are shared.
Value deepCopy(const Value& value, bool mutableContainers);

// Standard base64 (with padding); decoding rejects anything else.
std::string base64Encode(const kit::Data& bytes);
std::optional<kit::Data> base64Decode(std::string_view text);

inline constexpr int kMaxDepth = 200;

} // namespace kit::tagged
