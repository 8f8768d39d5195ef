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
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// Notes the step of a control whose words change data for good, when its words are among those
// taken with the servers refusing; of controls alike (each row's 删除) the first stands for the
// rest.
void Crawl::noteLasting(const Road& road, const Sight& here, const Tap& tap, const std::string& alike,
                        const std::string& option) {
    if (!refusedStep(option.empty() ? tap.words : option) ||
        (paysBehindPassword(tap.words) && options_.payPassword.empty())) {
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
    // Each step twice: refused with a server error, which the app takes for servers it cannot
    // reach, and refused in the servers' own words, each family's envelope with its error code and
    // message, which the screens answer in words of their own.
    // A step that sent the servers nothing was done on the device alone (a conversation deleted
    // there): it is not there to take again.
    for (const auto& step : refusedSteps_) {
        const bool sent = takeRefused(step, Refusing::WithServerError);
        servers_.refuse(answering());
        if (sent) {
            takeRefused(step, Refusing::InTheirWords);
            servers_.refuse(answering());
        }
    }
}

Crawl::Refusing Crawl::answering() const {
    return options_.serversFail ? Refusing::WithServerError : Refusing::No;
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
        // The input being typed into is typed on after what it holds (a reply's "回复 name:").
        const bool filled = field ? !field->displayText().empty() : text && !text->text().empty();
        if ((!field && !text) || isEmptyArea(drawn.visible) || !drawn.view->userInteractionEnabled ||
            (filled && !drawn.view->isFirstResponder()) || !landsOn(centre(drawn.visible), drawn.view)) {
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

// Whether the text typed is still held by an input drawn, or drawn on the screen.
bool Crawl::typedShown(const std::string& typed, const Sight& sight) {
    for (const auto& drawn : drawnViews()) {
        auto field = std::dynamic_pointer_cast<kit::TextField>(drawn.view);
        auto text = std::dynamic_pointer_cast<kit::TextView>(drawn.view);
        if (!isEmptyArea(drawn.visible) && ((field && field->text().find(typed) != std::string::npos) ||
                                            (text && text->text().find(typed) != std::string::npos))) {
            return true;
        }
    }
    return std::any_of(sight.texts.begin(), sight.texts.end(),
                       [&](const std::string& shown) { return shown.find(typed) != std::string::npos; });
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

// Takes the step with the servers refusing, its inputs filled first (and a picture chosen, where
// the step sent nothing without one), and a confirmation it asks for before sending anything
// given. When it sent the servers anything, which it answers: it sent each request once, the
// screen says why it did not go through (a toast, an alert, a text drawn anew) and shows nothing
// that tells of success, and nothing the servers keep changed.
bool Crawl::takeRefused(const RefusedStep& step, Refusing refusing, bool withPicture) {
    Road next = step.road;
    next.push_back(step.tap);
    lastRoad_ = next;
    const std::string servers = refusing == Refusing::InTheirWords
                                    ? "with the servers refusing in their own words"
                                    : "with the servers refusing";
    if (!reach(step.road)) {
        return false;
    }
    const std::string typed = fillInputs();
    auto target = findTarget(step.tap);
    if (!target) {
        std::printf("crawler %s: %s is no longer drawn for its step\n", role_.c_str(),
                    describe(next).c_str());
        return false;
    }
    const Sight before = look(false);
    const std::size_t failuresDrawn = failurePicturesDrawn();
    const std::size_t toastsBefore = toastHistory().size();
    std::size_t sentBefore = servers_.sent().size();
    std::string kept = servers_.kept();
    std::string held = servers_.held();
    const std::size_t laidOver = overlaysShown();
    std::set<std::string> drawnBefore;
    for (const auto& shown : targetsDrawn()) {
        drawnBefore.insert(placeOf(shown));
    }
    ++taps_;
    // A step a sheet offers is refused once the sheet shows: what it offers may hang on what the
    // servers answer as it opens (whether the person is on the blacklist already).
    const bool fromSheet = !step.option.empty();
    if (!fromSheet) {
        servers_.refuse(refusing);
    }
    if (withPicture) {
        if (!choosePicture(before.signature) || !(target = findTarget(step.tap))) {
            servers_.refuse(answering());
            std::printf("crawler %s: %s takes no picture for its step\n", role_.c_str(),
                        describe(next).c_str());
            return false;
        }
        next.insert(next.end() - 1, Tap{"picture", "a picture chosen", 0});
    }
    act(*target);
    rest();
    const bool payment = paysBehindPassword(step.tap.words);
    if (payment && !typePayPassword(next, drawnBefore)) {
        servers_.refuse(answering());
        return false;
    }
    // Takes the option of the alert or sheet on top; false when it is not offered.
    auto choose = [&](const std::string& option) {
        next.push_back(Tap{"option", option, 0});
        const auto alert = visibleAlert();
        if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), option) ==
                          alert->buttonTitles.end()) {
            servers_.refuse(answering());
            std::printf("crawler %s: %s is no longer offered for its step\n", role_.c_str(),
                        describe(next).c_str());
            return false;
        }
        tapAlertButton(option);
        rest();
        return true;
    };
    if (fromSheet) {
        sentBefore = servers_.sent().size();
        kept = servers_.kept();
        held = servers_.held();
        servers_.refuse(refusing);
        if (!choose(step.option)) {
            return false;
        }
    }
    // Asked to confirm before anything is sent, by an alert of the app's own (a window of its own
    // over the screen, drawing its buttons): confirmed.
    if (!visibleAlert() && servers_.sent().size() == sentBefore && overlaysShown() > laidOver) {
        for (const auto& shown : targetsDrawn()) {
            if (shown.tap.kind == "button" && (shown.tap.words == "确认" || shown.tap.words == "确定") &&
                !drawnBefore.contains(placeOf(shown))) {
                next.push_back(shown.tap);
                act(shown);
                rest();
                break;
            }
        }
    }
    // Asked to confirm before anything is sent: confirmed.
    if (const auto alert = visibleAlert();
        alert && alert->buttonTitles.size() > 1 && servers_.sent().size() == sentBefore) {
        for (const auto& title : alert->buttonTitles) {
            if (!closesAlert(title)) {
                if (!choose(title)) {
                    return false;
                }
                break;
            }
        }
    }
    const Sight after = look(false);
    lastRoad_ = next;
    const auto sent = servers_.sent();
    servers_.refuse(answering());
    checkSentOnce(next, sent, sentBefore);
    if (servers_.kept() != kept) {
        fail(next, servers + ", what they keep changed");
    }
    const bool refused = std::any_of(
        sent.begin() + static_cast<long>(std::min(sentBefore, sent.size())), sent.end(),
        [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
    if (!refused) {
        if (!withPicture && pictureControls_.contains(before.signature)) {
            // Held back for want of a picture (a post, a good): taken again with one chosen.
            return takeRefused(step, refusing, true);
        }
        std::printf("crawler %s: %s sent the servers nothing to refuse\n", role_.c_str(),
                    describe(next).c_str());
        return false;
    }
    // Nor what the device keeps: each store as it was.
    std::istringstream wasHeld(held);
    std::istringstream nowHeld(servers_.held());
    for (std::string was, now; std::getline(wasHeld, was) && std::getline(nowHeld, now);) {
        const std::string store = was.substr(0, was.find(':'));
        if (was != now && !heldOnRefusal(before.screen, store)) {
            fail(next, servers + ", " + store + " on the device changed");
        }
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
                fail(next, servers + ", the step shows \"" + text + "\"");
            }
        }
    }
    // What the person typed stays on the screen the step was taken on, to be sent again: in its
    // input (a password's too, drawn as dots) or drawn (a message kept to be sent again).
    if (!typed.empty() && after.screen == before.screen && !after.alert &&
        !heldOnRefusal(before.screen, "typed") && !typedShown(typed, after)) {
        fail(next, servers + ", \"" + after.title + "\" no longer shows what was typed");
    }
    if (said.empty()) {
        fail(next, servers + ", the step says nothing of it on \"" + after.title + "\"");
    }
    // A payment refused leaves the person on its screen, to pay again, with the sheet gone and the
    // password typed with it (its boxes empty when it next comes up).
    if (payment && (after.stacked != before.stacked || after.screen != before.screen)) {
        fail(next, servers + ", the payment's screen gave way to \"" + after.title + "\"");
    } else if (payment) {
        const auto drawn = targetsDrawn();
        if (std::any_of(drawn.begin(), drawn.end(), [&](const Target& shown) {
                return shown.tap.words == "完成" && !drawnBefore.contains(placeOf(shown));
            })) {
            fail(next, servers + ", the pay sheet stays over \"" + after.title + "\"");
        }
    }
    std::printf("crawler %s: %s refused%s: %s\n", role_.c_str(), describe(next).c_str(),
                refusing == Refusing::InTheirWords ? " in the servers' words" : "",
                said.empty() ? "" : said.front().c_str());
    return true;
}

// Types the person's pay password on the pad of the pay sheet the step brought up, a key at a
// time, and sends it by the sheet's 完成; false (a fault noted) when no pad or 完成 came with the
// sheet. The road names the password without its digits.
bool Crawl::typePayPassword(Road& next, const std::set<std::string>& drawnBefore) {
    auto drawnAnew = [&](const std::string& words) -> std::optional<Target> {
        for (auto& shown : targetsDrawn()) {
            if (shown.tap.kind == "button" && shown.tap.words == words &&
                !drawnBefore.contains(placeOf(shown))) {
                return shown;
            }
        }
        return std::nullopt;
    };
    next.push_back(Tap{"password", "the pay password typed", 0});
    for (const char digit : options_.payPassword) {
        const auto key = drawnAnew(std::string(1, digit));
        if (!key) {
            fail(next, "the pay sheet brought no pad to type the pay password on");
            return false;
        }
        act(*key);
    }
    rest();
    const auto done = drawnAnew("完成");
    if (!done) {
        fail(next, "the pay sheet offers no 完成 to pay with the password typed");
        return false;
    }
    next.push_back(done->tap);
    act(*done);
    rest();
    return true;
}

// Chooses a picture of the person's own by the control of the screen that asks for pictures from
// the albums (and the option of the sheet it brings up); false when that is no longer offered.
bool Crawl::choosePicture(const std::string& screen) {
    const auto found = pictureControls_.find(screen);
    auto control = found == pictureControls_.end() ? std::nullopt : findTarget(found->second.tap);
    if (!control) {
        return false;
    }
    const int asks = chooser.asks;
    chooser.choosing = true;
    act(*control);
    rest();
    if (const auto& option = found->second.option; !option.empty()) {
        const auto alert = visibleAlert();
        if (alert && std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), option) !=
                         alert->buttonTitles.end()) {
            tapAlertButton(option);
            rest();
        }
    }
    chooser.choosing = false;
    return chooser.asks != asks;
}

} // namespace pellak::testing::crawl
