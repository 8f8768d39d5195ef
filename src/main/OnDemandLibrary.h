#pragma once
// A shared library the executable does not name, opened the first time one of its functions is
// asked for, on its own (RTLD_LOCAL): its libraries stay out of the symbol lookups of every other
// library. Without the library or one of its functions the app cannot do what asked for it: it
// says so on the standard error and ends the process with 127, as the dynamic loader does for a
// library it cannot find. The library's own calls into the libraries under it are bound as each
// is first made (RTLD_LAZY), not all at the opening: the network library and the thirty under it
// call about 9,000 functions of one another, most of which the app never reaches.

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace pellak {

class OnDemandLibrary {
public:
    explicit constexpr OnDemandLibrary(const char* file) : file_(file) {}

    // The function of that name; ends the process when the library or the function is missing.
    void* function(const char* name) {
        std::call_once(opened_, [this] {
            handle_ = dlopen(file_, RTLD_LAZY | RTLD_LOCAL);
            if (!handle_) {
                const char* why = dlerror();
                cannotWork(why ? why : "it could not be loaded");
            }
        });
        void* found = dlsym(handle_, name);
        if (!found) {
            cannotWork(name);
        }
        return found;
    }

private:
    [[noreturn]] void cannotWork(const char* problem) const {
        std::fprintf(stderr, "pellak: the library %s is not available (%s)\n", file_, problem);
        std::_Exit(127);
    }

    const char* file_;
    std::once_flag opened_;
    void* handle_ = nullptr;
};

} // namespace pellak
