#pragma once
// FolderWrites: what reaches a folder while it is watched (inotify), per file name: the files
// renamed into it (each an atomic write) and the writes to files in it (a store's log).

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>

namespace pellak::testing {

class FolderWrites {
public:
    explicit FolderWrites(const std::filesystem::path& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        std::filesystem::create_directories(folder);
        ::inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_MODIFY);
    }
    ~FolderWrites() { ::close(fd_); }
    FolderWrites(const FolderWrites&) = delete;
    FolderWrites& operator=(const FolderWrites&) = delete;

    // Takes what happened since the last call.
    std::map<std::string, int> renamedInto() { return take().first; }
    std::pair<std::map<std::string, int>, std::map<std::string, int>> take() {
        std::pair<std::map<std::string, int>, std::map<std::string, int>> seen;
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                const std::string name = event->len > 0 ? event->name : "";
                ++((event->mask & IN_MOVED_TO) != 0 ? seen.first : seen.second)[name];
                at += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    int fd_;
};

} // namespace pellak::testing
