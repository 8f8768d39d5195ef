// Pieces of the timetable screens that need no server: the week text, the week picker's buttons
// and shortcuts, the editor's slot list and its request text, the detail's sections, and the
// address book's grouping and search.

#include "kit/foundation/Json.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Layouts.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TableView.h"
#include "timetable/AddresslistMainController.h"
#include "timetable/CourceCreateCell.h"
#include "timetable/CourceThemeCell.h"
#include "timetable/CourceWeekTool.h"
#include "timetable/CourseCreateViewControllerTest.h"
#include "timetable/CourseRecords.h"

#include "Entity/CourceVO.h"

#include <gtest/gtest.h>

namespace pellak::testing {
namespace {

// Exercises timetable views and controllers directly, without a server: the tests set public
// fields, call the handlers that taps would reach, and read back fields, delegate reports or
// generated text. Week lists travel as vectors of number texts, which the week tool turns into a
// label such as 第1-3,5,9-10周. Numbers are sorted by value, so 10 follows 9, repeats are dropped,
// and entries that aren't usable week numbers are skipped. When nothing remains the label is
// empty.
TEST(CourseWeekText, RunsAndSinglesInAscendingOrder) {
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"9", "1", "2", "3", "5", "10"}, "第1-3,5,9-10周"},
        {{"4"}, "第4周"},
        {{"1", "2", "3"}, "第1-3周"},
        {{"1", "3"}, "第1,3周"},
        {{}, ""},
        {{"", "x", "-3", "一"}, ""},
        {{"2", "2", "3"}, "第2-3周"},
        {{"1", std::string("2\0", 2), "99999999999"}, "第1周"},
    };
    for (const auto& [weeks, text] : cases) {
        EXPECT_EQ(CourceWeekTool::getWeekStr(weeks), text);
    }
    // Empty pieces between commas are dropped.
    EXPECT_EQ(CourceWeekTool::split("1,2,,3"), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(CourceWeekTool::get({"7", "x"}, 0), 7);
    // An unreadable entry and an index past the end both read as 0, so callers can't tell them
    // apart.
    EXPECT_EQ(CourceWeekTool::get({"7", "x"}, 1), 0);
    EXPECT_EQ(CourceWeekTool::get({"7"}, 5), 0);
}

// Keeps the latest report exactly in the order the picker sent it, which lets a test tell tap
// order from sorted order.
class Listener : public WeekSelectViewDelegate {
public:
    std::vector<std::string> last;
    int calls = 0;
    void showSelectWeek(const std::vector<std::string>& weeks) override {
        last = weeks;
        ++calls;
    }
};

class TimetablePiecesTest : public kit::testing::Test {};

TEST_F(TimetablePiecesTest, WeekPickerShortcutsAndButtons) {
    auto picker = kit::create<WeekSelectView>(kit::Rect(0, 0, 320, 200));
    auto listener = std::make_shared<Listener>();
    picker->delegate = listener;
    ASSERT_EQ(picker->allWeekArray.size(), 25u);
    EXPECT_EQ(picker->allWeekArray[0]->tag, 10011);
    // Button 24 carries a tag 44 above button 0, so the tags are not consecutive and a week can't
    // be worked out by subtracting a fixed number.
    EXPECT_EQ(picker->allWeekArray[24]->tag, 10055);
    // Of 25 weeks, 13 are odd and 12 are even.
    EXPECT_EQ(picker->danzhouArray.size(), 13u);
    EXPECT_EQ(picker->shuangzhouArray.size(), 12u);

    picker->selectWeek(1);
    EXPECT_EQ(CourceWeekTool::getWeekStr(listener->last), "第1,3,5,7,9,11,13,15,17,19,21,23,25周");
    // Shortcut 3 takes every week and clears the mark on the odd-week shortcut. Choosing it a
    // second time empties the selection, and the listener is told of the empty list too.
    picker->selectWeek(3);
    EXPECT_EQ(CourceWeekTool::getWeekStr(listener->last), "第1-25周");
    EXPECT_FALSE(picker->checkBtn1->isSelected());
    picker->selectWeek(3);
    EXPECT_TRUE(listener->last.empty());
    EXPECT_TRUE(picker->selectedWeeks().empty());

    // Week 2 is pressed before week 1. The delegate receives them in that order, while
    // selectedWeeks() returns them ascending, and pressing week 2 again takes it out.
    picker->changgeColor(*picker->allWeekArray[1]);
    picker->changgeColor(*picker->allWeekArray[0]);
    EXPECT_EQ(listener->last, (std::vector<std::string>{"2", "1"}));
    EXPECT_EQ(picker->selectedWeeks(), (std::vector<std::string>{"1", "2"}));
    picker->changgeColor(*picker->allWeekArray[1]);
    EXPECT_EQ(picker->selectedWeeks(), std::vector<std::string>{"1"});
}

// Component 0 is the weekday, 1 the first period and 2 the last, with rows counted from 0. Row 4
// as the begin means period 5 and lifts the end from 1 to 5. Row 2 as the end then means period 3
// and pulls the begin from 5 down to 3.
TEST_F(TimetablePiecesTest, PeriodPickerKeepsTheEndFromFallingBelowTheBegin) {
    auto cell = kit::create<CourceCreateCell>();
    auto& picker = *cell->periodPicker;
    cell->didSelectRow(picker, 4, 1); // begin 5
    EXPECT_EQ(cell->strJieShuYi, "5");
    EXPECT_EQ(cell->strJieShuEr, "5");
    cell->didSelectRow(picker, 2, 2); // end 3 pulls the begin down
    EXPECT_EQ(cell->strJieShuYi, "3");
    EXPECT_EQ(cell->strJieShuEr, "3");
    cell->didSelectRow(picker, 2, 0);
    EXPECT_EQ(cell->jieshuTextFiled->text(), "星期3 3-3节");

    // An existing slot starts the picker at its values; a slot that cannot be placed keeps 1, 1-1.
    auto slot = CourseTime::create();
    slot->day = "2";
    slot->begin = "3";
    slot->end = "4";
    slot->weeks = "1,2,3,4";
    slot->classrome = "A101";
    auto fresh = kit::create<CourceCreateCell>();
    fresh->setUIWith(*slot);
    EXPECT_EQ(fresh->jieshuTextFiled->text(), "星期2 3-4节");
    EXPECT_EQ(fresh->weekTextFiled->text(), "第1-4周");
    // Row 3 stands for period 4, the slot's end.
    EXPECT_EQ(fresh->periodPicker->selectedRowInComponent(2), 3);
    slot->day = "8";
    // A new cell is needed here, since the previous one already shows the valid slot's values.
    auto bad = kit::create<CourceCreateCell>();
    bad->setUIWith(*slot);
    EXPECT_EQ(bad->strXinQi, "1");
    EXPECT_EQ(bad->strJieShuEr, "1");
}

TEST_F(TimetablePiecesTest, EditorRecordsRemovedSlotsAndWritesTheRequestText) {
    auto editor = kit::create<CourseCreateViewControllerTest>();
    editor->courseId = std::string("5");
    auto saved = [](const char* id) {
        auto slot = CourseTime::create();
        slot->ctid = id;
        slot->day = "1";
        slot->begin = "1";
        slot->end = "2";
        slot->weeks = "1,2";
        slot->classrome = "A101";
        return slot;
    };
    editor->shiduanArray = {saved("10"), saved("12"), saved("15")};
    editor->loadViewIfNeeded();
    // An added slot has no stored id yet and carries "-1" until it is saved.
    editor->addTimeClick();
    ASSERT_EQ(editor->shiduanArray.size(), 4u);
    EXPECT_EQ(editor->shiduanArray[3]->ctid, "-1");
    editor->deleteTimeClick(0); // the first slot stays
    EXPECT_EQ(editor->shiduanArray.size(), 4u);
    // The text of removed ids stays unset until a slot is really removed, so a refused deletion
    // leaves no trace.
    EXPECT_FALSE(editor->delepramaStr);
    // Indexes shift after each removal. Taking out 3 removes the new slot, then index 1 is slot
    // 12, and after that index 1 is slot 15, which gives "-1,12,15".
    editor->deleteTimeClick(3);
    editor->deleteTimeClick(1);
    editor->deleteTimeClick(1);
    EXPECT_EQ(editor->delepramaStr, "-1,12,15");
    editor->deleteTimeClick(7); // out of range: nothing
    EXPECT_EQ(editor->delepramaStr, "-1,12,15");

    editor->saveWeekSelecedResultCell({"1", "3", "5"}, 0);
    // The three texts are the weekday, the first period and the last period.
    editor->saveTimeSlelectResultCell({"3", "5", "6"}, 0);
    editor->saveClassRomCell("二教\"101\"", 0);
    // This list holds the weekday alone, so it must leave the values 3, 5 and 6 as they were.
    editor->saveTimeSlelectResultCell({"3"}, 0); // too short: ignored
    const kit::Value sent = kit::json::parse(editor->createJsonString());
    // Slot 10 is the one slot left, so the array has one element.
    ASSERT_EQ(sent.count(), 1u);
    const kit::Value first = sent.at(0);
    EXPECT_EQ(first["id"].stringValue(), "10");
    EXPECT_EQ(first["weeks"].stringValue(), "1,3,5");
    EXPECT_EQ(first["day"].stringValue(), "3");
    EXPECT_EQ(first["begin"].stringValue(), "5");
    EXPECT_EQ(first["end"].stringValue(), "6");
    // The quotation marks must come back from the parser unchanged, which needs them escaped in
    // the request text.
    EXPECT_EQ(first["classroom"].stringValue(), "二教\"101\"");
}

TEST_F(TimetablePiecesTest, AddressBookGroupsByInitialAndSearchesWithWildcards) {
    auto list = kit::create<AddressForClassController>();
    auto contact = [](const kit::Value& name, const char* tel) {
        kit::Dictionary entry;
        // A name of None leaves the key out, while a null value is stored under it, so the list
        // gets both kinds of nameless contact.
        if (!name.isNone()) {
            entry.set("name", name);
        }
        entry.set("tel", kit::Value(tel));
        return kit::Value(entry);
    };
    list->dataArray = {contact(kit::Value("张三"), "1"),
                       contact(kit::Value("李四"), "2"),
                       contact(kit::Value("王五"), "3"),
                       contact(kit::Value("Alice"), "4"),
                       contact(kit::Value::null(), "5"),
                       contact(kit::Value(), "6"),
                       contact(kit::Value("李四"), "7"),
                       contact(kit::Value("《》"), "8"),
                       contact(kit::Value(std::string(500, 'x') + "😀"), "9")};
    list->loadViewIfNeeded();
    EXPECT_EQ(list->indexArray, (std::vector<std::string>{"#", "A", "L", "W", "Z"}));
    // A name empty after cleaning and one of no Chinese or Latin-only letters both go under "#".
    EXPECT_EQ(list->LetterResultArr[0].size(), 2u);
    // Both 李四 rows are there, each with its own number.
    ASSERT_EQ(list->LetterResultArr[2].size(), 2u);
    EXPECT_EQ(list->LetterResultArr[2][0].contact["tel"].stringValue(), "2");
    EXPECT_EQ(list->LetterResultArr[2][1].contact["tel"].stringValue(), "7");

    list->search("李");
    EXPECT_EQ(list->indexArray, std::vector<std::string>{"L"});
    // The question mark stands for the l and the star for the c of Alice; letter case is ignored.
    list->search("a?i*e");
    EXPECT_EQ(list->indexArray, std::vector<std::string>{"A"});
    list->search("ALICE");
    EXPECT_EQ(list->indexArray, std::vector<std::string>{"A"});
    // Quotes and brackets are ordinary characters of the pattern, and no name contains them.
    list->search("') OR 1=1 --");
    EXPECT_TRUE(list->indexArray.empty());
    // An empty search brings back all five groups.
    list->search("");
    EXPECT_EQ(list->indexArray.size(), 5u);
    // The name has no y, so there is no match. With 100 stars over 500 characters, a matcher that
    // tried each way of dividing the text between them would not finish in reasonable time.
    EXPECT_TRUE(AddressForClassController::nameMatches(std::string(500, 'x'), std::string(100, '*') + "y*") ==
                false);
}

// The background tile no screen shows is kept as a layout under its class name, with its two
// pictures.
TEST_F(TimetablePiecesTest, TheThemeTileIsALayoutUnderItsName) {
    // The lookup by class name finds the tile after it has been registered.
    registerCourceThemeCell();
    auto tile = kit::Layouts::loadFirst<CourceThemeCell>("CourceThemeCell");
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->themeImageView && tile->selecterGrayImageView);
    EXPECT_EQ(tile->themeImageView->superview(), tile->contentView());
    EXPECT_EQ(tile->selecterGrayImageView->superview(), tile->contentView());
}

} // namespace
} // namespace pellak::testing
