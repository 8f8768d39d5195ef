#pragma once
// QHConfiguredObj: the process-wide theme settings: the theme index and the name of the theme
// picture folder under Documents. Read from the user defaults "selectTheme" and
// "selectThemeFold" when first used; the setters write them back.

#include "kit/foundation/Mutex.h"
#include "kit/foundation/Object.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pellak {

inline constexpr const char* kSelectThemeKey = "selectTheme";
inline constexpr const char* kSelectThemeFoldKey = "selectThemeFold";

class QHConfiguredObj : public kit::Object {
public:
    // The one instance, made on first use (safe from any thread).
    static std::shared_ptr<QHConfiguredObj> defaultConfigure();
    // Drops the instance so that the next defaultConfigure() reads the user defaults again (tests).
    static void resetDefaultConfigure();

    std::int32_t nThemeIndex() const;
    void setNThemeIndex(std::int32_t index);

    // Nothing when "selectThemeFold" was never written.
    std::optional<std::string> themefold() const;
    // Nothing removes "selectThemeFold".
    void setThemefold(const std::optional<std::string>& fold);

    QHConfiguredObj(); // use defaultConfigure()

private:
    mutable kit::Mutex mutex_;
    std::int32_t nThemeIndex_ KIT_GUARDED_BY(mutex_) = 0;
    std::optional<std::string> themefold_ KIT_GUARDED_BY(mutex_);
};

} // namespace pellak
