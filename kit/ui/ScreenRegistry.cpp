/*
 * Keeps a process-wide map from class name to factory, and builds a new screen by running the
 * factory found under a name.
 */
#include "kit/ui/ScreenRegistry.h"

namespace kit {

ScreenRegistry& ScreenRegistry::shared() {
    // Never deleted, so the map can still be used while other static objects are being destroyed
    // at exit.
    static ScreenRegistry* registry = new ScreenRegistry();
    return *registry;
}

void ScreenRegistry::registerScreen(const std::string& className, Factory factory) {
    if (className.empty() || !factory) {
        return;
    }
    factories_[className] = std::move(factory);
}

void ScreenRegistry::unregisterScreen(const std::string& className) {
    factories_.erase(className);
}

bool ScreenRegistry::contains(const std::string& className) const {
    return factories_.count(className) > 0;
}

std::shared_ptr<ViewController> ScreenRegistry::make(const std::string& className) const {
    auto it = factories_.find(className);
    // Looking up with find leaves the map untouched when the name is unknown.
    return it == factories_.end() ? nullptr : it->second();
}

std::vector<std::string> ScreenRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(factories_.size());
    for (const auto& [name, factory] : factories_) {
        out.push_back(name);
    }
    return out;
}

} // namespace kit
