// The fields typed past their bounds: a person typing on against a field's limit is told once for
// the run of keys it refuses, not once a key.

#include "Crawl.h"

#include "kit/ui/TextEditing.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ToastCenter.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

namespace {

// A field's limit is found by typing: this many keys at most (a field taking them all has none
// the walk meets), then this many more against it.
constexpr int kKeysToTheBound = 240;
constexpr int kKeysPastTheBound = 24;

// Every message toasted so far: shown, showing or waiting.
std::size_t toastsSoFar() {
    const auto& center = kit::ToastCenter::defaultCenter();
    return center.history().size() + center.pendingTexts().size();
}

// One key typed into the field or text view being edited, as the keyboard types it; whether the
// field took it.
bool key(const std::shared_ptr<kit::TextField>& field, const std::shared_ptr<kit::TextView>& text) {
    return field ? field->insertText("8") : text->insertText("8");
}

} // namespace

// The places of the fields drawn that take typing, where a finger reaches them.
static std::vector<kit::Rect> fieldsDrawn() {
    std::vector<kit::Rect> out;
    for (const auto& drawn : drawnViews()) {
        const bool input = std::dynamic_pointer_cast<kit::TextField>(drawn.view) ||
                           std::dynamic_pointer_cast<kit::TextView>(drawn.view);
        if (input && !isEmptyArea(drawn.visible) && drawn.view->userInteractionEnabled &&
            landsOn(centre(drawn.visible), drawn.view)) {
            out.push_back(drawn.visible);
        }
    }
    return out;
}

static std::string fieldKey(const Sight& here, const kit::Rect& place) {
    char at[64];
    std::snprintf(at, sizeof at, " %.0f,%.0f", place.x(), place.y());
    return here.signature + at;
}

// Whether the screen shown draws a field not typed past its bound yet.
bool Crawl::fieldsUntyped(const Sight& here) const {
    if (options_.serversFail || here.alert || !here.page.empty()) {
        return false;
    }
    for (const auto& place : fieldsDrawn()) {
        if (!fieldsTyped_.contains(fieldKey(here, place))) {
            return true;
        }
    }
    return false;
}

// Each field of the screen that takes typing is typed into until it refuses a key, then on past
// its bound: the refused keys bring one message at most (an alert counts as one, and ends the run),
// and so does a run of keys a field takes whole.
void Crawl::typePastBounds(const Road& road, const Sight& here, std::optional<Sight>& current) {
    if (options_.serversFail || here.alert || !here.page.empty()) {
        return;
    }
    std::vector<kit::Rect> places;
    for (const auto& place : fieldsDrawn()) {
        if (fieldsTyped_.insert(fieldKey(here, place)).second) {
            places.push_back(place);
        }
    }
    for (const auto& place : places) {
        if (!current || !backTo(here, *current)) {
            if (!reach(road)) {
                return;
            }
        }
        current.reset(); // typed into, the screen is the road's no more
        const std::size_t laidOver = overlaysShown();
        touch(centre(place));
        rest();
        std::shared_ptr<kit::TextField> field;
        std::shared_ptr<kit::TextView> text;
        for (const auto& drawn : drawnViews()) {
            if (drawn.view->isFirstResponder()) {
                field = std::dynamic_pointer_cast<kit::TextField>(drawn.view);
                text = std::dynamic_pointer_cast<kit::TextView>(drawn.view);
            }
        }
        if (!field && !text) {
            // A field that chooses rather than takes typing (a date's): its chooser closed.
            if (overlaysShown() > laidOver || visibleAlert()) {
                press(Key::Escape);
                rest();
            }
            continue;
        }
        int taken = 0;
        const std::size_t toldAtFirst = toastsSoFar();
        std::size_t toldBefore = toldAtFirst;
        for (; taken < kKeysToTheBound; ++taken) {
            toldBefore = toastsSoFar();
            if (!key(field, text)) {
                break;
            }
        }
        if (taken == kKeysToTheBound) {
            // A field that takes every key may say once that the text grew too long (saving it is
            // what refuses it), not at every key.
            const std::size_t told = toastsSoFar() - toldAtFirst;
            Road typed = road;
            typed.push_back(
                Tap{"typing", "a field typed on for " + std::to_string(taken) + " characters", 0});
            std::printf("crawler %s: %s: %zu messages, every key taken\n", role_.c_str(),
                        describe(typed).c_str(), told);
            if (told > 1) {
                fail(typed, "the field told " + std::to_string(told) + " messages for a run of " +
                                std::to_string(taken) + " keys it took, one a key");
            }
            // A tab's own screen keeps what was typed: the walk goes on in an app started anew.
            if (road.size() == 1) {
                startAgain();
            }
            continue;
        }
        int refused = 1;
        for (; refused < kKeysPastTheBound && !visibleAlert(); ++refused) {
            key(field, text);
        }
        const std::size_t told = toastsSoFar() - toldBefore + (visibleAlert() ? 1 : 0);
        Road typed = road;
        typed.push_back(Tap{"typing", "a field typed past its " + std::to_string(taken) + " characters", 0});
        std::printf("crawler %s: %s: %zu messages for %d refused keys\n", role_.c_str(),
                    describe(typed).c_str(), told, refused);
        if (told > 1) {
            fail(typed, "the field told " + std::to_string(told) + " messages for a run of " +
                            std::to_string(refused) + " refused keys, one a key");
        }
        rest();
        if (auto alert = visibleAlert(); alert && !escapeAlert(typed, *alert)) {
            closeAlert(*alert);
            rest();
        }
        if (road.size() == 1) {
            startAgain();
        }
    }
}

} // namespace pellak::testing::crawl
