#pragma once
// Common: the app's general helpers (class operations only): the second empty-value test, the
// publishing-privilege check, keyed archives of records, the device texts of the login request,
// the app's name, the Documents folder and the digest of the client's outside address.

#include "kit/foundation/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pellak {

class Common {
public:
    Common() = delete;

    // True when the value holds visible text. Unlike Formatter::isNullOrEmpty it does not treat a
    // JSON null as empty: a value that is not a text is judged by its description ("<null>" for
    // the null marker, the decimal text of a number). Only spaces and line feeds count as blank;
    // "(null)" counts as nothing.
    static bool judgeValidString(const kit::Value& value);

    // True when the privilege equals the target type. Otherwise, when alter is set, the refusal
    // toast is shown (main thread).
    static bool cheekPrivilege(std::int32_t privilege, std::int32_t targetType, bool alter);

    // md5(md5(address)) as 32 lower-case hex digits; the address counts up to its first zero
    // character. The session-token handshake sends it as "un".
    static std::string encodeOutSideIP(const std::string& address);

    // The keyed archive of a value holding records (a record, a list of records...); empty when
    // it cannot be archived.
    static kit::Data archiveCarPriceData(const kit::Value& object);
    // The value rebuilt from a keyed archive; none when the bytes are missing or undecodable.
    static kit::Value unarchiveObjectWithData(const kit::Data& data);

    // The generic model text of the device ("iPhone") and the system version ("8.0").
    static std::string getDeviceMode();
    static std::string getDeviceSysVersion();

    // The bundle's "CFBundleDisplayName", or nothing.
    static std::optional<std::string> appName();

    // The path of the Documents folder.
    static std::string dirDoc();

    // The home-module types adjusted to the stored publishing privileges: "7" (activities),
    // "10" (lost-and-found) and "9" (market) are removed when their right is 0, and put in front
    // when missing, their right is not 0 and the school's default modules hold them.
    static std::vector<std::string> reloadUIWithPrivilige(const std::vector<std::string>& modules);
};

} // namespace pellak
