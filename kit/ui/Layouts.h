#pragma once
// kit::Layouts: the app's layout files. Some views are built "from a layout file by name"; here a
// layout is a C++ builder registered under that name. A builder makes the file's top-level
// objects in order (views with fixed frames, cells with their reuse identifiers, other objects)
// and fills the outlets of the owner it is given (the object that loads the file, usually a screen
// or a view; it may be null).
//
// The registry is process-wide and used on the main thread. Registering a name again replaces
// its builder.

#include "kit/foundation/Object.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class Layouts {
public:
    using Objects = std::vector<std::shared_ptr<Object>>;
    using Builder = std::function<Objects(const std::shared_ptr<Object>& owner)>;

    static void registerLayout(const std::string& name, Builder builder);
    static void unregisterLayout(const std::string& name);
    static bool hasLayout(const std::string& name);
    // The layout's top-level objects, in order; nothing when the name is unknown.
    static Objects load(const std::string& name, const std::shared_ptr<Object>& owner = nullptr);
    // The first top-level object of the given class, or nothing.
    template <class T>
    static std::shared_ptr<T> loadFirst(const std::string& name,
                                        const std::shared_ptr<Object>& owner = nullptr) {
        for (const auto& object : load(name, owner)) {
            if (auto t = std::dynamic_pointer_cast<T>(object)) {
                return t;
            }
        }
        return nullptr;
    }
};

} // namespace kit
