/*
 * Keeps the theme index and folder in memory behind one mutex and mirrors them to the user
 * defaults. The constructor reads both; from then on the getters answer from memory, and each
 * setter changes the memory copy before it writes the defaults.
 */
#include "CoreLib/QHConfiguredObj.h"

#include "kit/foundation/SharedInstance.h"
#include "kit/foundation/UserDefaults.h"

namespace pellak {

QHConfiguredObj::QHConfiguredObj() {
    auto& defaults = kit::UserDefaults::standard();
    nThemeIndex_ = defaults.objectForKey(kSelectThemeKey).intValue();
    themefold_ = defaults.stringForKey(kSelectThemeFoldKey);
}

std::shared_ptr<QHConfiguredObj> QHConfiguredObj::defaultConfigure() {
    return kit::sharedInstanceOf<QHConfiguredObj>().get([] { return kit::create<QHConfiguredObj>(); });
}

void QHConfiguredObj::resetDefaultConfigure() {
    kit::sharedInstanceOf<QHConfiguredObj>().reset();
}

std::int32_t QHConfiguredObj::nThemeIndex() const {
    kit::MutexLock lock(mutex_);
    return nThemeIndex_;
}

void QHConfiguredObj::setNThemeIndex(std::int32_t index) {
    {
        // The inner block releases the mutex before the defaults are written, so the lock covers
        // only the member.
        kit::MutexLock lock(mutex_);
        nThemeIndex_ = index;
    }
    kit::UserDefaults::standard().setInteger(index, kSelectThemeKey);
}

std::optional<std::string> QHConfiguredObj::themefold() const {
    kit::MutexLock lock(mutex_);
    // Returns a copy, so the caller's text is unaffected by a later setThemefold.
    return themefold_;
}

void QHConfiguredObj::setThemefold(const std::optional<std::string>& fold) {
    {
        kit::MutexLock lock(mutex_);
        themefold_ = fold;
    }
    kit::UserDefaults::standard().setObject(kit::Value(fold), kSelectThemeFoldKey);
}

} // namespace pellak
