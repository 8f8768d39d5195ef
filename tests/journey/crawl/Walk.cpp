// The walk: each screen's controls tapped, breadth first from the tabs, and what each tap did judged.

#include "Crawl.h"

#include "kit/ui/Button.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace pellak::testing::crawl {

// The texts drawn within the area.
static std::vector<std::string> textsWithin(const kit::Rect& area) {
    std::vector<std::string> out;
    for (const auto& drawn : drawnTexts()) {
        const kit::Point at = centre(drawn.frame);
        if (!isEmptyArea(drawn.frame) && at.x >= area.x() && at.x < area.x() + area.width() &&
            at.y >= area.y() && at.y < area.y() + area.height()) {
            out.push_back(drawn.text);
        }
    }
    return out;
}

// The texts of the tile one of a strip is, but its buttons' (a member's position on its tile): those
// drawn in the view holding it apart from the row, else those the row draws in its column from its
// top down (a club's name under its picture).
static std::vector<std::string> stripTileTexts(const Target& target) {
    const auto cell = cellOf(target);
    auto control = hitViewAt(target.point);
    while (control && control != cell && !dynamic_cast<const kit::Control*>(control.get()) &&
           control->gestureRecognizers().empty()) {
        control = control->superview();
    }
    auto tile = control && control != cell ? control->superview() : nullptr;
    const bool ownTile = tile && tile != cell && tile->superview() != cell && tile->isDescendantOf(cell);
    std::vector<std::string> texts;
    for (const auto& drawn : drawnTexts()) {
        if (!cell || isEmptyArea(drawn.frame) || !drawn.view->isDescendantOf(ownTile ? tile : cell)) {
            continue;
        }
        bool onAButton = false;
        for (auto up = drawn.view; up && up != cell; up = up->superview()) {
            onAButton = onAButton || (dynamic_cast<const kit::Button*>(up.get()) && up != control);
        }
        const double x = centre(drawn.frame).x;
        const bool inColumn = x >= target.frame.x() && x < target.frame.x() + target.frame.width() &&
                              drawn.frame.y() >= target.frame.y();
        if (!onAButton && (ownTile || inColumn)) {
            texts.push_back(drawn.text);
        }
    }
    return texts;
}

// Taps the control and checks what it did; answers the screen shown at the end, or nothing
// when the walk has to find its way back to the road's screen again.
std::optional<Sight> Crawl::tryTap(const Road& road, const Sight& before, const Target& target) {
    Road next = road;
    next.push_back(target.tap);
    lastRoad_ = next;
    ++taps_;
    pageTaps_ += target.tap.kind == "link" || target.tap.kind == "form" ? 1 : 0;
    const int asks = chooser.asks;
    // An address handed to the desktop (its browser opens it) is something done, as the file
    // chooser opening is.
    const std::size_t opened = kit::Application::shared().openedURLs().size();
    std::size_t sentBefore = servers_.sent().size();
    // The page a link leads to, as the browser resolves it against the page shown.
    const std::string leadsTo = target.tap.kind == "link" && leadsToPage(target.address)
                                    ? linkPath(page::resolved(target.address))
                                    : std::string();
    const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
    // A control inside a row (a head, a name, a picture) opens what is the row's, its item or its
    // person (named by the row's name, which other rows may draw too), or what its tile in the row
    // names, unless it is one of a strip of items of their own.
    const bool inCell = !row && !target.cellClass.empty() && target.tap.kind != "swipe";
    const bool inStrip = inCell && oneOfAStrip(target);
    const bool inRow = inCell && !inStrip;
    auto item = (row || inRow) && target.option.empty() ? ownTexts(target) : std::vector<std::string>();
    // One of a strip (a member's head in a grid, a club's tile in a row) opens what its own tile
    // names.
    for (auto& text : inStrip&& target.option.empty() ? stripTileTexts(target) : std::vector<std::string>()) {
        if (characters(text) >= 2 && std::find(item.begin(), item.end(), text) == item.end()) {
            item.push_back(std::move(text));
        }
    }
    const std::string person = inRow && !item.empty() ? rowName(cellOf(target)) : std::string();
    if (!person.empty() && std::find(item.begin(), item.end(), person) == item.end()) {
        item.push_back(person);
    }
    for (auto& text : inRow && !item.empty() ? tileTexts(target) : std::vector<std::string>()) {
        if (characters(text) >= 2 && std::find(item.begin(), item.end(), text) == item.end()) {
            item.push_back(std::move(text));
        }
    }
    const bool entry = row && !item.empty() && menuRow(target);
    // The figures (prices, counts) the row, or the panel tapped in it (a good's, beside another's),
    // shows.
    const auto cell = target.option.empty() && (row || inCell) ? cellOf(target) : nullptr;
    const auto figures = !cell ? std::vector<std::string>()
                         : row ? allTexts(cell)
                               : textsWithin(target.frame);
    // The kinds the row marks its item (found, lost).
    const auto kinds =
        row && target.option.empty() && cell ? kindsMarked(cell) : std::map<std::string, std::string>();
    const bool unnamed = !item.empty() && opensUnnamed(before.title, target, item);
    // A row's unread mark, and the count on the tab the road starts from: reading lowers both.
    const auto mark = row && target.option.empty() ? unreadMark(target) : std::nullopt;
    const auto tabCount = mark ? tabBadge(road.front().words) : std::nullopt;
    // What the tap may read: one item, or those the row marks unread.
    itemsOpened_ += mark.value_or(1);
    // The counts drawn here and what the device keeps, to tell a read the app recorded on the
    // device but left counted.
    const auto countsBefore = options_.serversFail || !countsShown(before.title)
                                  ? std::map<std::string, long>()
                                  : countsDrawn(before.title);
    const bool countsHere = std::any_of(countsBefore.begin(), countsBefore.end(),
                                        [](const auto& count) { return count.second > 0; });
    const std::string heldBefore = countsHere ? servers_.held() : std::string();
    const std::size_t laidOver = overlaysShown();
    // The picture of a strip or grid tapped, which opens the viewer at itself.
    const auto picture = inStrip && target.option.empty() ? pictureTapped(target) : nullptr;
    // A control that may be a tab of the screen, showing other rows in place: the rows drawn
    // before it, to tell those it shows anew.
    const bool mayShowRows =
        target.option.empty() && !options_.serversFail && !inPlace_ &&
        (target.tap.kind == "button" || target.tap.kind == "item" || target.tap.kind == "view");
    const auto rowsBefore = mayShowRows ? rowsDrawn() : std::set<std::string>();
    const auto placesBefore = mayShowRows ? controlPlaces() : std::set<std::string>();
    act(target);
    rest();
    alertOptions_.clear();
    if (!target.option.empty()) {
        // An option of the alert or sheet the tap brought up: what it does is judged as the
        // tap's, against the screen under the alert.
        auto alert = visibleAlert();
        if (!alert || std::find(alert->buttonTitles.begin(), alert->buttonTitles.end(), target.option) ==
                          alert->buttonTitles.end()) {
            return std::nullopt;
        }
        next.push_back(Tap{"option", target.option, 0});
        sentBefore = servers_.sent().size();
        tapAlertButton(target.option);
        rest();
    }
    Sight after = look();
    // A viewer is laid over the screen (a screen pushed, a club's page, shows pictures of its own).
    if (picture && !after.alert && overlaysShown() > laidOver) {
        checkViewer(next, picture);
    }
    noteShownScreens(screens_); // a sheet over the screen, taken for its keyboard, included
    noteGates(after);
    if (!leadsTo.empty() && linkPath(page::address()) != leadsTo) {
        fail(next, "the link does not open " + leadsTo + ": \"" + after.title + "\" shows " +
                       (page::address().empty() ? std::string("no page") : page::address()));
    }
    const auto history = toastHistory();
    const std::vector<std::string> toasts(
        history.begin() + static_cast<long>(std::min(before.toasts, history.size())), history.end());
    checkTexts(next, after, toasts);
    const auto sentNow = servers_.sent();
    checkSentOnce(next, sentNow, sentBefore);
    if (after.alert && !before.alert) {
        outcome_ = "alert " + after.title;
        if (target.option.empty()) {
            for (const auto& option : after.alert->buttonTitles) {
                if (lasting(option)) {
                    // An alert's one button only closes it, whatever it reads.
                    if (after.alert->buttonTitles.size() > 1) {
                        noteLasting(road, before, target.tap, target.alike, option);
                    }
                } else if (!closesAlert(option)) {
                    alertOptions_.push_back(option);
                }
            }
        }
        // An alert or a sheet takes the keyboard down with it, and it stays down when they go:
        // the screen under them is the same.
        auto closed = [&](const Sight& now) {
            const bool keyboardWent = before.keyboard && !now.keyboard;
            return backToSame(before, now) || (keyboardWent && backToSame(withoutKeyboard(before), now));
        };
        visit(next, after, false);
        // Escape closes the alert or sheet, and it alone: tried each time one shows (the same
        // words may come from another screen's alert), before its own way out is tapped.
        press(Key::Escape);
        rest();
        if (Sight now = look(); closed(now)) {
            return now;
        } else {
            fail(next, "Escape does not close \"" + after.title + "\" alone: " + unlike(before, now));
            if (now.signature != after.signature) {
                saveTrap(next, before, now);
                startAgain();
                return std::nullopt;
            }
        }
        closeAlert(*after.alert);
        rest();
        Sight now = look();
        if (!closed(now)) {
            fail(next, "closing the alert, " + unlike(before, now));
            saveTrap(next, before, now);
            startAgain();
            return std::nullopt;
        }
        return now;
    }
    // The keyboard coming up for a field of the same screen is a change drawn, and so is the
    // keyboard going down when a tap on the same screen ends the editing.
    const bool typing = after.title == before.title && after.keyboard && !before.keyboard;
    // A control that asked for pictures from the albums: a step on its screen that needs one has
    // it chosen first.
    if (chooser.asks != asks) {
        pictureControls_.try_emplace(before.signature, PictureControl{target.tap, target.option});
    }
    // A pass over what a row's control (a comment's 回复) brought up on the screen: the steps it
    // offers there (sending the reply) are noted for the steps refused, two taps deep.
    if (typing && target.option.empty() && (row || !target.cellClass.empty())) {
        for (const auto& shown : targetsDrawn()) {
            noteLasting(next, after, shown.tap, shown.alike);
        }
    }
    const bool doneTyping =
        before.keyboard && !after.keyboard && after.signature == withoutKeyboard(before).signature;
    // A screen pushed or put in the place of the one before is another screen, also when its
    // class and title are the same (another item's detail).
    const bool restacked = !after.alert && !before.alert && after.stacked != before.stacked;
    const bool deeper = restacked && after.stacked.size() > before.stacked.size();
    // The screen went and one it was opened from shows (a chooser's row that picks a value and
    // closes it, its title now naming the value): a way back taken, not a screen opened.
    const bool closedItself = restacked && after.stacked.size() < before.stacked.size() &&
                              std::equal(after.stacked.begin(), after.stacked.end(), before.stacked.begin());
    // The same screens stacked and the same screen drawn, its title reading otherwise: a value
    // chosen in place (a week picked from the list the screen lays under its title), not
    // another screen to go back from.
    const bool retitled = !restacked && !after.alert && !before.alert && after.screen == before.screen &&
                          after.page == before.page && after.root == before.root &&
                          after.keyboard == before.keyboard && after.title != before.title;
    if ((after.signature != before.signature && !typing && !doneTyping && !retitled) || restacked) {
        outcome_ = "screen " + after.signature;
        if ((passedBefore(after.signature) && !deeper) || closedItself) {
            return std::nullopt; // a way back to a screen of the road, taken
        }
        if (after.root) {
            visit(next, after, false);
            return std::nullopt; // another tab: nothing to go back from
        }
        // A pass over what the tap opened: the rows'. Which item or entry a row opens is judged
        // with the servers answering: failing, the screen it opens has nothing of its item to show.
        if (deeper && !item.empty() && !unnamed && !options_.serversFail) {
            after.heading = headingTexts();
            if (entry) {
                checkEntry(next, item, after);
            } else if (row) {
                checkItem(next, item, after);
            } else if (inStrip) {
                checkItem(next, item, after, "\"" + target.tap.words + "\" in its strip");
            } else {
                checkItem(next, item, after, "\"" + target.tap.words + "\" in its row", person);
            }
            // A pass over what the tap opened: the row's figures.
            if (!entry) {
                checkFigures(next, figures, after, row ? "the row" : "\"" + target.tap.words + "\"");
            }
            // And its kind.
            if (row) {
                checkKinds(next, kinds, after, "the row");
            }
        }
        // What a tab's row opens is looked at and left: the screens of its kind are walked
        // where the screen's own rows open them.
        const bool first = visit(next, after, !inPlace_);
        // A pass over the screen opened that the walk will not expand: its fields typed past their
        // bounds all the same, once the way back is checked.
        const bool typeHere = first && !queued_.contains(after.signature) && fieldsUntyped(after);
        auto back = leave(next, before, after, first);
        // A pass over the screen come back to: the counts it draws, read again.
        if (back && countsShown(before.title)) {
            checkCounts(next, before.title);
        }
        // A pass over the screen the tap opened and left: the unread marks'.
        if (back && mark) {
            checkMarkRead(next, target, *mark, tabCount, road.front().words);
        }
        // And, where the device recorded the read and no count here shows it, counted again (in
        // an app started anew: the walk finds its way back).
        const bool countedAgain =
            back && countsHere && checkReadCounted(next, road, before.title, heldBefore, countsBefore);
        if (typeHere && reach(next)) {
            const Sight opened = look();
            std::optional<Sight> shown = opened;
            typePastBounds(next, opened, shown);
            return std::nullopt;
        }
        return countedAgain ? std::nullopt : back;
    }
    std::vector<kit::Rect> own;
    if (target.tap.kind == "row" || target.tap.kind == "cell") {
        own.push_back(target.frame); // its highlight
    }
    const bool sent = sentBefore != sentNow.size();
    const bool changed =
        sent || after.texts != before.texts || after.keyboard != before.keyboard || !toasts.empty() ||
        chooser.asks != asks || kit::Application::shared().openedURLs().size() != opened ||
        after.pageTexts != before.pageTexts || after.pageScripts > before.pageScripts ||
        changedPixels(before.picture, after.picture, turned(before, after, own)) >= kChangedPixels;
    outcome_ = !toasts.empty() ? "toast " + toasts.back() : changed ? "changed" : "nothing";
    if (changed && after.texts == before.texts && after.pageTexts.empty() &&
        plainShare(after.picture) > 0.97) {
        fail(next, "a blank screen over \"" + before.title + "\"");
    }
    if (overlaysShown() > laidOver && !after.keyboard && !before.keyboard) {
        // Something laid over the screen (a menu, a chooser, a picture shown alone): Escape
        // closes it, and it alone.
        outcome_ = "laid over";
        press(Key::Escape);
        rest();
        Sight now = look();
        if (!backToSame(before, now)) {
            fail(next, "Escape does not close what the tap laid over \"" + before.title +
                           "\" alone: " + unlike(before, now));
            saveTrap(next, before, now);
            startAgain();
            return std::nullopt;
        }
        return now;
    }
    if (!changed && !inert(before.title, target, options_.me)) {
        fail(next, "a dead tap: nothing happened on \"" + before.title + "\"");
        if (auto hit = hitViewAt(target.point)) {
            std::printf("crawler %s: the dead tap %s landed on %s (%.4f differs)\n", role_.c_str(),
                        describe(next).c_str(), hit->description().c_str(), differing(before, after, own));
            saveQuickPng(*after.picture, folder_ / fileName("dead " + describe(next) + ".png"));
        }
    }
    // A control that told the servers and changed its own look (a like, a collection, a
    // setting's switch) is a toggle: it is tapped once more, so that the walk goes on over
    // the data as it found it, and a road named by what that data reads (a post's likers'
    // line, which the walk's own like would change) is walked again as it was found.
    const bool toggleKind = target.tap.kind == "button" || target.tap.kind == "item" ||
                            target.tap.kind == "switch" || target.tap.kind == "view";
    const bool toldServers = std::any_of(
        sentNow.begin() + static_cast<long>(std::min(sentBefore, sentNow.size())), sentNow.end(),
        [](const std::string& request) { return dataServer(request.substr(0, request.find(' '))); });
    if (toldServers && toggleKind && target.option.empty() &&
        changedPixelsIn(before.picture, after.picture, target.frame) >= kChangedPixels) {
        // A pass over the toggle, each of its kind once, where its taps change what the servers
        // keep (not a tab that loads its list) and its second tap brings it back: taken with the
        // servers refusing, as found and as its tap left it (its undoing).
        const std::string kind =
            before.signature + "\n" +
            (target.alike.empty() ? target.tap.kind + " " + target.tap.words : target.alike);
        const bool refuse = !options_.serversFail && !togglesRefused_.contains(kind);
        const std::string keptToggled = refuse ? servers_.kept() : std::string();
        if (auto again = drawnAt(target)) {
            act(*again);
            rest();
            after = look();
        }
        // A toggle comes back as found on its second tap (a choice of one of several does not).
        const bool cameBack = changedPixelsIn(before.picture, after.picture, target.frame) < kChangedPixels;
        if (refuse && cameBack && servers_.kept() != keptToggled) {
            togglesRefused_.insert(kind);
            refuseToggle(next, target);
            if (auto again = drawnAt(target); again && look(false).signature == before.signature) {
                act(*again);
                rest();
                Road undoing = next;
                undoing.push_back(Tap{"toggle", "its undoing", 0});
                refuseToggle(undoing, target);
                if (auto back = drawnAt(target)) {
                    act(*back);
                    rest();
                }
            }
            after = look();
        }
    }
    // A tab of the screen (a segment, a strip's button): the rows it shows in place of those
    // drawn before (a club's activities in place of its photos) are walked as the screen's own
    // are. A toggle tapped back shows the rows it found.
    if (mayShowRows && changed && !after.alert && !after.keyboard && after.stacked == before.stacked) {
        const auto rowsNow = rowsDrawn();
        if (std::any_of(rowsNow.begin(), rowsNow.end(),
                        [&](const std::string& shown) { return !rowsBefore.contains(shown); })) {
            if (before.root) {
                rootsFound_.try_emplace(road.front().words, before);
            }
            walkInPlace(next, after, rowsBefore);
            return comeBack(road, before, target, placesBefore);
        }
    }
    return after;
}

// Where each control a finger can tap is drawn, by its kind and place.
std::set<std::string> Crawl::controlPlaces() {
    std::set<std::string> out;
    for (const auto& target : targetsDrawn()) {
        char place[64];
        std::snprintf(place, sizeof place, " %.0f,%.0f", target.frame.x(), target.frame.y());
        out.insert(target.tap.kind + place);
    }
    return out;
}

// The control of the target's kind drawn now where the target was, whatever it reads now.
std::optional<Target> Crawl::drawnAt(const Target& target) {
    for (auto& drawn : targetsDrawn()) {
        if (drawn.tap.kind == target.tap.kind && std::abs(drawn.frame.x() - target.frame.x()) < 0.5 &&
            std::abs(drawn.frame.y() - target.frame.y()) < 0.5 &&
            std::abs(drawn.frame.width() - target.frame.width()) < 0.5 &&
            std::abs(drawn.frame.height() - target.frame.height()) < 0.5) {
            return drawn;
        }
    }
    return std::nullopt;
}

// Adds the target to the plan unless its words change data for good (its step, taken at the
// walk's end with the servers refusing, if it is one of those) or it is one more of a kind
// planned already: rows of one kind until two of them do alike (tapAll), a control inside a
// row once.
void Crawl::plan(const Road& road, const Sight& here, Target target,
                 std::map<std::string, std::size_t>& kinds, std::vector<Target>& planned) {
    // A pass over each control planned: the steps refused note theirs.
    noteLasting(road, here, target.tap, target.alike);
    if (lasting(target.tap.words)) {
        ++skipped_;
        return;
    }
    const bool row = target.tap.kind == "row" || target.tap.kind == "cell";
    if (!target.alike.empty() && kinds[target.alike]++ >= (row ? kRowsOfAKind : 1)) {
        return;
    }
    if (planned.size() < kControlsPerScreen) {
        planned.push_back(std::move(target));
    }
}

// Where a control is drawn, by its kind, words and place: one drawn in the same place after
// the screen scrolled stays put (a bar's, an input bar's).
std::string Crawl::placeOf(const Target& target) {
    char place[64];
    std::snprintf(place, sizeof place, " %.0f,%.0f", target.frame.x(), target.frame.y());
    return target.tap.kind + " " + target.tap.words + place;
}

void Crawl::expand(const Road& road) {
    if (!reach(road)) {
        return;
    }
    Sight here = look();
    visit(road, here, false);
    // A pass over the screen as the road shows it: the counts drawn on it.
    checkCounts(road, here.title);
    std::vector<Target> planned;
    std::map<std::string, std::size_t> kinds;
    std::set<std::string> drawnFirst;
    for (auto& target : targetsDrawn()) {
        drawnFirst.insert(placeOf(target));
        drawnFirst.insert(target.tap.kind + " " + target.tap.words);
        plan(road, here, std::move(target), kinds, planned);
    }
    // The page's links and buttons, as many again; of links alike (to one page or command with
    // other arguments) the first few stand for the rest.
    std::map<std::string, std::size_t> alike;
    std::size_t links = 0;
    for (auto& target : pageTargets()) {
        if (lasting(target.tap.words)) {
            ++skipped_;
            noteLasting(road, here, target.tap, "");
            continue;
        }
        if ((leadsToPage(target.address) && !target.address.empty() &&
             alike[linkPath(target.address)]++ >= kLinksAlike) ||
            links >= kControlsPerScreen) {
            continue;
        }
        ++links;
        planned.push_back(std::move(target));
    }
    std::optional<Sight> current = here;
    // What each kind of row did when tapped: rows alike lead to screens alike, so once two
    // rows of a kind did the same, the first stands for the rest (further down too).
    std::map<std::string, std::vector<std::string>> did;
    if (!tapAll(road, here, planned, did, current)) {
        return;
    }
    // A pass over the screen as the road shows it, each in a file of its own: the rows moved to the
    // left, the lists pulled down, the lists scrolled to their ends.
    trySwipes(road, here, current);
    pullLists(road, here, current);
    scrollLists(road, here, current);
    typePastBounds(road, here, current);

    // One screenful further down: the rows and controls under the fold (a detail's comments),
    // those not drawn at first.
    if (!here.page.empty() || here.alert || here.keyboard) {
        return;
    }
    if (!current || !backTo(here, *current)) {
        if (!reach(road)) {
            return;
        }
    }
    if (!scrollDown()) {
        return;
    }
    rest();
    Road down = road;
    down.push_back(Tap{"scroll", "down", 0});
    Sight below = look();
    checkShown(down, below, " (further down)");
    planned.clear();
    for (auto& target : targetsDrawn()) {
        if (!drawnFirst.contains(placeOf(target)) &&
            !drawnFirst.contains(target.tap.kind + " " + target.tap.words)) {
            plan(down, below, std::move(target), kinds, planned);
        }
    }
    current = below;
    tapAll(down, below, planned, did, current);
}

// Taps each control planned on the screen as the road shows it; false when the road can no
// longer be walked.
bool Crawl::tapAll(const Road& road, const Sight& here, std::vector<Target>& planned,
                   std::map<std::string, std::vector<std::string>>& did, std::optional<Sight>& current) {
    for (std::size_t at = 0; at < planned.size(); ++at) {
        const Target plan = planned[at];
        if (const auto& done = did[plan.alike];
            !plan.alike.empty() && done.size() >= 2 && done[done.size() - 1] == done[done.size() - 2]) {
            continue;
        }
        // Each control is tried on the screen as the road shows it, not as the last tap left it.
        if (!current || !backTo(here, *current)) {
            if (!reach(road)) {
                return false;
            }
            current = look();
        }
        auto target = findTarget(plan.tap);
        if (!target) {
            continue;
        }
        target->option = plan.option;
        outcome_ = "nothing";
        current = tryTap(road, *current, *target);
        if (!plan.alike.empty()) {
            did[plan.alike].push_back(outcome_);
        }
        // Each option of the alert or sheet it brought up, but those that close it or change
        // data for good, is taken next, from the screen as the road shows it.
        for (const auto& option : alertOptions_) {
            Target again = plan;
            again.option = option;
            again.alike.clear();
            planned.insert(planned.begin() + static_cast<long>(at) + 1, std::move(again));
        }
        alertOptions_.clear();
    }
    return true;
}

} // namespace pellak::testing::crawl
