#pragma once
// Paths of the app's folders in its sandbox, and a way to make sure a folder exists.

#include <string>

namespace pellak {

class XTSandbox {
public:
    // The user's applications folder (home/Applications).
    static std::string appPath();
    // The Documents folder.
    static std::string docPath();
    // The Library folder followed by "/Preference".
    static std::string libPrefPath();
    // The Library folder followed by "/Caches".
    static std::string libCachePath();
    // The Library folder followed by "/tmp" (inside Library, not the system's temporary folder).
    static std::string tmpPath();
    // True when something already exists at the path; otherwise makes the folder with every
    // missing parent and answers whether that worked.
    static bool touch(const std::string& path);
};

} // namespace pellak
