/*
 * Answers questions about the device from one process-wide set of facts, which starts with fixed
 * defaults rather than values asked of the machine. Getters and setters go through read and write,
 * which take the same mutex, so they can be called from several threads. The vendor identifier
 * alone also involves the disk: an override wins, then a well-formed stored value, then a freshly
 * made one that is written for later calls.
 */
#include "kit/foundation/Device.h"

#include "kit/foundation/FileManager.h"
#include "kit/foundation/Mutex.h"
#include "kit/foundation/Sandbox.h"
#include "kit/foundation/Uuid.h"

#include <cctype>
#include <optional>

namespace kit {

namespace {

struct Facts {
    std::string model = "iPhone";
    std::string localizedModel = "iPhone";
    std::string name = "iPhone";
    std::string systemName = "iOS";
    std::string systemVersion = "8.0";
    std::string machine = "iPhone6,1";
    InterfaceIdiom idiom = InterfaceIdiom::Phone;
    std::optional<std::string> identifierOverride;
    ScreenSize bounds{320, 568};
    double scale = 2;
};

struct Guarded {
    Mutex mutex;
    Facts facts KIT_GUARDED_BY(mutex);
};

// Allocated once and never deleted, so threads still running during process exit can use it.
Guarded& guarded() {
    static Guarded* g = new Guarded();
    return *g;
}

// Returns a copy made under the lock, so no caller holds a reference into the shared facts. Code
// that already holds the mutex must use the facts directly, since locking it again would deadlock.
template <class T> T read(T Facts::*member) {
    auto& g = guarded();
    MutexLock lock(g.mutex);
    return g.facts.*member;
}

template <class T> void write(T Facts::*member, T value) {
    auto& g = guarded();
    MutexLock lock(g.mutex);
    g.facts.*member = std::move(value);
}

// Checks only the 8-4-4-4-12 shape, in either letter case; version digits are not examined.
bool isUuid(const std::string& text) {
    if (text.size() != 36) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? text[i] != '-' : !std::isxdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string Device::model() {
    return read(&Facts::model);
}
std::string Device::localizedModel() {
    return read(&Facts::localizedModel);
}
std::string Device::name() {
    return read(&Facts::name);
}
std::string Device::systemName() {
    return read(&Facts::systemName);
}
std::string Device::systemVersion() {
    return read(&Facts::systemVersion);
}
std::string Device::machine() {
    return read(&Facts::machine);
}
InterfaceIdiom Device::userInterfaceIdiom() {
    return read(&Facts::idiom);
}
ScreenSize Device::screenBounds() {
    return read(&Facts::bounds);
}
double Device::screenScale() {
    return read(&Facts::scale);
}

// Both facts are read under one lock, so a concurrent change cannot fall between them. The
// defaults give 320 * 2 by 568 * 2, or 640 by 1136.
ScreenSize Device::screenPixelSize() {
    auto& g = guarded();
    MutexLock lock(g.mutex);
    return ScreenSize{g.facts.bounds.width * g.facts.scale, g.facts.bounds.height * g.facts.scale};
}

// The lock is held across the file read and write, so two threads in this process cannot each make
// a different identifier.
std::string Device::identifierForVendor() {
    auto& g = guarded();
    MutexLock lock(g.mutex);
    if (g.facts.identifierOverride) {
        return *g.facts.identifierOverride;
    }
    auto file = Sandbox::preferences() / "device-id";
    if (auto stored = FileManager::readText(file)) {
        // Trailing whitespace, such as a final newline, would otherwise fail the 36-character
        // check and replace the stored identifier.
        while (!stored->empty() && std::isspace(static_cast<unsigned char>(stored->back()))) {
            stored->pop_back();
        }
        if (isUuid(*stored)) {
            return *stored;
        }
    }
    std::string identifier = kit::uuid(UuidCase::Upper);
    // Should the write fail, the identifier still serves this call; the next one makes another.
    FileManager::writeAtomically(file, identifier);
    return identifier;
}

void Device::setModel(std::string model) {
    write(&Facts::model, std::move(model));
}
void Device::setName(std::string name) {
    write(&Facts::name, std::move(name));
}
void Device::setSystemName(std::string name) {
    write(&Facts::systemName, std::move(name));
}
void Device::setSystemVersion(std::string version) {
    write(&Facts::systemVersion, std::move(version));
}
void Device::setMachine(std::string machine) {
    write(&Facts::machine, std::move(machine));
}
void Device::setUserInterfaceIdiom(InterfaceIdiom idiom) {
    write(&Facts::idiom, idiom);
}
void Device::setIdentifierForVendor(std::string identifier) {
    write(&Facts::identifierOverride, std::optional<std::string>(std::move(identifier)));
}
void Device::setScreenBounds(ScreenSize points) {
    write(&Facts::bounds, points);
}
void Device::setScreenScale(double scale) {
    write(&Facts::scale, scale);
}

// Drops the identifier override too, but leaves the device-id file, so a stored identifier is used
// again afterwards.
void Device::reset() {
    auto& g = guarded();
    MutexLock lock(g.mutex);
    g.facts = Facts();
}

} // namespace kit
