/*
 * Checks that what happens to the text field inside a search bar reaches the bar's delegate, and
 * that the field is laid out inside the bar. The fixture puts a fresh bar in the window with a
 * recorder as delegate, and the recorder turns callbacks into strings in one log. The tests drive
 * the inner field by taps and typing, then compare the whole log, so a missing, extra or misplaced
 * callback fails. Changes made in code must leave that log alone.
 */
#include "ControlsFixture.h"
#include "kit/ui/Button.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/TextField.h"

#include <gtest/gtest.h>

using namespace kit;

namespace {

struct SearchRecorder : SearchBarDelegate {
    std::vector<std::string> log;
    bool beginAllowed = true;
    bool searchBarShouldBeginEditing(SearchBar&) override {
        log.push_back("shouldBegin");
        return beginAllowed;
    }
    void searchBarTextDidBeginEditing(SearchBar&) override { log.push_back("didBegin"); }
    void searchBarTextDidEndEditing(SearchBar&) override { log.push_back("didEnd"); }
    // Refusing "#" leaves no log entry of its own. Typing "a#b" shows it by the gap: "text a" is
    // followed directly by "text ab".
    bool shouldChangeTextInRange(SearchBar&, Range, const std::string& s) override { return s != "#"; }
    void textDidChange(SearchBar&, const std::string& text) override { log.push_back("text " + text); }
    void searchButtonClicked(SearchBar& bar) override { log.push_back("search " + bar.text()); }
};

class SearchBarTest : public kit::testing::ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        bar = kit::create<SearchBar>();
        recorder = std::make_shared<SearchRecorder>();
        bar->delegate = recorder;
        window->addSubview(bar);
        bar->layoutIfNeeded();
    }
    std::shared_ptr<SearchBar> bar;
    std::shared_ptr<SearchRecorder> recorder;
};

TEST_F(SearchBarTest, TheFieldsEventsReachTheBarsDelegate) {
    tap(bar->searchField());
    EXPECT_TRUE(bar->isEditing());
    EXPECT_TRUE(Keyboard::shared().isVisible());
    bar->searchField()->insertText("a#b");
    bar->searchField()->pressReturn();
    bar->searchField()->clearText();
    bar->resignFirstResponder();
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"shouldBegin", "didBegin", "text a", "text ab",
                                                       "search ab", "text ", "didEnd"}));
    recorder->log.clear();
    bar->setText("code"); // set in code: not reported
    EXPECT_EQ(bar->searchField()->text(), "code");
    // The refusal is asked for and obeyed: "shouldBegin" is logged, but no "didBegin" follows.
    recorder->beginAllowed = false;
    EXPECT_FALSE(bar->becomeFirstResponder());
    EXPECT_EQ(recorder->log, (std::vector<std::string>{"shouldBegin"}));
}

TEST_F(SearchBarTest, TheFieldFillsTheBarWithinItsMargins) {
    EXPECT_EQ(bar->frame(), Rect(0, 0, 320, 44));
    // The margin is 8 on each side: 320 - 16 = 304 wide and 44 - 16 = 28 high.
    EXPECT_EQ(bar->searchField()->frame(), Rect(8, 8, 304, 28));
    bar->setPlaceholder(std::string("搜索"));
    EXPECT_EQ(bar->searchField()->placeholder(), std::optional<std::string>("搜索"));
}

} // namespace
