#pragma once
// The look check of every screen a journey saves: a label drawn cut, an area no view paints, or a
// pushed screen without its bar, title and back arrow fails the journey.

#include "kit/render/LookCheck.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pellak::testing {

// Problems known and waiting for their fix, each matched by the start of its description. Remove
// an entry with its fix; add none for a problem that can be fixed now.
inline const std::vector<std::string_view> kKnownLookProblems = {
    // Not a fault: a local page opened with its navigation bar hidden draws its own bar and back
    // button inside the page, which the browser engine shows and the renderer does not see.
    "pushed screen WebViewCon without its bar, title, back arrow",
    "pushed screen VornWebViewController without its bar, title, back arrow",
    // Not a fault: the login screen hides the navigation bar wherever it shows; a page that sends
    // the person to it (after a password reset) pushes it, and logging in leaves it.
    "pushed screen LoginCon without its bar, title, back arrow",
    // Not a fault: another user's page opened by a page's command knows the user by id alone and
    // keeps the opener's title, which a page has none of.
    "pushed screen OtherHomeCon without its title",
    // Not a fault: the scanner that applies to a club by its code has no title of its own; its
    // bar carries the back arrow over the camera.
    "pushed screen OrgMoreScanController without its title",
    // Not a fault: while a search is typed the market hides its navigation bar and raises the
    // search bar under the status bar; leaving the search brings the bar back.
    "pushed screen MarketMainCon without its bar, title, back arrow",
    // Not a fault: the same keyword entry on the organiser's participant lists; a tap on the dimmed
    // list or the closing keyboard brings the bar back.
    "pushed screen TestSignManager without its bar, title, back arrow",
    "pushed screen InUseCheckManager without its bar, title, back arrow",
    "pushed screen InUseSignUpManager without its bar, title, back arrow",
    "pushed screen InUseExceptionManager without its bar, title, back arrow",
};

inline bool knownLookProblem(const std::string& description) {
    for (std::string_view known : kKnownLookProblems) {
        if (description.starts_with(known)) {
            return true;
        }
    }
    return false;
}

// Fails the running test on each of the problems found, naming the picture saved.
inline void expectLooksRight(const std::string& picture,
                             const std::vector<kit::render::LookProblem>& problems) {
    for (const auto& problem : problems) {
        const std::string description = problem.description();
        if (!knownLookProblem(description)) {
            ADD_FAILURE() << picture << ".png: " << description;
        }
    }
}

} // namespace pellak::testing
