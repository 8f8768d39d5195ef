// The applicant rows report every touch to their delegate with the row itself: which operation a
// button reaches depends on the row's kind, a row without a delegate drops the touch, and the row
// never keeps its delegate alive. Both rows draw the sex mark of the club routes' code.

#include "kit/testing/Drawn.h"
#include "kit/testing/Fixture.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"
#include "orgadmin/ApplicantCells.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace pellak {
namespace {

// Writes down what it hears: the operation and the applicant of the row.
struct Listener : OrgApplyCellDelegate, CommunityEditCellDelegate {
    // Kept in the order of the touches, so a test can compare a whole sequence at once.
    std::vector<std::string> heard;
    // Builds entries such as "left 3001". Taking the id from the row's own model proves that the
    // row passed itself and not another one.
    void note(const char* what, const kit::Value& row) {
        heard.push_back(what + (" " + row["userId"].stringValue()));
    }
    void cellLeftButtonClicked(CommunityCell& cell) override { note("left", cell.model); }
    void cellRightButtonClicked(CommunityCell& cell) override { note("right", cell.model); }
    void cellRightInterviewClicked(CommunityCell& cell) override { note("interview", cell.model); }
    void cellBigButtonClicked(CommunityCell& cell) override { note("big", cell.model); }
    void cellUserHeadViewClicked(CommunityCell& cell) override { note("head", cell.model); }
    void selectBtnClicked(CommunityEditCell& cell) override {
        // Reads the tick at the moment of the call, so the entry shows whether the row changed its
        // state before it reported.
        note(cell.isClicked ? "ticked" : "unticked", cell.model);
    }
    void editCellUserHeadViewClicked(CommunityEditCell& cell) override { note("edit head", cell.model); }
};

// Hears only what every normal row says.
struct PlainListener : CommunityCellDelegate {
    std::vector<std::string> heard;
    void cellRightButtonClicked(CommunityCell&) override { heard.push_back("right"); }
};

// Puts a root screen in a visible window, since taps and drawn pictures need views that are really
// on screen.
class ApplicantRowReports : public kit::testing::Test {
protected:
    void SetUp() override {
        kit::testing::Test::SetUp();
        root = kit::create<kit::ViewController>();
        window = kit::create<kit::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    void TearDown() override {
        // The root screen is taken off the window before the window goes, and the application is
        // reset before the base fixture ends.
        window->setRootViewController(nullptr);
        window.reset();
        kit::Application::reset();
        kit::testing::Test::TearDown();
    }
    // Gives the cell the full width of the root view at the top edge and lays it out, so that its
    // buttons have frames a tap can hit. Cells shown one after another land on the same spot.
    template <class Cell> std::shared_ptr<Cell> shown(std::shared_ptr<Cell> cell, double height) {
        cell->setFrame(kit::Rect(0, 0, root->view()->bounds().width(), height));
        root->view()->addSubview(cell);
        cell->layoutIfNeeded();
        kit::testing::runUntilIdle();
        return cell;
    }
    static kit::Value applicant(const char* id, const char* state = "1") {
        return kit::Value(kit::Dictionary{
            {"userId", kit::Value(id)}, {"name", kit::Value("王浩然")}, {"selected", kit::Value(state)}});
    }
    // Works on the row's dictionary and returns a new value with the sex replaced. A row that is
    // no dictionary starts from an empty one.
    static kit::Value withSex(kit::Value row, const kit::Value& sex) {
        auto fields = row.dictionary().value_or(kit::Dictionary());
        fields.set("sex", sex);
        return kit::Value(fields);
    }
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::Window> window;
};

TEST_F(ApplicantRowReports, TheRightButtonReachesTheDecisionOfTheRowsKind) {
    struct Case {
        int kind;
        const char* heard;
    };
    const Case cases[] = {
        {CommunityCell::Pass, "right 3001"},
        {CommunityCell::FirstChose, "right 3001"},
        {CommunityCell::Interview, "interview 3001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        auto listener = std::make_shared<Listener>();
        auto cell = shown(kit::create<OrgApplyCell>("row"), CommunityCell::kHeight);
        cell->model = applicant("3001");
        cell->cellType = c.kind;
        cell->delegate = std::static_pointer_cast<CommunityCellDelegate>(listener);
        // Model, kind and delegate are in place before the buttons are configured. The layout
        // after it gives the buttons their final frames for the taps.
        cell->configButtons();
        cell->layoutIfNeeded();
        ASSERT_TRUE(kit::testing::tap(cell->rightButton));
        ASSERT_TRUE(kit::testing::tap(cell->leftButton));
        ASSERT_TRUE(kit::testing::tap(cell->info->head));
        // The entries follow the order of the taps: right, left, head. Only the first depends on
        // the kind, for example "interview 3001" for an interview row.
        EXPECT_EQ(listener->heard, (std::vector<std::string>{c.heard, "left 3001", "head 3001"}));
        // The next case puts its row on the same frame, so this one must leave the screen first.
        cell->removeFromSuperview();
    }
}

TEST_F(ApplicantRowReports, ARowTellsOnlyADelegateThatTakesTheInterviewDecisionAndKeepsNoneAlive) {
    auto cell = shown(kit::create<CommunityCell>("row"), CommunityCell::kHeight);
    cell->model = applicant("3004");
    cell->cellType = CommunityCell::Interview;
    // This delegate takes the right button but not the interview decision. An interview row has to
    // notice that and stay silent, without falling back to the plain right-button operation.
    auto plain = std::make_shared<PlainListener>();
    cell->delegate = plain;
    cell->configButtons();
    cell->layoutIfNeeded();
    ASSERT_TRUE(kit::testing::tap(cell->rightButton));
    EXPECT_TRUE(plain->heard.empty());

    // Gone with its owner: the row holds no reference and drops the touch.
    auto listener = std::make_shared<Listener>();
    cell->delegate = std::static_pointer_cast<CommunityCellDelegate>(listener);
    std::weak_ptr<Listener> weak = listener;
    // Drops the one strong reference the test holds. Had the row kept its own, the weak pointer
    // would still be alive on the next line.
    listener.reset();
    EXPECT_TRUE(weak.expired());
    // There is nothing left to record these touches. The test passes if the taps reach the buttons
    // and the row survives having no delegate.
    ASSERT_TRUE(kit::testing::tap(cell->rightButton));
    ASSERT_TRUE(kit::testing::tap(cell->leftButton));
}

TEST_F(ApplicantRowReports, TheEditRowReportsEachTickWithItsNewStateAndItsHead) {
    auto listener = std::make_shared<Listener>();
    auto cell = shown(kit::create<OrgApplyEditCell>("edit"), CommunityEditCell::kHeight);
    // The row starts ticked, so the first tap must report "unticked" and the second "ticked".
    cell->setModel(applicant("3005"), true);
    cell->delegate = std::static_pointer_cast<CommunityEditCellDelegate>(listener);
    cell->layoutIfNeeded();
    ASSERT_TRUE(kit::testing::tap(cell->selectedButton));
    ASSERT_TRUE(kit::testing::tap(cell->selectedButton));
    ASSERT_TRUE(kit::testing::tap(cell->info->head));
    EXPECT_EQ(listener->heard, (std::vector<std::string>{"unticked 3005", "ticked 3005", "edit head 3005"}));
}

// The club routes' code: "2" a man, "1" a woman (a number as well as a text), nothing for any other
// value. A reused row shows its new applicant's mark, or none.
TEST_F(ApplicantRowReports, BothRowsDrawTheSexMarkOfTheClubRoutesCode) {
    struct Case {
        kit::Value sex;
        std::string_view mark;
    };
    // The order matters because both rows are reused from case to case. The fourth case expects no
    // mark right after male_circle was drawn, so a picture left over from the third would fail it.
    const Case cases[] = {
        {kit::Value("2"), "male_circle"},
        {kit::Value("1"), "female_circle"},
        {kit::Value(2), "male_circle"},
        {kit::Value("0"), ""},
        {kit::Value(""), ""},
        {kit::Value(), ""},
    };
    auto row = shown(kit::create<CommunityCell>("row"), CommunityCell::kHeight);
    auto edit = shown(kit::create<CommunityEditCell>("edit"), CommunityEditCell::kHeight);
    // Both rows were placed at the top edge, so the edit row is moved below the normal one.
    edit->setFrame(kit::Rect(0, CommunityCell::kHeight, edit->frame().width(), CommunityEditCell::kHeight));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sex.description());
        for (const bool editRow : {false, true}) {
            SCOPED_TRACE(editRow ? "edit row" : "normal row");
            // The check for drawn pictures is not tied to a row. Hiding the other row makes sure a
            // mark that is found belongs to the row being tested.
            row->setHidden(editRow);
            edit->setHidden(!editRow);
            if (editRow) {
                edit->setModel(withSex(applicant("3001"), c.sex), false);
                edit->layoutIfNeeded();
            } else {
                // The normal row takes its model as a field and needs configButtons afterwards,
                // whereas the edit row takes model and tick in one call.
                row->model = withSex(applicant("3001"), c.sex);
                row->configButtons();
                row->layoutIfNeeded();
            }
            kit::testing::runUntilIdle();
            // An empty mark makes both comparisons expect false, so those cases demand that
            // neither picture is drawn.
            EXPECT_EQ(kit::testing::isPictureDrawn("male_circle"), c.mark == "male_circle");
            EXPECT_EQ(kit::testing::isPictureDrawn("female_circle"), c.mark == "female_circle");
        }
    }
}

} // namespace
} // namespace pellak
