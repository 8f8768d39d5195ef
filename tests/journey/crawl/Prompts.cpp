// The prompts the app lays over the screen as it starts (the newer version offered, the first-use
// tips): each is tried with Escape before its own way out is tapped, as every overlay of the walk
// is.

#include "Crawl.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// What the prompts did wrong since the crawl last reported, each once.
std::vector<std::string>& promptProblems() {
    static std::vector<std::string> problems;
    return problems;
}

void note(const std::string& problem) {
    auto& problems = promptProblems();
    if (std::find(problems.begin(), problems.end(), problem) == problems.end()) {
        problems.push_back(problem);
    }
}

} // namespace

void passStartPrompts(bool signedInNow) {
    // The newer version offered: one a person may put off (以后再说) is put off by Escape too; a
    // forced update keeps the key to itself.
    if (waitDrawn("发现新版本", 4) && isDrawn("以后再说")) {
        press(Key::Escape);
        rest();
        if (isDrawn("发现新版本")) {
            note("Escape does not put off \"发现新版本\", which offers 以后再说");
            tapOn("以后再说");
            rest();
        }
    }
    // The first-use tips, after the sign-in: Escape moves them on as a tap does.
    for (int i = 0;
         signedInNow && i < 8 && waitFor([] { return isPictureDrawn("tipsCancle"); }, i == 0 ? 4 : 2); ++i) {
        const Sight before = look();
        press(Key::Escape);
        rest();
        if (isPictureDrawn("tipsCancle") && differing(before, look()) == 0) {
            note("Escape does not move the first-use tips on");
            tapImage("tipsCancle");
            rest();
        }
    }
}

std::vector<std::string> takePromptProblems() {
    return std::exchange(promptProblems(), {});
}

} // namespace pellak::testing::crawl
