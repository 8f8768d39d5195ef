// The version update dialog: the version compare, the buttons of a small and of a forced step,
// the change notes' places, and what the buttons do.

#include "app/VersionUpdateView.h"

#include "Entity/ServerTexts.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

// Each of the first three parts is weighted: 2.1.3 gives 2*100 + 1*10 + 3 = 213. The weights don't
// keep versions apart once a part passes nine, so 1.10.0 gives 100 + 100 + 0 = 200, the same as
// 2.0.0. Fewer than three parts give no number, while three parts without leading digits give 0.
// In 2.x1.3 the middle part counts as 0 although a digit follows the x. The last text is built
// with its length of 6, because a plain literal would stop at the null character and leave the
// two-part "2.1".
TEST(VersionNumberTest, FirstThreePartsCount) {
    const std::vector<std::pair<std::string, std::optional<long>>> cases = {
        {"2.1.3", 213},     {"2.1.3.9", 213},
        {"1.10.0", 200},    {"2.1", std::nullopt},
        {"", std::nullopt}, {"a.b.c", 0},
        {"2.x1.3", 203},    {"99999999999999999999.0.0", 477580700},
        {"...", 0},         {std::string("2.1\0.3", 6), 213},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(VersionUpdateView::versionNumber(text), number) << text;
    }
}

// Builds a server reply with the three keys the dialog is fed from. The resource address is fixed
// here, so the test that taps the update button must expect this same text.
kit::Value reply(const std::string& version, const std::string& notes = "") {
    kit::Dictionary data;
    data.set("version", kit::Value(version));
    data.set("description", kit::Value(notes));
    data.set("resource", kit::Value("http://download.example/app"));
    return kit::Value(data);
}

class VersionDialogTest : public kit::testing::UITest {};

// The step between the two numbers decides the form. From 213, a reply of 215 or 220 (steps of 2
// and 7) offers a later button, while 230 (a step of 17) leaves only the update button. An equal
// or lower number gives no dialog, and neither does a version without three parts on either side,
// even 9.9.9 against a running 2.1.
TEST_F(VersionDialogTest, CompareDecidesTheDialogAndItsButtons) {
    struct Case {
        const char* running;
        kit::Value reply;
        bool dialog;
        bool later;
    };
    const std::vector<Case> cases = {
        {"2.1.3", reply("2.1.5"), true, true},
        {"2.1.3", reply("2.2.0"), true, true},
        {"2.1.3", reply("2.3.0"), true, false},
        {"2.1.3", reply("2.1.3"), false, false},
        {"2.1.3", reply("2.1.0"), false, false},
        {"2.1.3", reply("3.0"), false, false},
        {"2.1", reply("9.9.9"), false, false},
        {"2.1.3", kit::Value("not an object"), false, false},
        {"2.1.3", kit::Value(kit::Array{}), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.running);
        kit::UserDefaults::standard().setObject(kit::Value(c.running), "appVersion");
        auto dialog = VersionUpdateView::dialogFor(c.reply, c.running);
        ASSERT_EQ(dialog != nullptr, c.dialog);
        // A null dialog was the expected result for this case, and the button checks below would
        // dereference it.
        if (!dialog) {
            continue;
        }
        dialog->updateUI();
        EXPECT_EQ(dialog->laterButton != nullptr, c.later);
        ASSERT_TRUE(dialog->updateButton);
        EXPECT_EQ(dialog->updateButton->titleForState(kit::ControlStateNormal), "更新");
    }
}

TEST_F(VersionDialogTest, NotesAreNumberedAndTheButtonsStandBelowThem) {
    auto dialog = VersionUpdateView::dialogFor(reply("2.1.5", "修复\n提速\n新界面"), "2.1.3");
    ASSERT_TRUE(dialog);
    dialog->updateUI();
    std::vector<std::pair<std::string, double>> notes;
    for (const auto& view : dialog->card->subviews()) {
        // The height tells the notes from the card's other labels: the first note starts at 148,
        // and a label above that line is not collected.
        if (auto label = std::dynamic_pointer_cast<kit::Label>(view); label && label->frame().minY() >= 148) {
            notes.emplace_back(label->text().value_or(""), label->frame().minY());
        }
    }
    const std::vector<std::pair<std::string, double>> expected = {
        {"1:修复", 148}, {"2:提速", 167}, {"3:新界面", 186}};
    EXPECT_EQ(notes, expected);
    // Rows are 19 high, so after the notes at 148, 167 and 186 the next row would start at 205.
    // The button stands 28 below that, and the card ends 40 below the button's top.
    EXPECT_EQ(dialog->updateButton->frame().minY(), 233);
    EXPECT_EQ(dialog->card->frame().height(), 273);
}

// The notes are the server's: they are bounded where they are read, so the card holds a few
// labels and its buttons stay on the smallest screen whatever was sent. A hundred thousand lines
// once made as many labels and a card a hundred thousand lines high.
TEST_F(VersionDialogTest, NotesAreBoundedWhereTheyAreReadAndTheCardFitsTheScreen) {
    std::string manyLines;
    for (int i = 0; i < 100000; ++i) {
        manyLines += "修复" + std::to_string(i) + "\n";
    }
    std::string twelve;
    // The break goes before every line but the first, so the text splits into exactly twelve lines
    // with no empty one at the end, and none of them gets an ellipsis.
    for (int i = 0; i < 12; ++i) {
        twelve += (i ? "\n" : "") + std::string("第") + std::to_string(i + 1) + "条";
    }
    // In UTF-8 the ellipsis takes three bytes, so the expected 197 letters and the mark make 200
    // bytes together.
    const std::string longLine(1 << 20, 'x');
    struct Case {
        const char* name;
        std::string notes;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"a hundred thousand lines",
         manyLines,
         {"修复0", "修复1", "修复2", "修复3", "修复4", "修复5", "修复6", "修复7", "修复8", "修复9", "修复10",
          "修复11…"}},
        {"as many lines as the card holds", twelve, kit::text::componentsSeparatedBy(twelve, "\n")},
        {"a megabyte in one line", longLine, {std::string(197, 'x') + "…"}},
        {"a long line among short ones",
         "修复\n" + longLine + "\n提速",
         {"修复", std::string(197, 'x') + "…", "提速"}},
        {"none", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = VersionUpdateView::dialogFor(reply("2.1.5", c.notes), "2.1.3");
        ASSERT_TRUE(dialog);
        // Compared before updateUI, so the limit has to hold in the stored lines and not just in
        // what is drawn. Empty notes must give no lines at all, not one empty line.
        EXPECT_EQ(dialog->updateContent, c.lines);
        dialog->updateUI();
        EXPECT_LE(dialog->card->subviews().size(), 4 + ServerTexts::kMostUpdateLines + 2);
        // The card and both buttons on the smallest screen (320 x 480).
        EXPECT_LE(dialog->card->frame().height(), 480);
        // The step from 2.1.3 to 2.1.5 is a small one, so the later button exists here and can be
        // dereferenced.
        EXPECT_LE(dialog->laterButton->frame().maxY(), dialog->card->frame().height());
    }
}

TEST_F(VersionDialogTest, UpdateOpensTheAddressAndStaysLaterRunsTheBlockAndGoes) {
    auto dialog = VersionUpdateView::dialogFor(reply("2.1.5"), "2.1.3");
    ASSERT_TRUE(dialog);
    int later = 0;
    dialog->CancleButtonClick = [&] { ++later; };
    dialog->updateUI();
    window()->addSubview(dialog);
    kit::testing::runUntilIdle();
    ASSERT_TRUE(kit::testing::tap(dialog->updateButton));
    EXPECT_EQ(kit::Application::shared().openedURLs().back(), "http://download.example/app");
    // Opening the address must leave the dialog in the window, as the later button is tapped next.
    EXPECT_EQ(dialog->superview(), window());
    ASSERT_TRUE(kit::testing::tap(dialog->laterButton));
    EXPECT_EQ(later, 1);
    // The block has already run by now; the dialog itself is given a second of test time to leave
    // the window.
    kit::testing::advance(1);
    EXPECT_EQ(dialog->superview(), nullptr);
}

} // namespace
} // namespace pellak
