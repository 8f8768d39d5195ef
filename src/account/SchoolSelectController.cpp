/*
 * Shows a two-column school picker and reports the chosen school through a callback. Each
 * appearance requests the list; changeData cuts it into one group per area and rebuilds the area
 * buttons and the table. tempArray keeps the full grouping, allSchoolData the groups now on offer,
 * and dataArray the rows of the selected one. Searching filters from tempArray into allSchoolData,
 * and tapping an area copies one of those groups into dataArray. The order of the buttons must
 * match the order of allSchoolData, because a button's tag is turned back into a group index.
 */
#include "account/SchoolSelectController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+NavBar.h"
#include "Entity/SchoolSelectVO.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "net/PortAPI+Shell.h"
#include "util/Common.h"
#include "widgets/FilterView.h"
#include "widgets/MyMBProgressHUD.h"

#include <cmath>

namespace pellak {

namespace {

double schoolPickerWidth() {
    return kit::Screen::main().bounds().width();
}

// The code points of a UTF-8 text, so that "?" stands for one character.
std::vector<char32_t> schoolNameCodePoints(const std::string& text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // The lead byte tells how many bytes the character takes, and the mask on the next line
        // keeps only its payload bits. For a three-byte character the mask is 0x3F >> 2, or 0x0F.
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : byte < 0xF0 ? 3 : 4;
        char32_t point = length == 1 ? byte : byte & (0x3F >> (length - 1));
        // Each further byte adds six bits. The bytes E5 A4 A7 give 5, then 0x164, then 0x5927, a
        // single code point. The bound on i + k stops a text cut off in mid-character from being
        // read past its end.
        for (std::size_t k = 1; k < length && i + k < text.size(); ++k) {
            point = (point << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        }
        out.push_back(point);
        i += length;
    }
    return out;
}

// The cell's own fields are weak references, read back through lock(), so the views must be added
// to contentView before the local pointers go out of scope.
std::shared_ptr<FilterCell> makeSchoolCell(double width) {
    auto cell = kit::create<FilterCell>(kit::TableViewCellStyle::Default,
                                        std::string(SchoolSelectController::kCellIdentifier));
    cell->setFrame({0, 0, width, SchoolSelectController::kRowHeight});
    // Name from the leading edge to 5 points before the trailing one, the mark over its right end.
    auto name = kit::create<kit::Label>(kit::Rect(0, 0, width - 5, SchoolSelectController::kRowHeight));
    name->setFont(kit::Font::systemFont(15));
    auto mark = kit::create<kit::ImageView>(kit::Rect(width - 30, 12, 16, 16));
    mark->setImage(kit::Image::named("ic_select"));
    auto line = kit::create<kit::ImageView>(kit::Rect(0, SchoolSelectController::kRowHeight - 1, width, 1));
    line->setHidden(true);
    cell->contentView()->addSubview(name);
    cell->contentView()->addSubview(mark);
    cell->contentView()->addSubview(line);
    cell->nameLabel = name;
    cell->selectButton = mark;
    cell->spaiderImage = line;
    // The mark shows the choice, so the row's own selection highlight is switched off.
    cell->selectionStyle = kit::TableViewCellSelectionStyle::None;
    return cell;
}

} // namespace

void SchoolSelectController::viewDidLoad() {
    BSViewController::viewDidLoad();
    buildViews();
}

// The columns share the width by kColumnShare. At a width of 320 the area column is floor(89.6) =
// 89 points wide, and the table starts at 89.6 and takes the remaining 230.4.
void SchoolSelectController::buildViews() {
    const double W = schoolPickerWidth();
    const double H = kit::Screen::main().bounds().height() - 64 - kSearchHeight;
    searchBar = kit::create<kit::SearchBar>(kit::Rect(0, 0, W, kSearchHeight));
    searchBar->searchBarStyle = kit::SearchBarStyle::Prominent;
    searchBar->searchField()->returnKeyType = kit::ReturnKeyType::Done;
    searchBar->delegate =
        std::static_pointer_cast<kit::SearchBarDelegate>(sharedAs<SchoolSelectController>());
    view()->addSubview(searchBar);

    cityScrollView =
        kit::create<kit::ScrollView>(kit::Rect(0, kSearchHeight, std::floor(W * kColumnShare), H));
    view()->addSubview(cityScrollView);

    schoolTable = kit::create<kit::TableView>(
        kit::Rect(W * kColumnShare, kSearchHeight, W * (1 - kColumnShare), H), kit::TableViewStyle::Grouped);
    schoolTable->setDataSource(
        std::static_pointer_cast<kit::TableViewDataSource>(sharedAs<SchoolSelectController>()));
    schoolTable->setDelegate(
        std::static_pointer_cast<kit::TableViewDelegate>(sharedAs<SchoolSelectController>()));
    schoolTable->setRowHeight(kRowHeight);
    view()->addSubview(schoolTable);
}

// Runs at every appearance, not only the first, so coming back to the screen fetches the list
// again; a successful, non-empty answer replaces any search result with the full grouping.
void SchoolSelectController::viewWillAppear(bool animated) {
    BSViewController::viewWillAppear(animated);
    setTitle(std::string(kTitle));
    view()->setBackgroundColor(Custom::colorWithHexString(kit::Value(kBackground)));
    NavBar::setLeftButtonWithImage(self(), kit::Image::named(BSNavigationController::kBackImage), nullptr,
                                   std::nullopt,
                                   kit::weakly(sharedAs<SchoolSelectController>(),
                                               [](SchoolSelectController& me) { me.clickLeftButtonCon(); }));
    // Shown before the request starts, and taken down by either of the two outcomes in
    // loadSchools.
    MyMBProgressHUD::showView(std::string(), view());
    loadSchools();
}

void SchoolSelectController::loadSchools() {
    // The success callback holds the controller strongly, so the views that changeData touches
    // still exist when the answer comes. A failure leaves the current lists as they are.
    auto me = sharedAs<SchoolSelectController>();
    PortAPI::getCollectionSchool(
        *me,
        [me](const Group& schools) {
            me->changeData(schools);
            MyMBProgressHUD::hidden();
        },
        [](const PortAPI::Failure&) { MyMBProgressHUD::hidden(); });
}

// Relies on the schools of one area standing side by side in the list, because each group is cut
// as a continuous run. An empty list returns early, which keeps what is shown and guarantees a
// first group further down.
void SchoolSelectController::changeData(const Group& schools) {
    if (schools.empty()) {
        return;
    }
    Group representatives;
    std::vector<std::string> areas;
    for (const auto& school : schools) {
        if (!Common::judgeValidString(kit::Value(school->area))) {
            // Written into the shared school object itself, so the search and the area buttons
            // later read the same substitute, and schools without a usable area can fall into one
            // group.
            school->area = std::string(kOtherArea);
        }
        // The first school of each new area becomes its representative, which fixes the order of
        // both the buttons and the groups.
        if (std::find(areas.begin(), areas.end(), *school->area) == areas.end()) {
            areas.push_back(*school->area);
            representatives.push_back(school);
        }
    }
    std::vector<Group> groups;
    if (representatives.size() < 2) {
        groups.push_back(schools);
    } else {
        // The runs of the list between the positions of consecutive representatives.
        auto positionOf = [&](const std::shared_ptr<SchoolSelectVO>& school) {
            const auto it = std::find(schools.begin(), schools.end(), school);
            return static_cast<std::size_t>(it - schools.begin());
        };
        // Each run goes from one representative up to the next, and the last one to the end of the
        // list. Areas A, A, B, C, C have representatives at 0, 2 and 3 and give the runs 0 to 2, 2
        // to 3 and 3 to 5, with the end excluded.
        for (std::size_t i = 0; i < representatives.size(); ++i) {
            const std::size_t from = positionOf(representatives[i]);
            const std::size_t to =
                i + 1 < representatives.size() ? positionOf(representatives[i + 1]) : schools.size();
            groups.emplace_back(schools.begin() + static_cast<std::ptrdiff_t>(from),
                                schools.begin() + static_cast<std::ptrdiff_t>(to));
        }
    }
    // All three lists start from the same grouping. tempArray is not narrowed by a search, so it
    // can restore the full list afterwards.
    allSchoolData = groups;
    dataArray = groups.front();
    tempArray = groups;
    changeCityScroView(representatives);
    schoolTable->reloadData();
}

void SchoolSelectController::changeCityScroView(const Group& representatives) {
    // -1 is also the tag of the first button, so a rebuild leaves the first area selected,
    // matching its white background below.
    selectButton = -1;
    // Loops over a copy, since removing a view changes the list being walked. Only buttons are
    // removed, so other subviews of the scroll view stay.
    for (const auto& subview : std::vector<std::shared_ptr<kit::View>>(cityScrollView->subviews())) {
        if (std::dynamic_pointer_cast<kit::Button>(subview)) {
            subview->removeFromSuperview();
        }
    }
    const double width = std::floor(schoolPickerWidth() * kColumnShare);
    // With a column width of 89 the height is floor(33.998) = 33. Buttons then start every 34
    // points, leaving a one-point gap, and three of them give a content height of 101.
    const double height = std::floor(width * 0.382);
    double bottom = 0;
    for (std::size_t i = 0; i < representatives.size(); ++i) {
        auto button = kit::create<kit::Button>(
            kit::ButtonType::Custom, kit::Rect(0, static_cast<double>(i) * (height + 1), width, height));
        button->setTitle(representatives[i]->area);
        button->setTitleColor(Custom::colorWithHexString(kit::Value(kAreaTitleColor)));
        button->titleLabel()->setFont(kit::Font::systemFont(15));
        button->setBackgroundColor(i == 0 ? kit::Color::whiteColor()
                                          : Custom::colorWithHexString(kit::Value(kBackground)));
        // Tags run -1, -2, -3 and so on, which avoids 0, the usual tag of a view that was given
        // none. clickSection reverses the sum.
        button->tag = -1 - static_cast<int>(i);
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<SchoolSelectController>(),
                                      [](SchoolSelectController& me, kit::Control& control) {
                                          me.clickSection(static_cast<kit::Button&>(control));
                                      }));
        cityScrollView->addSubview(button);
        bottom = button->frame().maxY();
    }
    cityScrollView->setContentSize(kit::Size(width, bottom));
}

// Turns the tag back into a group index: -3 gives -1 + 3 = 2. A tap on the area already selected,
// or an index outside the groups, changes nothing.
void SchoolSelectController::clickSection(kit::Button& button) {
    const long index = -1 - button.tag;
    if (button.tag == selectButton || index < 0 || static_cast<std::size_t>(index) >= allSchoolData.size()) {
        return;
    }
    button.setBackgroundColor(kit::Color::whiteColor());
    // The previous button is looked up before selectButton takes the new tag; after that
    // assignment the lookup would find the button just tapped and grey it.
    if (auto previous = cityScrollView->viewWithTag(static_cast<int>(selectButton))) {
        previous->setBackgroundColor(Custom::colorWithHexString(kit::Value(kBackground)));
    }
    selectButton = button.tag;
    dataArray = allSchoolData[static_cast<std::size_t>(index)];
    schoolTable->reloadData();
}

std::size_t SchoolSelectController::numberOfRowsInSection(kit::TableView&, std::size_t) {
    return dataArray.size();
}

std::shared_ptr<kit::TableViewCell>
SchoolSelectController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell =
        std::dynamic_pointer_cast<FilterCell>(table.dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell) {
        cell = makeSchoolCell(table.bounds().width());
    }
    const auto& school = dataArray[path.row];
    if (auto name = cell->nameLabel.lock()) {
        name->setText(school->schoolName);
    }
    if (auto mark = cell->selectButton.lock()) {
        // Set for every row, because a reused cell still carries the mark state of its former row.
        // Comparing names rather than pointers lets the choice survive a reload that delivers new
        // school objects.
        mark->setHidden(!(selectSchool && selectSchool->schoolName == school->schoolName));
    }
    return cell;
}

std::optional<double> SchoolSelectController::heightForRowAtIndexPath(kit::TableView&,
                                                                      const kit::IndexPath&) {
    return kRowHeight;
}

std::optional<double> SchoolSelectController::heightForHeaderInSection(kit::TableView&, std::size_t) {
    // A tenth of a point leaves the grouped table practically no header space; the footer does the
    // same.
    return 0.1;
}

std::optional<double> SchoolSelectController::heightForFooterInSection(kit::TableView&, std::size_t) {
    return 0.1;
}

// Moves the mark directly on the cells instead of reloading the table. A row with no cell at the
// moment is skipped, and cellForRowAtIndexPath derives its mark from selectSchool when it is shown
// again.
void SchoolSelectController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    if (path.row >= dataArray.size()) {
        return;
    }
    if (selectIndex && *selectIndex != path) {
        if (auto previous =
                std::dynamic_pointer_cast<FilterCell>(table.cellForRowAtIndexPath(*selectIndex))) {
            if (auto mark = previous->selectButton.lock()) {
                mark->setHidden(true);
            }
        }
    }
    if (auto cell = std::dynamic_pointer_cast<FilterCell>(table.cellForRowAtIndexPath(path))) {
        if (auto mark = cell->selectButton.lock()) {
            mark->setHidden(false);
        }
    }
    // The choice must be stored before doneClick, which hands selectSchool to the callback.
    selectSchool = dataArray[path.row];
    selectIndex = path;
    doneClick();
}

// The callback runs first and at once; closing is queued on the main thread, so it comes after the
// current row selection has finished. The queued block holds the controller strongly, so it lives
// until it has closed itself.
void SchoolSelectController::doneClick() {
    if (TapBackBlock) {
        TapBackBlock(selectSchool);
    }
    auto me = sharedAs<SchoolSelectController>();
    kit::dispatch::main([me] { me->clickLeftButtonCon(); });
}

void SchoolSelectController::clickLeftButtonCon() {
    // Covers being presented directly as well as inside a presented navigation controller.
    // Otherwise the screen was pushed and has to be popped.
    if (presentingViewController() ||
        (navigationController() && navigationController()->presentingViewController())) {
        dismissViewController(true);
    } else if (auto navigation = navigationController()) {
        navigation->popViewController(true);
    }
}

// Walks both texts once and returns to the most recent star on a mismatch, without recursion. For
// "abcb" against "*b", the star first takes "a" and b matches, but c is left over; the star then
// grows to "abc" and the final b completes the match.
bool SchoolSelectController::matchesWildcard(const std::string& name, const std::string& pattern) {
    const auto text = schoolNameCodePoints(name);
    const auto glob = schoolNameCodePoints(pattern);
    std::size_t t = 0, g = 0, starG = std::string::npos, starT = 0;
    while (t < text.size()) {
        // The star is excluded from the literal comparison, so a star in the pattern acts as a
        // wildcard even where the name contains a star too.
        if (g < glob.size() && (glob[g] == U'?' || (glob[g] != U'*' && glob[g] == text[t]))) {
            ++t;
            ++g;
        } else if (g < glob.size() && glob[g] == U'*') {
            // Notes where the star stands and where its run begins, and first tries an empty run.
            starG = g++;
            starT = t;
        } else if (starG != std::string::npos) {
            // Lets the last star swallow one more character and retries the pattern from just
            // behind it. Earlier stars need no second try, since the latest one can absorb
            // whatever follows.
            g = starG + 1;
            t = ++starT;
        } else {
            return false;
        }
    }
    // The name is used up, so only stars, which may stand for nothing, can remain in the pattern.
    while (g < glob.size() && glob[g] == U'*') {
        ++g;
    }
    return g == glob.size();
}

std::vector<SchoolSelectController::Group>
SchoolSelectController::searchGroups(const std::vector<Group>& groups, const std::string& text) {
    if (!Common::judgeValidString(kit::Value(text))) {
        return groups;
    }
    // The added stars turn the typed text into a match anywhere in the name.
    const std::string pattern = "*" + text + "*";
    std::vector<Group> out;
    for (const auto& group : groups) {
        Group matches;
        for (const auto& school : group) {
            if (school->schoolName && matchesWildcard(*school->schoolName, pattern)) {
                matches.push_back(school);
            }
        }
        // Groups without a match are dropped, so a search returns no empty group and textDidChange
        // can take front() of each.
        if (!matches.empty()) {
            out.push_back(std::move(matches));
        }
    }
    return out;
}

void SchoolSelectController::textDidChange(kit::SearchBar&, const std::string& searchText) {
    const bool searching = Common::judgeValidString(kit::Value(searchText));
    if (searching) {
        // Cleared up front so that a search without matches ends with an empty table rather than
        // the previous rows.
        dataArray.clear();
    }
    // Filters the full grouping each time, not the last result, so deleting a letter brings
    // schools back.
    allSchoolData = searchGroups(tempArray, searchText);
    Group representatives;
    for (const auto& group : allSchoolData) {
        representatives.push_back(group.front());
    }
    // Rebuilding the buttons also resets the selection to the first one, and dataArray then takes
    // the first group to agree with it.
    changeCityScroView(representatives);
    if (!allSchoolData.empty()) {
        dataArray = allSchoolData.front();
    }
    schoolTable->reloadData();
}

void SchoolSelectController::searchButtonClicked(kit::SearchBar& bar) {
    // The list has already been filtered while typing, so the key only has to close the keyboard.
    bar.resignFirstResponder();
}

} // namespace pellak
