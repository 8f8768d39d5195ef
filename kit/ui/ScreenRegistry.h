#pragma once
// kit::ScreenRegistry: screens made from a class name (the routers of the app open a screen from
// a text naming its class). Each screen class that a text may name registers a factory here,
// usually at start-up; making a name nobody registered answers nothing.

#include "kit/ui/ViewController.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kit {

class ScreenRegistry {
public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    static ScreenRegistry& shared();

    // Registers (or replaces) the factory for a class name; an empty name or factory is ignored.
    void registerScreen(const std::string& className, Factory factory);
    // Registers kit::create<T>() under a class name.
    template <class T> void registerClass(const std::string& className) {
        registerScreen(className, [] { return kit::create<T>(); });
    }
    void unregisterScreen(const std::string& className);
    bool contains(const std::string& className) const;
    // A new screen of that class, or nothing when the name is unknown.
    std::shared_ptr<ViewController> make(const std::string& className) const;
    // The registered names, sorted.
    std::vector<std::string> names() const;

private:
    std::map<std::string, Factory> factories_;
};

} // namespace kit
