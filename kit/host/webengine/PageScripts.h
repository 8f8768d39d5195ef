#pragma once
// The module the browser engine loads into its page processes to run the app's scripts there
// (PageScripts.cpp): the folder it is kept in, beside the engine's process and the engine's module
// (the engine loads every module of that folder), and the message that asks it for an answer. The
// message carries the script's bytes and its reply the answer's, already cut.

#include <glib.h>

#include <string>

namespace kit::host {

inline constexpr const char* kPageScriptsFolder = "pellak-pagescripts";
inline constexpr const char* kPageScriptMessage = "pellak-evaluate";

// A message's parameters made of the bytes (a floating reference, as a message takes it).
inline GVariant* pageScriptBytes(const std::string& bytes) {
    return g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, bytes.data(), bytes.size(), 1);
}

// The bytes a message's parameters carry; empty when they are of another kind.
inline std::string pageScriptBytes(GVariant* parameters) {
    if (!parameters || !g_variant_is_of_type(parameters, G_VARIANT_TYPE_BYTESTRING)) {
        return {};
    }
    gsize length = 0;
    const auto* bytes =
        static_cast<const char*>(g_variant_get_fixed_array(parameters, &length, sizeof(guchar)));
    return bytes ? std::string(bytes, length) : std::string();
}

} // namespace kit::host
