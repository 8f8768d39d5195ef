#pragma once
// VersionUpdateView: the dialog over the whole window that tells of a newer app version, lists
// what is new and offers "更新" (the download page) and, for a small step, "以后再说". A step of
// ten or more in the version number is forced: only "更新", and nothing closes the dialog.

#include "kit/ui/View.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kit {
class Button;
}

namespace pellak {

class VersionUpdateView : public kit::View {
public:
    using kit::View::View;

    std::string updateVerSion;
    std::vector<std::string> updateContent;
    std::string updateStr;
    long localeVersion = 0;
    long remoteVersion = 0;
    std::function<void()> CancleButtonClick;

    std::shared_ptr<kit::View> card;
    std::shared_ptr<kit::Button> laterButton; // nothing for a forced update
    std::shared_ptr<kit::Button> updateButton;

    // The notes of a new version, one line a label: at most ServerTexts::kMostUpdateLines lines of
    // ServerTexts::kUpdateLine each, cut as ServerTexts.h says; none for no notes.
    static std::vector<std::string> updateLines(std::string_view notes);
    // a x 100 + b x 10 + c of the first three dot-separated parts; nothing with fewer parts.
    static std::optional<long> versionNumber(const std::string& version);
    // The server's version record against the running version: the dialog to show, or nothing
    // (no newer version, or a version that cannot be read).
    static std::shared_ptr<VersionUpdateView> dialogFor(const kit::Value& reply,
                                                        const std::string& appVersion);

    void updateUI();
    void updateClick();
    void cancleClick();
};

} // namespace pellak
