/*
 * Runs three screens that follow each other on the navigation stack: the groups loaded from the
 * server, one group's contacts in sections by initial, and one contact's details with its actions.
 * Each screen fills a public field of the next before pushing it, because the next one builds its
 * rows from that field. In the contact list, indexArray and LetterResultArr are parallel, one
 * title for one section, and are rebuilt together, while dataArray stays whole when a search
 * narrows what is shown.
 */
#include "timetable/AddresslistMainController.h"

#include "CoreLib/ChineseString.h"
#include "CoreLib/ViewController+HUD.h"
#include "kit/foundation/Dispatch.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Pasteboard.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableViewCell.h"
#include "net/PortAPI+Misc.h"
#include "web/WebServices.h"
#include "widgets/MyMBProgressHUD.h"

#include <algorithm>

namespace pellak {

namespace {

const kit::Color kContactGrey(135 / 255.0, 135 / 255.0, 135 / 255.0, 1);

std::shared_ptr<kit::TableViewCell> contactCell(kit::TableView& table) {
    auto cell = table.dequeueReusableCellWithIdentifier("cell");
    if (!cell) {
        cell = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Default, "cell");
    }
    return cell;
}

// Numbers count as text, so a phone number sent as a JSON number is still shown; a missing field,
// null, list or dictionary gives an empty string.
std::string contactText(const kit::Value& contact, const char* key) {
    const kit::Value value = contact[key];
    return value.isText() || value.isNumber() ? value.stringValue() : std::string();
}

// One UTF-8 character at i, ASCII letters folded to lower case.
std::string contactFoldedChar(const std::string& text, std::size_t& i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte tells how many bytes the character takes: 0xE5, which starts many Chinese
    // characters, is below 0xF0 and gives 3. The next line cuts this to what is left, for text
    // that ends inside a character.
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    length = std::min(length, text.size() - i);
    std::string one = text.substr(i, length);
    i += length;
    if (one.size() == 1 && one[0] >= 'A' && one[0] <= 'Z') {
        one[0] = static_cast<char>(one[0] - 'A' + 'a');
    }
    return one;
}

// Splits by character rather than by byte, so that ? in a pattern stands for a whole Chinese
// character instead of one of its bytes. Name and pattern both come through here, which makes the
// comparison ignore ASCII case.
std::vector<std::string> contactCharacters(const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        out.push_back(contactFoldedChar(text, i));
    }
    return out;
}

// Glob match with "*" (any run) and "?" (one character), iterative with backtracking on the last
// star, so hostile patterns cannot blow up.
bool contactGlob(const std::vector<std::string>& name, const std::vector<std::string>& pattern) {
    // star is the place of the last * met in the pattern, npos before the first; mark is how far
    // into the name that star has reached. Name abc against *b*: the star first takes nothing, b
    // differs from a, so the star takes a and b matches; the second star then takes c, and name
    // and pattern are both used up.
    std::size_t n = 0, p = 0, star = std::string::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == "?" || pattern[p] == name[n])) {
            ++n;
            ++p;
        } else if (p < pattern.size() && pattern[p] == "*") {
            star = p++;
            mark = n;
        } else if (star != std::string::npos) {
            // On a mismatch the last star takes one more character and the pattern starts again
            // just after it. Earlier stars need no second try, as the later star can take up
            // whatever they would have covered.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // The name is used up, so the rest of the pattern can match only if it is all stars, each
    // standing for nothing.
    while (p < pattern.size() && pattern[p] == "*") {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

// ---- AddresslistMainController -----------------------------------------------------------------

void AddresslistMainController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    tableview = kit::create<kit::TableView>(root->bounds());
    root->addSubview(tableview);
    setView(root);
}

void AddresslistMainController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    tableview->setDataSource(sharedAs<AddresslistMainController>());
    tableview->setDelegate(sharedAs<AddresslistMainController>());
    MyMBProgressHUD::show(std::nullopt);
    PortAPI::addressList(
        *this,
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<AddresslistMainController>(),
                         [](AddresslistMainController& self, const kit::Value& groups) {
                             // Rows are addressed by their index in dataArray, so the table has to
                             // be reloaded after this refill. A reply that is no list leaves it
                             // empty, and entries that are not dictionaries are dropped, having no
                             // fields to show.
                             self.dataArray.clear();
                             for (const kit::Value& group : groups.array().value_or(kit::Array())) {
                                 if (group.isDictionary()) {
                                     self.dataArray.push_back(group);
                                 }
                             }
                             self.tableview->reloadData();
                         }),
        // An empty book with no word would read as a class with no contacts.
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<AddresslistMainController>(),
                         [](const std::shared_ptr<AddresslistMainController>& self, const PortAPI::Failure&) {
                             HUD::showBGLoadFailedWithMessage(self, std::string(kLoadFailed));
                         }));
}

std::shared_ptr<kit::TableViewCell>
AddresslistMainController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = contactCell(table);
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    cell->textLabel()->setTextColor(kContactGrey);
    if (path.row < dataArray.size()) {
        cell->textLabel()->setText(contactText(dataArray[path.row], "name"));
    }
    return cell;
}

void AddresslistMainController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    if (path.row >= dataArray.size()) {
        return;
    }
    // The contacts must be in place before the push, since AddressForClassController builds its
    // sections from them in viewDidLoad. A group without a contact list opens an empty screen.
    auto contacts = kit::create<AddressForClassController>();
    for (const kit::Value& contact : dataArray[path.row]["contactDTOList"].array().value_or(kit::Array())) {
        contacts->dataArray.push_back(contact);
    }
    if (auto navigation = navigationController()) {
        navigation->pushViewController(contacts, true);
    }
}

// ---- AddressForClassController -----------------------------------------------------------------

void AddressForClassController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    auto band = kit::create<kit::View>(kit::Rect(0, 0, w, 50));
    band->setBackgroundColor(kit::Color(196 / 255.0, 196 / 255.0, 196 / 255.0, 1));
    searchField = kit::create<kit::TextField>(kit::Rect(10, 10, w - 20, 30));
    searchField->setTextAlignment(kit::TextAlignment::Center);
    searchField->setPlaceholder(std::string("搜索"));
    searchField->setBackgroundColor(kit::Color::whiteColor());
    searchField->layer.cornerRadius = 5;
    searchField->setClipsToBounds(true);
    band->addSubview(searchField);
    root->addSubview(band);
    // The table takes what the search band leaves: on a screen 667 high the root is 603 and the
    // table 553.
    tableview = kit::create<kit::TableView>(kit::Rect(0, 50, w, root->bounds().height() - 50));
    root->addSubview(tableview);
    setView(root);
}

void AddressForClassController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(AddresslistMainController::kTitle));
    tableview->setDataSource(sharedAs<AddressForClassController>());
    tableview->setDelegate(sharedAs<AddressForClassController>());
    // The controller owns the field, so the field's handler holds the controller weakly; a strong
    // hold would form a cycle. The cast holds because this handler is added to searchField alone.
    searchField->addTarget(kit::ControlEventEditingChanged,
                           kit::weakly(sharedAs<AddressForClassController>(),
                                       [](AddressForClassController& self, kit::Control& control) {
                                           self.search(static_cast<kit::TextField&>(control).text());
                                       }));
    buildList(dataArray);
}

// Makes a sort key for each named contact, sorts by it and cuts the sorted run into sections
// wherever the first character changes. viewDidLoad passes the whole of dataArray, search a part
// of it; an empty list leaves no sections.
void AddressForClassController::buildList(const std::vector<kit::Value>& contacts) {
    std::vector<std::pair<std::string, Row>> keyed;
    for (const kit::Value& contact : contacts) {
        const kit::Value name = contact["name"];
        if (!name.isText()) {
            continue; // a JSON null or a missing name has no row
        }
        // Each name is sent alone, so the cleaned name and key that come back belong to this
        // contact; a whole list sent at once would return names without their contacts.
        const auto sorted = ChineseString::ReturnSortChineseArrar(kit::Array{name});
        const std::string cleaned = sorted.empty() ? std::string() : sorted.front().string;
        const std::string key = sorted.empty() ? std::string() : sorted.front().pinYin;
        keyed.push_back(
            {key.empty() ? "#" : key, Row{cleaned.empty() ? name.stringValue() : cleaned, contact}});
    }
    // Keys are compared byte by byte and # comes before digits and letters in ASCII, so the #
    // section precedes theirs. Being stable, the sort keeps contacts with equal keys in the order
    // they were given.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    indexArray.clear();
    LetterResultArr.clear();
    for (auto& [key, row] : keyed) {
        // A name empty after cleaning was keyed "#", so it is grouped there.
        const std::string letter = key.substr(0, 1);
        // Looking at the last title is enough, as sorting has put equal first characters side by
        // side: keys #, LM, LW and ZS give the titles #, L and Z with one, two and one rows.
        if (indexArray.empty() || indexArray.back() != letter) {
            indexArray.push_back(letter);
            LetterResultArr.emplace_back();
        }
        LetterResultArr.back().push_back(std::move(row));
    }
    tableview->reloadData();
}

// A star at each end lets the text stand anywhere. Typed a?c becomes *, a, ?, c, * and matches
// xABCy: the first star takes x, ? takes b and the last star y.
bool AddressForClassController::nameMatches(const std::string& name, const std::string& typed) {
    std::vector<std::string> pattern = {"*"};
    for (auto& one : contactCharacters(typed)) {
        pattern.push_back(std::move(one));
    }
    pattern.push_back("*");
    return contactGlob(contactCharacters(name), pattern);
}

void AddressForClassController::search(const std::string& text) {
    if (text.empty()) {
        buildList(dataArray);
        return;
    }
    std::vector<kit::Value> found;
    // Filtering starts from the full dataArray, not from the sections on screen, so shortening the
    // text brings contacts back. The match uses the name as received, which can differ from the
    // cleaned one listed.
    for (const kit::Value& contact : dataArray) {
        if (contact["name"].isText() && nameMatches(contact["name"].stringValue(), text)) {
            found.push_back(contact);
        }
    }
    buildList(found);
}

std::size_t AddressForClassController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < LetterResultArr.size() ? LetterResultArr[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell>
AddressForClassController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = contactCell(table);
    cell->textLabel()->setFont(kit::Font::systemFont(14));
    cell->textLabel()->setTextColor(kContactGrey);
    if (path.section < LetterResultArr.size() && path.row < LetterResultArr[path.section].size()) {
        cell->textLabel()->setText(LetterResultArr[path.section][path.row].name);
    }
    return cell;
}

std::shared_ptr<kit::View> AddressForClassController::viewForHeaderInSection(kit::TableView&,
                                                                             std::size_t section) {
    const double w = kit::Screen::main().bounds().width();
    auto header = kit::create<kit::View>(kit::Rect(0, 0, w, 30));
    header->setBackgroundColor(kit::Color::whiteColor());
    // The label is 21 high, the same as the height heightForHeaderInSection reports, so the title
    // fits there although the view is made 30 high.
    auto label = kit::create<kit::Label>(kit::Rect(8, 0, w - 16, 21));
    label->setFont(kit::Font::systemFont(15));
    label->setTextColor(kit::Color::blackColor().withAlpha(0.9));
    label->setText(section < indexArray.size() ? indexArray[section] : std::string());
    header->addSubview(label);
    return header;
}

void AddressForClassController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // The push is handed to the main queue. A search may rebuild the sections in between, so the
    // path is checked inside the block, against the sections as they are then.
    kit::dispatch::main(
        kit::weakly(sharedAs<AddressForClassController>(), [path](AddressForClassController& self) {
            if (path.section >= self.LetterResultArr.size() ||
                path.row >= self.LetterResultArr[path.section].size()) {
                return;
            }
            auto card = kit::create<ClassmatesInfoController>();
            card->userInfo = self.LetterResultArr[path.section][path.row].contact;
            if (auto navigation = self.navigationController()) {
                navigation->pushViewController(card, true);
            }
        }));
}

// ---- ClassmatesInfoController ------------------------------------------------------------------

void ClassmatesInfoController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, screen.width(), screen.height() - 64));
    tableview = kit::create<kit::TableView>(root->bounds(), kit::TableViewStyle::Grouped);
    root->addSubview(tableview);
    setView(root);
}

void ClassmatesInfoController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    tableview->setDataSource(sharedAs<ClassmatesInfoController>());
    tableview->setDelegate(sharedAs<ClassmatesInfoController>());
    // dataArray stays empty until this runs, and the table has no sections meanwhile; makeRows
    // then reloads it. If the screen is gone by then, nothing happens.
    kit::dispatch::main(kit::weakly(sharedAs<ClassmatesInfoController>(),
                                    [](ClassmatesInfoController& self) { self.makeRows(); }));
}

void ClassmatesInfoController::makeRows() {
    if (!userInfo.isDictionary()) {
        return;
    }
    auto row = [](const std::string& text, const char* key, const char* value) {
        kit::Dictionary entry;
        entry.set("text", kit::Value(text));
        entry.set(key, kit::Value(value));
        return entry;
    };
    // Section 0 holds the name and number, section 1 the actions. The action titles are also what
    // perform compares with, so a title changed here must be changed there too.
    dataArray = {
        {row(contactText(userInfo, "name"), "ip", "name"), row(contactText(userInfo, "tel"), "ip", "tel")},
        {row("拨打电话", "img", ""), row("发送短信", "img", ""), row("复制姓名与号码", "img", ""),
         row("保存到本地通讯录", "img", "")}};
    tableview->reloadData();
}

std::size_t ClassmatesInfoController::numberOfRowsInSection(kit::TableView&, std::size_t section) {
    return section < dataArray.size() ? dataArray[section].size() : 0;
}

std::shared_ptr<kit::TableViewCell>
ClassmatesInfoController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto cell = contactCell(table);
    cell->setAccessoryType(kit::TableViewCellAccessoryType::DisclosureIndicator);
    if (path.section < dataArray.size() && path.row < dataArray[path.section].size()) {
        const auto& entry = dataArray[path.section][path.row];
        cell->textLabel()->setText(kit::Value(entry).operator[]("text").stringValue());
        // Both colours are set explicitly, as a reused cell may come from the black name row.
        const bool nameRow = path.section == 0 && path.row == 0;
        cell->textLabel()->setTextColor(nameRow ? kit::Color::blackColor() : kContactGrey);
    }
    return cell;
}

void ClassmatesInfoController::perform(const std::string& action) {
    const std::string name = contactText(userInfo, "name");
    const std::string tel = contactText(userInfo, "tel");
    if (action == "拨打电话") {
        kit::Application::shared().openURL(kit::format("tel:%@", kit::Value(tel)));
    } else if (action == "发送短信") {
        kit::Application::shared().openURL(kit::format("sms:%@", kit::Value(tel)));
    } else if (action == "复制姓名与号码") {
        kit::Pasteboard::general().setString(kit::format("%@ %@", kit::Value(name), kit::Value(tel)));
    } else if (action == "保存到本地通讯录") {
        WebServices::shared().saveContact(name, tel);
    }
}

void ClassmatesInfoController::didSelectRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    table.deselectRowAtIndexPath(path, true);
    // Only the action rows respond; a tap on the name or number is merely deselected. dataArray[1]
    // exists whenever section 1 can be tapped, as makeRows fills both sections at once.
    if (path.section == 1 && path.row < dataArray[1].size()) {
        perform(kit::Value(dataArray[1][path.row])["text"].stringValue());
    }
}

} // namespace pellak
