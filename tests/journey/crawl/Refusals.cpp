// The steps refused: the steps that change data for good, taken with the servers refusing.

#include "Crawl.h"

#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// Notes the step of a control whose words change data for good, when its words are among those
// taken with the servers refusing; of controls alike (each row's 删除) the first stands for the
// rest.
void Crawl::noteLasting(const Road& road, const Sight& here, const Tap& tap, const std::string& alike,
                        const std::string& option) {
    if (!refusedStep(option.empty() ? tap.words : option)) {
        return;
    }
    const std::string key =
        here.signature + "\n" + (alike.empty() ? tap.kind + " " + tap.words : alike) + "\n" + option;
    if (refusedMet_.insert(key).second) {
        refusedSteps_.push_back({road, tap, option});
    }
}

// The steps noted, each taken from the screen its road shows with the servers refusing every
// request, the deepest first: a step that takes something away for good where nothing refuses
// it (a conversation deleted on the device) comes after those on the screens it leads to.
void Crawl::takeRefusedSteps() {
    // How many screens deep a step's road goes: a swipe, a screenful down and an option stay on
    // the screen.
    auto depth = [](const RefusedStep& step) {
        return std::count_if(step.road.begin(), step.road.end(), [](const Tap& tap) {
            return tap.kind != "swipe" && tap.kind != "scroll" && tap.kind != "option";
        });
    };
    std::stable_sort(refusedSteps_.begin(), refusedSteps_.end(),
                     [&](const RefusedStep& a, const RefusedStep& b) { return depth(a) > depth(b); });
    for (const auto& step : refusedSteps_) {
        takeRefused(step);
        servers_.refuse(options_.serversFail);
    }
}

// Types into each empty input drawn where a finger reaches it (a comment's, a chat's, a form's
// fields), as a person does before sending; the characters a field refuses (letters in a
// number's field) are left out. Answers the text typed, or nothing when no input was empty.
std::string Crawl::fillInputs() {
    static const std::string kTyped = "很好2026";
    bool typed = false;
    for (const auto& drawn : drawnViews()) {
        auto field = std::dynamic_pointer_cast<kit::TextField>(drawn.view);
        auto text = std::dynamic_pointer_cast<kit::TextView>(drawn.view);
        if ((!field && !text) || isEmptyArea(drawn.visible) || !drawn.view->userInteractionEnabled ||
            (field ? !field->displayText().empty() : !text->text().empty()) ||
            !landsOn(centre(drawn.visible), drawn.view)) {
            continue;
        }
        const std::size_t laidOver = overlaysShown();
        touch(centre(drawn.visible));
        if (!drawn.view->isFirstResponder()) {
            // A field that chooses rather than takes typing (a date's): its chooser closed.
            if (overlaysShown() > laidOver || visibleAlert()) {
                press(Key::Escape);
                rest();
            }
            continue;
        }
        for (const auto& character : kit::textediting::characters(kTyped)) {
            if (field) {
                field->insertText(character);
            } else {
                text->insertText(character);
            }
        }
        runUntilIdle();
        typed = true;
    }
    return typed ? kTyped : std::string();
}

// How many pictures that tell of a failure are drawn (Crawler.h).
std::size_t Crawl::failurePicturesDrawn() {
    std::size_t count = 0;
    for (const auto& drawn : drawnViews()) {
        const bool own = dynamic_cast<const kit::ImageView*>(drawn.view.get()) ||
                         dynamic_cast<const kit::Button*>(drawn.view.get());
        if (own && !isEmptyArea(drawn.visible)) {
            const std::string picture = pictureOf(drawn.view);
            count += std::count(crawl::kFailurePictures.begin(), crawl::kFailurePictures.end(), picture);
        }
    }
    return count;
}

// Takes the step with the servers refusing, its inputs filled first, and a confirmation it asks
// for before sending anything given. When it sent the servers anything: it sent each request
// once, the screen says why it did not go through (a toast, an alert, a text drawn anew) and
// shows nothing that tells of success, and nothing the servers keep changed.
void Crawl::takeRefused(const RefusedStep& step) {
    Road next = step.road;
    next.push_back(step.tap);
    if (!reach(step.road)) {
        return;
    }
    const std::string typed = fillInputs();
    auto target = findTarget(step.tap);
    if (!target) {
        std::printf("crawler %s: %s is no longer drawn for its step\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    const Sight before = look(false);
    const std::size_t failuresDrawn = failurePicturesDrawn();
    const std::size_t toastsBefore = toastHistory().size();
    const std::size_t sentBefore = servers_.sent().size();
    const std::string kept = servers_.kept();
    ++taps_;
    servers_.refuse(true);
    act(*target);
    rest();
    const auto alert = visibleAlert();
    std::string option = step.option;
    if (option.empty() && alert && servers_.sent().size() == sentBefore) {
        // Asked to confirm before anything is sent: confirmed.
        for (const auto& title : alert->buttonTitles) {
            if (!closesAlert(title) && alert->buttonTitles.size() > 1) {
                option = title;
                break;
            }
        }
    }
    if (!option.empty()) {
        next.push_back(Tap{"option", option, 0});
        if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), option) ==
                          alert->buttonTitles.end()) {
            std::printf("crawler %s: %s is no longer offered for its step\n", role_.c_str(),
                        describe(next).c_str());
            return;
        }
        tapAlertButton(option);
        rest();
    }
    const Sight after = look(false);
    const auto sent = servers_.sent();
    servers_.refuse(options_.serversFail);
    checkSentOnce(next, sent, sentBefore);
    if (servers_.kept() != kept) {
        fail(next, "with the servers refusing, what they keep changed");
    }
    const bool refused = std::any_of(
        sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
        [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
    if (!refused) {
        std::printf("crawler %s: %s sent the servers nothing to refuse\n", role_.c_str(),
                    describe(next).c_str());
        return;
    }
    // What the screen says now: the toasts since the step, the alert on top, the texts drawn anew
    // on the screen or its page (not those the person typed, nor a time or a count), a picture
    // that tells of a failure drawn anew.
    const auto history = toastHistory();
    std::vector<std::string> said(history.begin() + static_cast<long>(std::min(toastsBefore, history.size())),
                                  history.end());
    if (after.alert) {
        said.push_back(after.alert->title.value_or(""));
        said.push_back(after.alert->message.value_or(""));
    }
    static const std::regex figures(R"(^[\s0-9:.,/%+-]*$)");
    auto addNew = [&](const std::vector<std::string>& now, const std::vector<std::string>& was) {
        for (const auto& text : now) {
            if (std::find(was.begin(), was.end(), text) == was.end() && !std::regex_match(text, figures) &&
                (typed.empty() || text.find(typed) == std::string::npos)) {
                said.push_back(text);
            }
        }
    };
    addNew(after.texts, before.texts);
    addNew(after.pageTexts, before.pageTexts);
    if (failurePicturesDrawn() > failuresDrawn) {
        said.emplace_back("[a picture telling of a failure]");
    }
    said.erase(std::remove(said.begin(), said.end(), std::string()), said.end());
    for (const auto& text : said) {
        for (auto word : crawl::kSuccessWords) {
            if (text.find(word) != std::string::npos) {
                fail(next, "with the servers refusing, the step shows \"" + text + "\"");
            }
        }
    }
    if (said.empty()) {
        fail(next, "with the servers refusing, the step says nothing of it on \"" + after.title + "\"");
    }
    std::printf("crawler %s: %s refused: %s\n", role_.c_str(), describe(next).c_str(),
                said.empty() ? "" : said.front().c_str());
}

} // namespace pellak::testing::crawl
