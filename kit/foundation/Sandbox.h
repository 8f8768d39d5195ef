#pragma once
// kit::Sandbox: the app's home folder and its standard sub-folders.
//  - home: the folder set by setHome, else $PELLAK_HOME, else $XDG_DATA_HOME/pellak, else
//    ~/.local/share/pellak.
//  - documents() = home/Documents, library() = home/Library, caches() = home/Library/Caches,
//    preferences() = home/Library/Preferences. Each accessor creates its folder when it is
//    missing (a failure to create is not reported here; the first write into it reports it).
//  - The sandbox is the user's alone: home and the folders above are made (and, once a process,
//    narrowed to) mode 0700, and the kit's files in it 0600 (kit::FileManager), so that the
//    machine's other users read nothing of the app's data.
// Safe from any thread.

#include <filesystem>

namespace kit {

class Sandbox {
public:
    // Points the sandbox at another home (tests use a fresh temporary folder each). An empty path
    // goes back to the default home.
    static void setHome(const std::filesystem::path& home);

    static std::filesystem::path home();
    // Where home() is, without making or narrowing it: no disk access, for telling whether the
    // sandbox moved (a store opened under the old home must be opened again).
    static std::filesystem::path homeLocation();
    static std::filesystem::path documents();
    static std::filesystem::path library();
    static std::filesystem::path caches();
    static std::filesystem::path preferences();

    // The default home, ignoring setHome.
    static std::filesystem::path defaultHome();
};

} // namespace kit
