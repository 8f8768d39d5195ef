/*
 * Keeps a process-wide table of builders by name, and runs the matching one to make a layout's
 * objects for an owner.
 */
#include "kit/ui/Layouts.h"

#include <map>

namespace kit {

namespace {
std::map<std::string, Layouts::Builder>& registry() {
    // Built on first use, so registering from another file's static initialiser works.
    static std::map<std::string, Layouts::Builder> builders;
    return builders;
}
} // namespace

void Layouts::registerLayout(const std::string& name, Builder builder) {
    if (builder) {
        registry()[name] = std::move(builder);
    } else {
        // An empty builder removes the name, so load() never calls an empty function, which would
        // throw.
        registry().erase(name);
    }
}

void Layouts::unregisterLayout(const std::string& name) {
    registry().erase(name);
}

bool Layouts::hasLayout(const std::string& name) {
    return registry().count(name) > 0;
}

Layouts::Objects Layouts::load(const std::string& name, const std::shared_ptr<Object>& owner) {
    auto it = registry().find(name);
    if (it == registry().end()) {
        return {};
    }
    // A copy: a builder may register layouts itself.
    Builder builder = it->second;
    Objects objects = builder(owner);
    std::erase(objects, nullptr);
    return objects;
}

} // namespace kit
