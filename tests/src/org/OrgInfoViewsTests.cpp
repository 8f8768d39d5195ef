// The information tab's member grid and the club editing form, as views with a fake host: what
// each role may press, the mode switch, and the form's limits.

#include "org/OrgCommon.h"
#include "org/OrgDetailTopView.h"
#include "org/OrgDetialInfoEditView.h"
#include "org/OrgInfoRecords.h"
#include "org/OrgMemberGrid.h"
#include "org/OrgModels.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/graphics/Font.h"
#include "kit/render/LookCheck.h"
#include "kit/testing/Fixture.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

#include <string>

namespace pellak {
namespace {

// This host counts the requests to choose a type or an organisation. Its two text checks allow
// every change, which leaves the form's own cutting after the change as the one limit the test can
// observe.
struct FormHost : OrgDetialInfoEditViewDelegate {
    void choseTypeAction() override { ++types; }
    void choseOrgAction() override { ++orgs; }
    // Lets everything through, as a host that does not limit would.
    bool textViewAction(kit::TextView&, kit::Range, const std::string&, kit::Label&) override { return true; }
    bool textFieldAction(kit::TextField&, kit::Range, const std::string&) override { return true; }
    int types = 0;
    int orgs = 0;
};

// This host keeps the user id from the latest call of each kind. An empty string means that the
// call has not come, which the test uses to show that a tap had no effect.
struct GridHost : InfoSecondCellDelegate {
    void choseLevelBtnAction(CollectionEditCell& tile, const kit::Value&) override { moved = tile.userId(); }
    void deletePersonBtnAction(CollectionEditCell& tile) override { deleted = tile.userId(); }
    void headerClicked(const std::string& userId, const std::string&, const std::string&,
                       const std::string&) override {
        shown = userId;
    }
    std::string moved, deleted, shown;
};

class OrgInfoViews : public kit::testing::Test {
protected:
    // The views are hung in a visible key window, because the tests send real taps and move the
    // keyboard focus. The loop then runs until idle, so that the window's start-up work is over
    // before a test begins.
    void SetUp() override {
        kit::testing::Test::SetUp();
        root = kit::create<kit::ViewController>();
        window = kit::create<kit::Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
    }
    // The controller is detached before the window is dropped, and the application is reset after
    // both. The base fixture goes last, in reverse of SetUp.
    void TearDown() override {
        window->setRootViewController(nullptr);
        window.reset();
        kit::Application::reset();
        kit::testing::Test::TearDown();
    }
    // Every call builds a new record in which only the role varies, so a test may change its
    // fields without affecting a later one.
    static std::shared_ptr<OrgDetailVCModel> club(const char* role) {
        auto made = OrgDetailVCModel::create();
        made->clubId = std::string("501");
        made->role = std::string(role);
        made->name = std::string("青年志愿者协会");
        made->type = std::string("志愿公益");
        made->org = std::string("校团委");
        made->introduce = std::string("我们是一群热心公益的青年志愿者。");
        return made;
    }
    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::Window> window;
};

TEST_F(OrgInfoViews, TheFormEnablesRenamingForTheHeadAloneAndKeepsItsLimits) {
    auto form = OrgDetialInfoEditView::orgDetialInfoEditView();
    form->setFrame(kit::Rect(0, 66, 320, 300));
    root->view()->addSubview(form);
    // The test keeps its own reference to the host, which lets it read the counts after the taps.
    auto host = std::make_shared<FormHost>();
    form->delegate = host;
    // Only "-1" may rename the club or change its type and organisation. The other officers' roles
    // may not, nor may "0" or a role given as a word such as "社长".
    for (const auto& [role, enabled] :
         {std::pair{"-1", true}, std::pair{"1", false}, std::pair{"2", false}, std::pair{"3", false},
          std::pair{"0", false}, std::pair{"社长", false}}) {
        SCOPED_TRACE(role);
        form->setModel(club(role));
        EXPECT_EQ(form->orgNameTextField->isEnabled(), enabled);
        EXPECT_EQ(form->selectTypeBtn->isEnabled(), enabled);
        EXPECT_EQ(form->selectOrgBtn->isEnabled(), enabled);
    }
    // The button titles carry a leading space before the record's text, so a comparison with the
    // bare name would fail.
    EXPECT_EQ(form->selectTypeBtn->currentTitle(), " 志愿公益");
    EXPECT_EQ(form->selectOrgBtn->currentTitle(), " 校团委");
    EXPECT_EQ(form->viewWithTag(OrgDetialInfoEditView::kIntroduceLabelTag), form->introduceLabel);
    EXPECT_EQ(form->viewWithTag(OrgDetialInfoEditView::kNameFieldTag), form->orgNameTextField);
    // The loop ended with a role that disables both buttons. The head's record has to be set
    // again, or the taps below would meet disabled buttons.
    form->setModel(club("-1"));
    form->layoutIfNeeded();
    ASSERT_TRUE(kit::testing::tap(form->selectTypeBtn));
    ASSERT_TRUE(kit::testing::tap(form->selectOrgBtn));
    EXPECT_EQ(host->types, 1);
    EXPECT_EQ(host->orgs, 1);

    // A long introduction shows cut to 120 UTF-16 units (an emoji counts two), an emoji never
    // split.
    auto longer = club("-1");
    // 118 letters and an emoji of two units make exactly 120, so the emoji stays whole and the ten
    // letters after it are dropped.
    longer->introduce = std::string(118, 'a') + "🎸" + std::string(10, 'b');
    form->setModel(longer);
    EXPECT_EQ(form->introduceTextView->text(), std::string(118, 'a') + "🎸");
    EXPECT_EQ(form->inputCountLabel->text(), "120/120");
    // With 119 letters the emoji would end at unit 121. Half of it may not be kept, so the text
    // stops at 119 and the counter shows 119 and not 120.
    longer->introduce = std::string(119, 'a') + "🎸" + std::string(10, 'b');
    form->setModel(longer);
    EXPECT_EQ(form->introduceTextView->text(), std::string(119, 'a'));
    EXPECT_EQ(form->inputCountLabel->text(), "119/120");

    // What a lenient host lets through is cut right after the change.
    form->orgNameTextField->setText("");
    // The field was emptied first so that the club's old name does not count. Fifteen characters
    // are typed and the first twelve remain.
    kit::testing::typeText(form->orgNameTextField, "一二三四五六七八九十一二三四五");
    EXPECT_EQ(form->orgNameTextField->text(), "一二三四五六七八九十一二");
    // The introduction still holds the 119 units from above. Two more letters would make 121, so
    // one of them is cut off again.
    kit::testing::typeText(form->introduceTextView, "cc");
    EXPECT_EQ(clubTextLength(form->introduceTextView->text()), 120U);

    // A tap on the strip above the introduction puts the cursor there.
    form->orgNameTextField->becomeFirstResponder();
    ASSERT_TRUE(kit::testing::tap(form->inputTopImageVIew));
    EXPECT_TRUE(form->introduceTextView->isFirstResponder());
}

TEST_F(OrgInfoViews, TheGridListsOfficersThenMembersAndOnlyOfficersSwitchItsMode) {
    auto grid = kit::create<InfoSecondCell>();
    grid->setFrame(kit::Rect(0, 100, 320, 400));
    root->view()->addSubview(grid);
    auto host = std::make_shared<GridHost>();
    grid->delegate = host;
    // The upper list is left empty, so the tiles are exactly the two members given below. That
    // makes the indices and the total of 2 in the title predictable.
    grid->topModel = {};
    // One user id is text and the other a number. Both must come out as text, because the host's
    // callbacks hand ids on as strings.
    grid->setNormalModel(OrgDetailInfoNormalLevelModel::listFromArray(kit::json::parse(
        R"([{"userId":"7","name":"小林","header":"","position":"干事"},{"userId":8,"name":"小周"}])")));
    grid->layoutIfNeeded();
    ASSERT_EQ(grid->tiles().size(), 2U);
    // This is the tile's own type, read while the grid is still in normal mode. It is separate
    // from the grid's cellType, where 1 is normal mode and 2 is edit mode.
    EXPECT_EQ(grid->tiles()[0]->cellType, 2);
    EXPECT_EQ(grid->tiles()[1]->userId(), "8");
    EXPECT_EQ(grid->titleLabel->text(), "社团成员（2人）");

    // None of these roles may edit: not the plain member, not the outsider, not an empty role and
    // not a role written as a word. Both buttons must be hidden, since either would lead into the
    // editing mode.
    for (const char* role : {"0", "3", "", "会长"}) {
        grid->setOrgModel(club(role));
        EXPECT_TRUE(grid->editButton->isHidden()) << role;
        EXPECT_TRUE(grid->saveButton->isHidden()) << role;
    }
    // A member's picture opens the card in normal mode.
    ASSERT_TRUE(kit::testing::tap(grid->tiles()[0]->headerImage));
    EXPECT_EQ(host->shown, "7");

    grid->setOrgModel(club("2"));
    ASSERT_TRUE(kit::testing::tap(grid->editButton));
    EXPECT_EQ(grid->cellType, 2);
    // The tiles are laid out and fetched again after the switch. In edit mode they must be
    // CollectionEditCell, the class that has the level and delete buttons used below.
    grid->layoutIfNeeded();
    auto tile = std::dynamic_pointer_cast<CollectionEditCell>(grid->tiles()[0]);
    ASSERT_TRUE(tile);
    // "2" removes members but gives no positions.
    ASSERT_TRUE(kit::testing::tap(tile->levelBtn));
    // The tap itself must land, as asserted above, and yet the host hears nothing.
    EXPECT_EQ(host->moved, "");
    ASSERT_TRUE(kit::testing::tap(tile->deleteBtn));
    EXPECT_EQ(host->deleted, "7");
    // Someone whose record no longer makes them an officer leaves edit mode.
    grid->setOrgModel(club("3"));
    // The grid was in edit mode when the new record came, so setOrgModel must itself bring it back
    // to normal mode and put the save button away.
    EXPECT_EQ(grid->cellType, 1);
    EXPECT_TRUE(grid->saveButton->isHidden());
}

// At size 10 a Chinese character is about 10 wide. Three fit on one line of 60, seven need two
// lines at 60 or at 40, and the nineteen of the last name cannot fit two lines of 40, so that name
// is meant to be cut.
TEST_F(OrgInfoViews, AClubsNameUnderItsPictureIsDrawnWholeOnOneOrTwoLines) {
    struct Case {
        std::string name;
        double width;
        bool cutMeant;
    };
    const Case cases[] = {
        {"棋艺社", 60, false},
        {"青年志愿者协会", 60, false},
        {"青年志愿者协会", 40, false},
        {"大学生创新创业与社会实践志愿服务联合会", 40, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " in " + std::to_string(c.width));
        auto label = kit::create<kit::Label>(kit::Rect(0, 0, c.width, 25));
        label->setFont(kit::Font::systemFont(10));
        label->setBackgroundColor(kit::Color::whiteColor());
        label->setText(c.name);
        // The second argument allows two lines. orgFitName also marks the label when the name has
        // to be cut even so.
        orgFitName(label, 2);
        EXPECT_EQ(label->truncationIntended, c.cutMeant);
        // The mark would excuse the cut, so it is cleared before the look check. The check must
        // then complain about the name that is cut and about none of the others.
        label->truncationIntended = false;
        EXPECT_EQ(kit::render::checkLooks(label).empty(), !c.cutMeant);
    }
}

} // namespace
} // namespace pellak

namespace pellak {
namespace {

// The header's multi-use button for each role, recruiting or not, applied or not.
TEST_F(OrgInfoViews, TheHeadersMultiUseButtonFollowsRoleRecruitingAndJoining) {
    struct Case {
        const char* role;
        const char* visible;
        const char* isjoined;
        const char* shown; // the title, or nullptr: hidden
    };
    // Three inputs decide the button. For an outsider, recruiting decides whether it shows, and
    // having applied decides its title. For "1", "2" and "-1" it offers the cover change whatever
    // the other two say, and for a plain member, "3", it is hidden.
    const Case cases[] = {
        {"0", "1", "0", OrgDetailTopView::kApplyTitle},
        {"0", "1", "1", OrgDetailTopView::kAppliedTitle},
        {"0", "0", "0", nullptr},
        {"3", "1", "1", nullptr},
        {"1", "1", "1", OrgDetailTopView::kChangeCoverTitle},
        {"-1", "0", "1", OrgDetailTopView::kChangeCoverTitle},
        // An officer is offered the cover change whatever the record says of joining.
        {"2", "1", "0", OrgDetailTopView::kChangeCoverTitle},
        {"1", "0", "0", OrgDetailTopView::kChangeCoverTitle},
        // A role the record does not state is an outsider's.
        {"", "1", "0", OrgDetailTopView::kApplyTitle},
        {"", "0", "1", nullptr},
    };
    // One header serves all the cases, so the button must come back after a case that hid it, and
    // its title must change with each record.
    auto header = OrgDetailTopView::orgDetailTopView();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.role) + "/" + c.visible + "/" + c.isjoined);
        auto record = club(c.role);
        record->visible = std::string(c.visible);
        record->isjoined = std::string(c.isjoined);
        header->setOrgModel(record);
        EXPECT_EQ(header->changePicBtn->isHidden(), c.shown == nullptr);
        if (c.shown) {
            // A button without a title reads as an empty string here, so it fails the comparison
            // instead of breaking the test.
            EXPECT_EQ(header->changePicBtn->titleForState(kit::ControlStateNormal).value_or(""), c.shown);
        }
    }
}

} // namespace
} // namespace pellak
