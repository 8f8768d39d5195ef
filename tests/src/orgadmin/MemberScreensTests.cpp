// The member side of a club's information over the stand-in, as the officer of 501 ("-1") and of
// 502 ("2"): the members and positions of the information tab and who may change what, the
// position chooser, and the information editing with its limits.

#include "src/widgets/ReplyScreenTest.h"
#include "support/SignIn.h"
#include "support/StandIn.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/net/Session.h"
#include "kit/testing/Drawn.h"
#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/NetworkObject.h"
#include "net/Object+PortAPI.h"
#include "org/OrgAdminHooks.h"
#include "org/OrgInfoViews.h"
#include "org/OrgMemberGrid.h"
#include "org/OrgModels.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/InfoTableView.h"
#include "orgadmin/MemberChoosers.h"
#include "orgadmin/MemberRecords.h"
#include "orgadmin/OrgAdminScreens.h"
#include "orgadmin/OrgDetialInfoEditController.h"
#include "widgets/ImageView+WebCache.h"
#include "widgets/MyMBProgressHUD.h"
#include "widgets/PagedList.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace pellak {
namespace {

// What the club page is told by its information tab.
struct PageRecorder : InfoTableViewDelegate {
    void infoFirstCellEditBtnClicked() override { ++edits; }
    // Keeps the whole member, so that a test can read its userId afterwards. The second argument
    // is ignored.
    void infoSecondCellChoseLevelAction(const kit::Value& member, const kit::Value&) override {
        chosen = member;
    }
    void infoSecondCellDeleteAction(const std::string& userId, const std::string&) override {
        deleted = userId;
    }
    void showUserInfoWith(const std::string& userId, const std::string&, const std::string&,
                          const std::string&) override {
        shown = userId;
    }
    int edits = 0;
    // Stays null until a position button reaches the page. A test clears it before a press to tell
    // a new choice from an earlier one.
    kit::Value chosen;
    std::string deleted;
    std::string shown;
};

// Sets up a signed-in officer with a navigation controller in a visible window. Information tabs
// are added to root's view, choosers are presented from root, and editors are pushed onto the
// navigation controller. The page recorder stands in for the club page that a tab reports to.
class MemberScreens : public kit::testing::StandInTest {
protected:
    void SetUp() override {
        kit::testing::StandInTest::SetUp();
        NetworkObject::reset();
        MyMBProgressHUD::reset();
        registerOrgAdminScreens();
        root = kit::create<kit::ViewController>();
        navigation = kit::create<kit::NavigationController>(root);
        window = kit::create<kit::Window>();
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        kit::testing::runUntilIdle();
        ASSERT_NO_FATAL_FAILURE(testing::signIn(*root, testing::kOfficer));
    }
    // Settling first lets outstanding replies land while their views still exist. Image loads are
    // cancelled while the window can still be searched for its views, and the base is torn down
    // last, after the screens are gone.
    void TearDown() override {
        settle();
        // TearDown also runs when SetUp failed, and then there may be no window yet.
        if (window) {
            for (const auto& view : kit::testing::findViews(window, [](const kit::View&) { return true; })) {
                WebCache::cancelImageLoad(view);
            }
            window->setRootViewController(nullptr);
        }
        MyMBProgressHUD::reset();
        window.reset();
        kit::Application::reset();
        kit::testing::StandInTest::TearDown();
    }
    static void settle() { testing::settleScreens(); }
    // Moves the clock on by 2 ten times and runs the pending work after each step, so that toasts
    // waiting their turn get shown. The result is the newest entry of the history, or an empty
    // string if there is none. The history is not cleared here, so an older toast comes back when
    // no new one followed.
    std::string lastShownToast() {
        for (int i = 0; i < 10; ++i) {
            kit::testing::advance(2);
            kit::testing::runUntilIdle();
        }
        const auto history = kit::testing::toastHistory();
        return history.empty() ? std::string() : history.back();
    }
    // Fills in a complete record, so that a test states just the club and role and then overrides
    // the fields it is about. The role is taken as given, with no check that it is a known one.
    std::shared_ptr<OrgDetailVCModel> record(const char* club, const char* role) {
        auto made = OrgDetailVCModel::create();
        made->clubId = std::string(club);
        made->role = std::string(role);
        made->name = std::string("青年志愿者协会");
        made->type = std::string("志愿公益");
        made->typeId = std::string("4");
        made->org = std::string("校团委");
        made->orgId = std::string("1");
        made->introduce = std::string("我们是一群热心公益的青年志愿者。");
        return made;
    }
    // The club, the delegate and the record are set before loadData(), so the load starts with all
    // three in place. On return the tab has settled, and the tests read its members and positions
    // directly.
    std::shared_ptr<InfoTableView> tab(const char* club, const char* role) {
        auto made = InfoTableView::infoTableView();
        made->setFrame(kit::Rect(0, 0, 375, 500));
        root->view()->addSubview(made);
        made->clubId = club;
        made->delegate = page;
        made->setModel(record(club, role));
        made->loadData();
        settle();
        return made;
    }
    // A set drops order and duplicates, so comparisons say who is listed and not in which order.
    static std::set<std::string> ids(const std::vector<kit::Value>& rows) {
        std::set<std::string> out;
        for (const auto& row : rows) {
            out.insert(row["userId"].stringValue());
        }
        return out;
    }

    std::shared_ptr<kit::ViewController> root;
    std::shared_ptr<kit::NavigationController> navigation;
    std::shared_ptr<kit::Window> window;
    // The fixture holds the recorder, which keeps it alive as the delegate for the whole test.
    std::shared_ptr<PageRecorder> page = std::make_shared<PageRecorder>();
};

TEST_F(MemberScreens, InformationTabListsOfficersThenMembersWithTheRightsOfItsOwnRecord) {
    auto info = tab("501", "-1");
    // The officers are compared as a whole set, so an extra one fails as well as a missing one.
    // For the ordinary members one known id is enough.
    EXPECT_EQ(ids(info->topInfoModel), (std::set<std::string>{"3", "2001", "2002", "2003"}));
    EXPECT_TRUE(ids(info->normalInfoModel).contains("1"));
    EXPECT_TRUE(info->list()->atEnd());
    // A fatal check, because the next line goes through the array pointer.
    ASSERT_TRUE(info->positionModel.array());
    EXPECT_EQ(info->positionModel.array()->count(), 4U);

    // Who may move whom: from the tab's own record, never from the stored "UserRole". The grid's
    // buttons are pressed as a person would: "编辑", then a tile's position button.
    kit::UserDefaults::standard().setObject(kit::Value("-1"), "UserRole");
    // The user is taken to be "3", one of the officers listed above, so the tile of "3" below is
    // the user's own. The stored role stays "-1" throughout: a tab that went by it would show the
    // edit buttons to a "0" as well.
    kit::UserDefaults::standard().setObject(kit::Value("3"), "userIdNumber");
    // What one role may do: edit says whether the edit buttons show, and the other two whether the
    // position button reaches the page on another member's tile and on the user's own officer
    // tile.
    struct Case {
        const char* role;
        bool edit;
        bool moveOther;
        bool moveOwnOfficerTile;
    };
    // The rights shrink step by step: "-1" may do everything here, "1" may move others but not the
    // own officer tile, and "2" may edit but move neither. Any other text, a title or an empty
    // role included, gives no rights.
    const Case cases[] = {
        {"-1", true, true, true},   {"1", true, true, false},   {"2", true, false, false},
        {"3", false, false, false}, {"0", false, false, false}, {"会长", false, false, false},
        {"", false, false, false},
    };
    // The id and the cell type must both match, as the type tells an officer's tile (1) from an
    // ordinary member's (2). Tiles are looked up again for every press, so none is held across a
    // change of record.
    auto tileOf = [&](const std::string& userId, int cellType) -> std::shared_ptr<CollectionEditCell> {
        for (const auto& tile : info->secondCell->tiles()) {
            if (tile->userId() == userId && tile->cellType == cellType) {
                return std::dynamic_pointer_cast<CollectionEditCell>(tile);
            }
        }
        return nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role);
        // The same tab gets a new record for each role, so its buttons must follow the change
        // without a new load being asked for. The layout pass comes before the tiles are looked
        // up.
        info->setModel(record("501", c.role));
        settle();
        info->layoutIfNeeded();
        EXPECT_EQ(info->mayEdit(), c.edit);
        EXPECT_EQ(info->infoCell->editBtn->isHidden(), !c.edit);
        EXPECT_EQ(info->secondCell->editButton->isHidden(), !c.edit);
        EXPECT_TRUE(info->secondCell->saveButton->isHidden());
        // Roles without the right to edit have no visible button to press, so their case ends
        // here.
        if (!c.edit) {
            continue;
        }
        info->secondCell->editButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        EXPECT_TRUE(info->secondCell->editButton->isHidden());
        EXPECT_FALSE(info->secondCell->saveButton->isHidden());
        // With role "1", pressing the tile of "2004" must leave "2004" in chosen, while pressing
        // that of "3" must leave it null, which reads as an empty string.
        for (const auto& [userId, cellType, allowed] :
             {std::tuple{"2004", 2, c.moveOther}, std::tuple{"3", 1, c.moveOwnOfficerTile}}) {
            // Without this the "2004" of the first press would still be there when the second is
            // expected to report nothing.
            page->chosen = kit::Value();
            auto tile = tileOf(userId, cellType);
            ASSERT_TRUE(tile) << userId;
            tile->levelBtn->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
            EXPECT_EQ(page->chosen["userId"].stringValue(), allowed ? userId : "") << userId;
        }
        // Removing a member reaches the page whatever the rank; the page asks first.
        page->deleted.clear();
        // The tile is known to exist from the loop above. The recorder just notes the id and
        // removes nobody, so "2004" is still listed for the next role.
        tileOf("2004", 2)->deleteBtn->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        EXPECT_EQ(page->deleted, "2004");
        // Changes, that is: the tab's own reloads of members and positions may land at any time.
        auto clubRequests = [&] {
            // One copy is kept, so that begin and end belong to the same container.
            const auto all = standIn.requests();
            return std::count_if(all.begin(), all.end(), [](const auto& request) {
                return request.route.find("yardmesh/") != std::string::npos &&
                       request.route != "yardmesh/ClubOrganization/ClubPosition" &&
                       request.route != "yardmesh/ClubOrganization/ClubInfo";
            });
        };
        // Counted just before the press, so that requests from loading and from earlier roles
        // cancel out.
        const auto before = clubRequests();
        info->secondCell->saveButton->sendActionsForControlEvents(kit::ControlEventTouchUpInside);
        EXPECT_EQ(lastShownToast(), MemberTexts::kSaved);
        // Saving the grid shows its toast but sends no change to the club. The count is taken
        // after lastShownToast() has moved the clock on, so a delayed request would be caught too.
        EXPECT_EQ(clubRequests(), before);
        EXPECT_FALSE(info->secondCell->editButton->isHidden());
    }
    settle();
}

// Follows one change of position from end to end: first a confirmation without a choice, which is
// refused, then a real choice, after which the tab behind must show the member among the officers.
TEST_F(MemberScreens, PositionChooserSendsWhatIsChosenAndTheTabReloads) {
    auto info = tab("501", "-1");
    kit::Value member;
    for (const auto& row : info->normalInfoModel) {
        if (row["userId"].stringValue() == "2004") {
            member = row;
        }
    }
    // If "2004" is not among the ordinary members, the value is still null and the test stops
    // here.
    ASSERT_TRUE(member.isDictionary());
    auto chooser = kit::create<OrgDetailInfoPositionController>();
    chooser->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
    // The chooser finds the row to tick by the position's name, so this must be the text the
    // member's row carries.
    chooser->currentName = member["position"].stringValue();
    chooser->setDataArray(info->positionModel);
    chooser->personInfo = member;
    chooser->clubId = "501";
    root->presentViewController(chooser, false);
    settle();
    // The member's own position is ticked. Confirmed before a choice, the change goes without a
    // position; the server's refusal is shown and the chooser stays.
    EXPECT_EQ(std::count(chooser->visibleArray.begin(), chooser->visibleArray.end(), "YES"), 1);
    chooser->tableView->layoutIfNeeded();
    ASSERT_TRUE(kit::testing::tap(chooser->confirmButton));
    settle();
    std::vector<standin::RecordedRequest> edits;
    // All requests so far are searched by route, so the single match also shows that nothing was
    // sent before the confirmation.
    for (const auto& request : standIn.requests()) {
        if (request.route == "yardmesh/ClubOrganization/ClubPositionEdit") {
            edits.push_back(request);
        }
    }
    ASSERT_EQ(edits.size(), 1U);
    // The fields must be missing altogether; an empty positionId would fail here.
    EXPECT_FALSE(edits[0].fields.contains("positionId"));
    EXPECT_FALSE(edits[0].fields.contains("clubLevel"));
    EXPECT_EQ(edits[0].field("userId"), "2004");
    EXPECT_FALSE(lastShownToast().empty());
    // The wording of the refusal is left open. It must be some toast other than the one for
    // success.
    EXPECT_NE(lastShownToast(), MemberTexts::kChanged);
    EXPECT_EQ(root->presentedViewController(), chooser);

    // choose() takes an index into dataArray(), so the position is looked up by name and the test
    // does not depend on the order of the list.
    std::size_t minister = 0;
    for (std::size_t i = 0; i < chooser->dataArray().size(); ++i) {
        if (chooser->dataArray()[i]["name"].stringValue() == "宣传部长") {
            minister = i;
        }
    }
    chooser->choose(minister);
    settle();
    chooser->tableView->layoutIfNeeded();
    ASSERT_TRUE(kit::testing::tap(chooser->confirmButton));
    settle();
    EXPECT_EQ(lastShownToast(), MemberTexts::kChanged);
    // The test does not reload the tab itself. It waits, up to a limit of 20, until "2004" turns
    // up among the officers.
    EXPECT_TRUE(kit::testing::runUntil([&] { return ids(info->topInfoModel).contains("2004"); }, 20));
}

TEST_F(MemberScreens, APositionChooserWithoutLoadedPositionsHasNoRowsAndClosesFromOutsideOrOnEscape) {
    // The number of rows tells a missing list from an empty one: null and a plain string give no
    // rows, while an empty array gives one.
    struct Case {
        const char* name;
        kit::Value positions;
        std::size_t rows;
    };
    const Case cases[] = {
        {"never loaded", kit::Value(), 0},
        {"a reply that is no list", kit::Value("none"), 0},
        {"an empty list", kit::Value(kit::Array()), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto chooser = kit::create<OrgDetailInfoPositionController>();
        chooser->modalPresentationStyle = kit::ModalPresentationStyle::OverCurrentContext;
        chooser->setDataArray(c.positions);
        root->presentViewController(chooser, false);
        settle();
        EXPECT_EQ(chooser->tableView->numberOfRowsInSection(0), c.rows);
        // The table keeps a height of 1.2 rows in all three cases, whether it has a row or not.
        EXPECT_DOUBLE_EQ(chooser->tableView->frame().height(),
                         1.2 * OrgDetailInfoPositionController::kRowHeight);
        // This point near the top left corner lies outside the chooser's panel.
        kit::testing::tapAt(kit::Point(5, 5));
        settle();
        EXPECT_FALSE(root->presentedViewController());
        // The same chooser is presented a second time, so closing it must leave it fit for use
        // again.
        root->presentViewController(chooser, false);
        settle();
        EXPECT_TRUE(kit::testing::press(kit::testing::Key::Escape));
        settle();
        EXPECT_FALSE(root->presentedViewController());
    }
}

// Two editors are taken through the same club: one for a "2" officer, where the introduction is
// what can change, and one for the head, where the name and type matter too. The first stays on
// the navigation stack beneath the second.
TEST_F(MemberScreens, InformationEditingSavesWhatTheTypingLeftWithinItsLimits) {
    auto club = record("502", "2");
    auto editor = kit::create<OrgDetialInfoEditController>();
    editor->clubId = "502";
    editor->model = club;
    club->name = std::string("吉他社");
    club->type = std::string("文化艺术");
    club->typeId = std::string("2");
    club->org = std::string("社团联合会");
    club->orgId = std::string("2");
    // The record now has no introduction at all, which is the starting point of the first save
    // below.
    club->introduce.reset();
    navigation->pushViewController(editor, false);
    settle();
    // A "2" officer changes only the introduction.
    EXPECT_FALSE(editor->editView->orgNameTextField->isEnabled());
    EXPECT_FALSE(editor->editView->selectTypeBtn->isEnabled());
    // Collects the saves of the whole test so far, so the count runs on from the first editor to
    // the second.
    auto saved = [&] {
        std::vector<standin::RecordedRequest> found;
        for (const auto& request : standIn.requests()) {
            if (request.route == "yardmesh/ClubOrganization/ClubEditInfo") {
                found.push_back(request);
            }
        }
        return found;
    };

    // A club without an introduction saves only once one was typed.
    editor->save();
    EXPECT_EQ(lastShownToast(), MemberTexts::kIntroduceLimit);
    EXPECT_TRUE(saved().empty());

    // Lengths count UTF-16 units: an emoji counts two, so after 119 characters it would be the
    // 121st unit and is refused, where a plain character still fits; the counter follows, and
    // what is saved is what the typing left.
    ASSERT_TRUE(kit::testing::typeText(editor->editView->introduceTextView, std::string(119, 'a')));
    EXPECT_EQ(editor->editView->inputCountLabel->text(), "119/120");
    // The result of typing is not asserted, because the input is meant to be refused. The counter
    // goes to 120 on the attempt, while the text keeps its 119 letters.
    kit::testing::typeText(editor->editView->introduceTextView, "🎸");
    EXPECT_EQ(editor->editView->inputCountLabel->text(), "120/120");
    EXPECT_EQ(editor->editView->introduceTextView->text(), std::string(119, 'a'));
    kit::testing::typeText(editor->editView->introduceTextView, "b");
    EXPECT_EQ(editor->editView->inputCountLabel->text(), "120/120");
    EXPECT_EQ(clubTextLength(editor->editView->introduceTextView->text()), 120U);
    EXPECT_EQ(editor->uploadText, std::string(119, 'a') + "b");
    // The emoji takes units 2 and 3 of the four. A cut at 2 would fall inside it and so ends after
    // the "a", while a cut at 3 takes it whole.
    EXPECT_EQ(clubTextLength("a🎸b"), 4U);
    EXPECT_EQ(clubTextCut("a🎸b", 2), "a"); // the emoji is not split
    EXPECT_EQ(clubTextCut("a🎸b", 3), "a🎸");
    editor->save();
    settle();
    ASSERT_EQ(saved().size(), 1U);
    EXPECT_EQ(saved()[0].field("introduce"), std::string(119, 'a') + "b");
    // The name and type go out along with the introduction although this officer cannot change
    // them. The type is sent as its id, not as its name.
    EXPECT_EQ(saved()[0].field("clubName"), "吉他社");
    EXPECT_EQ(saved()[0].field("type"), "2");
    EXPECT_EQ(lastShownToast(), MemberTexts::kSaved);

    // The head of the club: a 13th character of the name is refused, a name of one character or
    // a stored name longer than 12 cannot be saved, and a picked type is written into the record
    // at once and sent as the first choice of that name.
    auto head = record("502", "-1");
    head->name = std::string("一二三四五六七八九十一二三");
    head->introduce = std::string("吉他爱好者的家。");
    head->type = std::string("文化艺术");
    head->typeId = std::string("2");
    auto again = kit::create<OrgDetialInfoEditController>();
    again->clubId = "502";
    again->model = head;
    navigation->pushViewController(again, false);
    settle();
    again->save();
    EXPECT_EQ(lastShownToast(), MemberTexts::kNameLimit) << "the stored name is too long to save";
    auto field = again->editView->orgNameTextField;
    // The key presses name no target, so the field needs the focus first. Thirteen of them empty
    // the stored name of 13 characters.
    field->becomeFirstResponder();
    kit::testing::press(kit::testing::Key::Backspace, 13);
    ASSERT_TRUE(kit::testing::typeText(field, "吉"));
    again->save();
    EXPECT_EQ(lastShownToast(), MemberTexts::kNameLimit) << "one character";
    // Eleven characters join the one already there and fill the name to exactly 12, so the next
    // one is the 13th and is dropped.
    ASSERT_TRUE(kit::testing::typeText(field, "他社一二三四五六七八九"));
    kit::testing::typeText(field, "十");
    EXPECT_EQ(field->text(), "吉他社一二三四五六七八九");
    EXPECT_EQ(again->uploadOrgName, "吉他社一二三四五六七八九");
    // A fatal check, since back() on an empty list of types would be undefined.
    ASSERT_FALSE(again->editTypeModel.empty());
    const std::string picked = again->editTypeModel.back()["name"].stringValue();
    again->getChosedName(picked, 0);
    EXPECT_EQ(head->type, picked) << "the record takes the pick before any save";
    again->save();
    settle();
    // The second of the two is this editor's own; its two attempts with a name of the wrong length
    // sent nothing.
    ASSERT_EQ(saved().size(), 2U);
    EXPECT_EQ(saved()[1].field("clubName"), "吉他社一二三四五六七八九");
    EXPECT_EQ(saved()[1].field("type"), again->editTypeModel.back()["id"].stringValue());
}

// The introduction's box shows the longest introduction whole, every line of it, and the form ends
// above where a phone's keyboard rises (the editing opens with it up).
TEST_F(MemberScreens, TheIntroductionsBoxShowsTheLongestIntroductionWhole) {
    auto club = record("502", "2");
    std::string longest;
    // Each round adds a phrase of 8 units, so the text can pass the limit by up to 7. The cut
    // below brings it to exactly the limit.
    while (clubTextLength(longest) < kOrgIntroduceLimit) {
        longest += "周末一起弹吉他，";
    }
    club->introduce = clubTextCut(longest, kOrgIntroduceLimit);
    auto editor = kit::create<OrgDetialInfoEditController>();
    editor->clubId = "502";
    editor->model = club;
    navigation->pushViewController(editor, false);
    settle();
    const auto box = editor->editView->introduceTextView;
    // Checked first, because the heights below mean little unless the box holds the full text.
    EXPECT_EQ(clubTextLength(box->text()), kOrgIntroduceLimit);
    // Content no taller than the box leaves nothing to scroll to.
    EXPECT_LE(box->contentSize().height, box->bounds().height()) << "a line of the introduction is hidden";
    const auto counter = editor->editView->inputCountLabel->frame();
    EXPECT_LE(counter.maxY(), editor->editView->bounds().height());
    // No keyboard is raised here; its default height is taken off the screen's height to find the
    // line that the form must stay above.
    EXPECT_LE(64 + editor->editView->frame().maxY(),
              kit::Screen::main().bounds().height() - kit::Keyboard::defaultHeight);
}

} // namespace
} // namespace pellak
