// The checks of each screen the walk meets: its texts, its pages, its look, the requests a tap sent.

#include "Crawl.h"

#include <httplib.h>

#include "kit/foundation/FileManager.h"
#include "kit/render/LookCheck.h"
#include "kit/web/WebFileAccess.h"
#include "kit/web/WebView.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// The servers that keep data (not those of pages, pictures and files).
bool Crawl::dataServer(const std::string& server) {
    return server == "route" || server == "rest" || server == "records" || server == "alternate-records" ||
           server == "buy";
}

// One tap asks the servers for each thing once: the same route of a data server twice is a
// doubled send (two comments, two payments) or a doubled load. Pages, pictures and uploads
// come in numbers.
void Crawl::checkSentOnce(const Road& road, const std::vector<std::string>& sent, std::size_t from) {
    std::map<std::string, int> times;
    for (std::size_t i = from; i < sent.size(); ++i) {
        const auto server = sent[i].substr(0, sent[i].find(' '));
        const bool again = std::any_of(crawl::kSentAgain.begin(), crawl::kSentAgain.end(),
                                       [&](const crawl::SentAgain& entry) { return entry.route == sent[i]; });
        if (!again && dataServer(server)) {
            ++times[sent[i]];
        }
    }
    for (const auto& [route, count] : times) {
        if (count > 1) {
            fail(road, "one tap sent " + route + " " + std::to_string(count) + " times");
        }
    }
}

void Crawl::checkTexts(const Road& road, const Sight& sight, const std::vector<std::string>& toasts) {
    for (const auto& text : sight.texts) {
        if (holdsEnglish(text)) {
            fail(road, "English text on \"" + sight.title + "\": \"" + text + "\"");
        }
        if (saysNotFound(text)) {
            fail(road, "\"" + sight.title + "\" says not found: \"" + text + "\"");
        }
    }
    for (const auto& text : toasts) {
        if (holdsEnglish(text, 1)) {
            fail(road, "English toast: \"" + text + "\"");
        }
    }
    if (sight.alert) {
        for (const auto& title : sight.alert->buttonTitles) {
            if (holdsEnglish(title, 1)) {
                fail(road, "English button on \"" + sight.title + "\": \"" + title + "\"");
            }
        }
    }
    // The words of the controls drawn, once for each way the screen reads.
    std::string reads = sight.signature;
    for (const auto& text : sight.texts) {
        reads += "\n" + text;
    }
    if (controlsRead_.insert(reads).second) {
        for (const auto& target : targetsDrawn()) {
            const auto& words = target.tap.words;
            const bool control = target.tap.kind != "row" && target.tap.kind != "cell";
            if (control && !(words.starts_with("[") && words.ends_with("]")) && holdsEnglish(words, 1)) {
                fail(road, "English control on \"" + sight.title + "\": \"" + words + "\"");
            }
        }
        for (const auto& title : page::engine() ? page::formButtons() : std::vector<std::string>()) {
            if (holdsEnglish(title, 1)) {
                fail(road, "English button on the page of \"" + sight.title + "\": \"" + title + "\"");
            }
        }
    }
    for (const auto& text : sight.pageTexts) {
        if (holdsEnglish(text)) {
            fail(road, "English text on the page of \"" + sight.title + "\": \"" + text + "\"");
        }
        if (saysNotFound(text)) {
            fail(road, "the page of \"" + sight.title + "\" says not found: \"" + text + "\"");
        }
    }
    if (page::engine() && sight.pageTexts.empty() && !sight.alert) {
        fail(road, "\"" + sight.title + "\" shows a blank page: " + page::address());
    }
}

// The page each web view drawn shows: served, and not empty. Answers whether one is drawn.
bool Crawl::checkPages(const Road& road, const Sight& sight) {
    bool drawnPage = false;
    for (const auto& drawn : drawnViews()) {
        auto web = std::dynamic_pointer_cast<kit::WebView>(drawn.view);
        if (!web || drawn.visible.width() * drawn.visible.height() < 100 * 100) {
            continue;
        }
        drawnPage = true;
        const std::string address = web->request().value_or("");
        if (address.empty() || address == "about:blank") {
            fail(road, "\"" + sight.title + "\" shows a web page with nothing loaded");
            continue;
        }
        shownPages_.insert(address.substr(0, address.find('?')));
        if (options_.serversFail) {
            continue; // what the servers serve is judged on the walk with them answering
        }
        const std::string problem = pageProblem(address);
        if (!problem.empty()) {
            fail(road, "\"" + sight.title + "\" shows " + address + ": " + problem);
        }
    }
    if (!options_.serversFail) {
        checkPageParts(road, sight);
    }
    return drawnPage;
}

// What the page shown on top takes from elsewhere to be drawn and to work (its pictures, its
// styles, its scripts: the bridge's among them) is served too.
void Crawl::checkPageParts(const Road& road, const Sight& sight) {
    static const std::regex part(
        R"(<(?:img|script)\b[^>]*\ssrc=["']([^"']+)["']|<link\b[^>]*\shref=["']([^"']+)["'])");
    const std::string document = page::html();
    for (auto it = std::sregex_iterator(document.begin(), document.end(), part); it != std::sregex_iterator();
         ++it) {
        const std::string link = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        if (link.starts_with("data:")) {
            continue;
        }
        const std::string address = page::resolved(link);
        const std::string problem = pageProblem(address.substr(0, address.find('#')));
        if (!problem.empty()) {
            fail(road,
                 "the page of \"" + sight.title + "\" takes " + link + " (" + address + "): " + problem);
        }
    }
}

std::string Crawl::pageProblem(const std::string& address) {
    auto known = pages_.find(address);
    if (known != pages_.end()) {
        return known->second;
    }
    std::string problem;
    static const std::regex local(R"(^http://127\.0\.0\.1:(\d+)(/[^#]*)?)");
    std::smatch match;
    if (kit::WebFileAccess::isFileAddress(address)) {
        auto file = kit::WebFileAccess::allowedFile(address);
        auto html = file ? kit::FileManager::readText(*file) : std::nullopt;
        problem = !html ? "the file is not there" : html->empty() ? "the file is empty" : "";
    } else if (std::regex_search(address, match, local)) {
        httplib::Client client("127.0.0.1", std::stoi(match[1]));
        client.set_connection_timeout(5);
        client.set_read_timeout(10);
        const std::string path = match[2].matched ? match[2].str() : "/";
        auto reply = client.Get(path.c_str());
        if (!reply) {
            problem = "no answer";
        } else if (reply->status != 200) {
            problem = "answered " + std::to_string(reply->status) + " " + reply->body.substr(0, 60);
        } else if (reply->body.find_first_not_of(" \t\r\n") == std::string::npos) {
            problem = "a blank page";
        } else if (saysNotFound(reply->body)) {
            problem = "the page says not found";
        }
    } else {
        problem = "a page outside the servers";
    }
    pages_[address] = problem;
    std::printf("crawler %s: page %s: %s\n", role_.c_str(), address.c_str(),
                problem.empty() ? "served" : problem.c_str());
    return problem;
}

// A screen seen for the first time: every check, and its picture saved. Answers whether it
// was new.
bool Crawl::visit(const Road& road, const Sight& sight, bool walkOn) {
    noteFiguresShown(road, sight);
    const auto taps = static_cast<std::size_t>(
        std::count_if(road.begin(), road.end(), [](const Tap& tap) { return tap.kind != "scroll"; }));
    // A screen first met from a tab's row shown in place is looked at and left; met again where
    // a screen's own row opens it, it is walked from there.
    const bool walkNow = walkOn && taps <= options_.depth + 1 && !sight.alert;
    if (!seen_.insert(sight.signature).second) {
        if (walkNow && queued_.insert(sight.signature).second) {
            queue_.push_back(road);
        }
        return false;
    }
    if (!sight.alert && !sight.screen.empty()) {
        screens_.insert(sight.screen);
        noteShownScreens(screens_);
    }
    for (const auto& problem : kit::render::lookProblems()) {
        if (!knownLookProblem(problem)) {
            fail(road, "\"" + sight.title + "\": " + problem);
        }
    }
    // The tests' browser engine draws no page: what a page shows is judged by its address.
    if (!checkPages(road, sight) && sight.texts.empty() && plainShare(sight.picture) > 0.97) {
        fail(road, "a blank screen");
    }
    for (const auto& problem : settledProblems(sight)) {
        fail(road, "\"" + sight.title + "\": " + problem);
    }
    save(sight);
    if (walkNow) {
        queued_.insert(sight.signature);
        queue_.push_back(road);
    }
    return true;
}

void Crawl::save(const Sight& sight) {
    std::string name = fileName(sight.title + (sight.alert ? "" : sight.keyboard ? " (keyboard)" : ""));
    int& count = names_[name];
    if (++count > 1) {
        name += " " + std::to_string(count);
    }
    if (!sight.picture) {
        return;
    }
    saveQuickPng(*sight.picture, folder_ / (name + ".png"));
}

// What the screen shows further down, or as one of its tabs shows it: the checks of a screen
// seen, and its picture saved, named with the note.
void Crawl::checkShown(const Road& road, const Sight& shown, const std::string& note) {
    noteFiguresShown(road, shown);
    checkTexts(road, shown, {});
    for (const auto& problem : kit::render::lookProblems()) {
        if (!knownLookProblem(problem)) {
            fail(road, "\"" + shown.title + "\": " + problem);
        }
    }
    for (const auto& problem : settledProblems(shown)) {
        fail(road, "\"" + shown.title + "\": " + problem);
    }
    Sight named = shown;
    named.title += note;
    save(named);
}

} // namespace pellak::testing::crawl
