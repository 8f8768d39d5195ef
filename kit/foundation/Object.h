#pragma once
// kit::Object: the root of everything the app creates by reference (views, screens, shared
// records, services). Objects are made with kit::create<T>(...), which constructs and then runs
// the virtual didCreate() hook, where shared_from_this() and overridable members are usable.

#include <memory>
#include <string>
#include <utility>

namespace kit {

class Value;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // Runs once, right after construction by kit::create.
    virtual void didCreate() {}

    // Values hung on this object under a key, living as long as the object (or until replaced).
    // Attaching none removes the entry.
    void attach(const std::string& key, const Value& value);
    Value attached(const std::string& key) const;

    // The class name used in descriptions: the dynamic type's name without its namespaces.
    // Override it only where the printed name differs from the C++ one.
    virtual std::string className() const;
    // "<ClassName: 0x...>" unless overridden.
    virtual std::string description() const;

    template <class T> std::shared_ptr<T> sharedAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

private:
    struct Attachments;
    std::unique_ptr<Attachments> attachments_;
};

using ObjectPtr = std::shared_ptr<Object>;

template <class T, class... Args> std::shared_ptr<T> create(Args&&... args) {
    auto object = std::make_shared<T>(std::forward<Args>(args)...);
    object->didCreate();
    return object;
}

} // namespace kit
