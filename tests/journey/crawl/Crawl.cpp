// The crawl of one role's app: its run, the findings it reports and the screens it reached.

#include "Crawl.h"

#include "kit/ui/ScreenRegistry.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <string_view>

namespace pellak::testing::crawl {

// Where the screens' pictures go: the build folder's crawler/, or the folder PELLAK_CRAWLER_OUT
// names when the crawler runs (copies of it run side by side each keep their own).
std::filesystem::path crawlerOut() {
    const char* folder = std::getenv("PELLAK_CRAWLER_OUT");
    return folder && *folder ? std::filesystem::path(folder) : std::filesystem::path(PELLAK_CRAWLER_OUT);
}

// The tabs whose roads are walked: every one, or those PELLAK_CRAWL_TABS names by their drawn
// titles, joined by commas (to look again at one part of the app quickly; which screens the walks
// reach is judged on whole walks only).
std::optional<std::set<std::string>> tabsWalked() {
    const char* named = std::getenv("PELLAK_CRAWL_TABS");
    if (!named || !*named) {
        return std::nullopt;
    }
    std::set<std::string> tabs;
    std::string rest = named;
    for (std::size_t comma; (comma = rest.find(',')) != std::string::npos; rest.erase(0, comma + 1)) {
        tabs.insert(rest.substr(0, comma));
    }
    tabs.insert(rest);
    return tabs;
}

Crawl::Crawl(std::string role, std::function<void()> startAnew, Servers servers, Options options)
    : role_(std::move(role)), startAnew_(std::move(startAnew)), servers_(std::move(servers)),
      options_(std::move(options)), folder_(crawlerOut() / role_) {
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
}

void Crawl::walk(bool refusedLater) {
    const auto started = std::chrono::steady_clock::now();
    const auto only = tabsWalked();
    for (const auto& tab : tabTitles()) {
        if (!only || only->contains(tab)) {
            queue_.push_back({Tap{"tab", tab, 0}});
        }
    }
    while (!queue_.empty()) {
        Road road = queue_.front();
        queue_.pop_front();
        expand(road);
    }
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!refusedLater) {
        takeRefused();
    }
}

void Crawl::takeRefused() {
    const auto started = std::chrono::steady_clock::now();
    if (options_.refusedSteps) {
        takeRefusedSteps();
        // A pass at the end, with the servers answering: the counts after a removal.
        if (!options_.serversFail) {
            takeRemovals();
        }
    }
    // A pass at the walk's end, the data changed for good: the deletes taken.
    if (options_.refusedSteps && !options_.serversFail) {
        takeDeletes();
    }
    seconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("crawler %s: %zu screens, %d taps (%d on pages, %d skipped for their words, %zu of their "
                "steps refused), %d lists pulled down, %zu pages, %.0f s\n",
                role_.c_str(), seen_.size(), taps_, pageTaps_, skipped_, refusedSteps_.size(), pulls_,
                shownPages_.size(), seconds_);
    if (!options_.serversFail && options_.coverage && !tabsWalked()) {
        coverage();
    }
    // A pass over the whole walk: the gates met.
    checkGatesMet();
    report();
}

void Crawl::fail(const Road& road, const std::string& what) {
    Finding finding{describe(road), what};
    if (reported_.insert(finding.road + "\n" + what).second) {
        findings_.push_back(std::move(finding));
    }
}

// The known fault the finding is, if it is one.
const crawl::Awaited* Crawl::awaited(const Finding& finding) const {
    for (const auto& entry : crawl::kAwaitedFaults) {
        if (ofRole(entry.role) && startsLike(finding.road, entry.road) &&
            startsLike(finding.what, entry.problem)) {
            return &entry;
        }
    }
    return nullptr;
}

// Whether an entry's role is this walk's: every walk (""), a pass of every role ("failing",
// "offline"), every walk of one role ("teacher") or one walk by its name ("teacher failing").
bool Crawl::ofRole(std::string_view role) const {
    if (role == "failing" || role == "offline") {
        return role_.ends_with(" " + std::string(role));
    }
    return role.empty() || role == role_ || role_.starts_with(std::string(role) + " ");
}

// A text's start, or a pattern (starting with "^") found at its start.
bool Crawl::startsLike(const std::string& text, std::string_view start) {
    if (start.starts_with("^")) {
        return std::regex_search(text, std::regex(std::string(start)));
    }
    return text.starts_with(start);
}

void Crawl::report() {
    for (const auto& problem : takePromptProblems()) {
        fail({Tap{"start", "the app started"}}, problem);
    }
    std::set<const crawl::Awaited*> met;
    for (const auto& finding : findings_) {
        if (const auto* known = awaited(finding)) {
            met.insert(known);
            std::printf("crawler %s: known fault (%.*s): %s: %s\n", role_.c_str(),
                        static_cast<int>(known->fault.size()), known->fault.data(), finding.road.c_str(),
                        finding.what.c_str());
        } else {
            ADD_FAILURE() << role_ << ": " << finding.road << ": " << finding.what;
        }
    }
    // Entries of the faults waiting for a fix that this walk no longer meets: mended, or the
    // road changed; the walks of all roles together tell which.
    for (const auto& entry : crawl::kAwaitedFaults) {
        // The walks of all roles together tell which; the passes with the servers failing
        // meet only some.
        if (!options_.serversFail && ofRole(entry.role) && !met.contains(&entry)) {
            std::printf("crawler %s: known fault not met: %.*s › %.*s\n", role_.c_str(),
                        static_cast<int>(entry.road.size()), entry.road.data(),
                        static_cast<int>(entry.problem.size()), entry.problem.data());
        }
    }
}

// The screens reached against every screen the app can open by name (its router's), and the
// ones a drawn control opens beside them. A screen this walk does not reach is another role's
// walk's or a journey's (held: that walk, or that journey's fixture, fails when it no longer
// shows it), or one no drawn control opens; one of none of these fails, and so does an entry
// of the screens not walked that is wrong: a screen the app's router does not have, or one the
// walk reaches.
void Crawl::coverage() {
    const auto names = kit::ScreenRegistry::shared().names();
    std::set<std::string> all(names.begin(), names.end());
    all.insert(screens_.begin(), screens_.end());
    std::string reached;
    for (const auto& name : screens_) {
        reached += " " + name;
    }
    std::printf("crawler %s: %zu screen classes reached of %zu the app can open:%s\n", role_.c_str(),
                screens_.size(), all.size(), reached.c_str());
    std::string elsewhere;
    std::string missed;
    for (const auto& name : all) {
        if (screens_.contains(name)) {
            continue;
        }
        bool listed = false;
        for (const auto& entry : crawl::kReachedElsewhere) {
            if (entry.screen == name && entry.by != role_) {
                listed = true;
                elsewhere += " " + name + " (" + std::string(entry.by) + ")";
            }
        }
        for (const auto& entry : crawl::kNoOpener) {
            listed = listed || entry.screen == name;
        }
        if (!listed) {
            missed += " " + name;
            ADD_FAILURE() << role_ << ": the screen " << name
                          << " is reached by no walk and no journey (Crawler.h lists who reaches it)";
        }
    }
    for (const auto& entry : crawl::kReachedElsewhere) {
        if (entry.by == role_ && !screens_.contains(std::string(entry.screen))) {
            ADD_FAILURE() << role_ << ": the walk no longer reaches " << entry.screen;
        }
    }
    for (const auto& entry : crawl::kNoOpener) {
        if (screens_.contains(std::string(entry.screen))) {
            ADD_FAILURE() << role_ << ": the walk reaches " << entry.screen
                          << ", listed among the screens no drawn control opens";
        }
        if (!all.contains(std::string(entry.screen))) {
            ADD_FAILURE() << "Crawler.h names " << entry.screen << ", a screen the app does not have";
        }
    }
    std::printf("crawler %s: reached by others:%s\n", role_.c_str(), elsewhere.c_str());
    if (role_ == "student") {
        for (const auto& entry : crawl::kNoOpener) {
            std::printf("crawler: no drawn control opens %.*s: %.*s\n", static_cast<int>(entry.screen.size()),
                        entry.screen.data(), static_cast<int>(entry.why.size()), entry.why.data());
        }
    }
    if (!missed.empty()) {
        std::printf("crawler %s: reached by none:%s\n", role_.c_str(), missed.c_str());
    }
}

} // namespace pellak::testing::crawl
