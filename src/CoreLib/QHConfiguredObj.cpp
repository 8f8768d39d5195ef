#include "CoreLib/QHConfiguredObj.h"

#include "kit/foundation/UserDefaults.h"

namespace pellak {

namespace {

std::mutex instanceMutex;
std::shared_ptr<QHConfiguredObj> instance;

} // namespace

QHConfiguredObj::QHConfiguredObj() {
    auto& defaults = kit::UserDefaults::standard();
    nThemeIndex_ = defaults.objectForKey(kSelectThemeKey).intValue();
    themefold_ = defaults.stringForKey(kSelectThemeFoldKey);
}

std::shared_ptr<QHConfiguredObj> QHConfiguredObj::defaultConfigure() {
    std::lock_guard lock(instanceMutex);
    if (!instance) {
        instance = kit::create<QHConfiguredObj>();
    }
    return instance;
}

void QHConfiguredObj::resetDefaultConfigure() {
    std::lock_guard lock(instanceMutex);
    instance.reset();
}

std::int32_t QHConfiguredObj::nThemeIndex() const {
    std::lock_guard lock(mutex_);
    return nThemeIndex_;
}

void QHConfiguredObj::setNThemeIndex(std::int32_t index) {
    {
        std::lock_guard lock(mutex_);
        nThemeIndex_ = index;
    }
    kit::UserDefaults::standard().setInteger(index, kSelectThemeKey);
}

std::optional<std::string> QHConfiguredObj::themefold() const {
    std::lock_guard lock(mutex_);
    return themefold_;
}

void QHConfiguredObj::setThemefold(const std::optional<std::string>& fold) {
    {
        std::lock_guard lock(mutex_);
        themefold_ = fold;
    }
    kit::UserDefaults::standard().setObject(kit::Value(fold), kSelectThemeFoldKey);
}

} // namespace pellak
