// The club activity rows as drawn: the latest-activities row with its source line and badge, the
// row a club's visitors see and the row its officers see, each filled from a reply record.

#include "org/ActivityTableView.h"
#include "org/OrgCommon.h"
#include "org/OrgModels.h"

#include "kit/foundation/Json.h"
#include "kit/graphics/Image.h"
#include "kit/testing/Fixture.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace pellak {
namespace {

kit::Value json(const char* text) {
    return kit::json::parse(text);
}

// The text of a label, or "hidden".
std::string shown(const std::shared_ptr<kit::Label>& label) {
    // Hidden is tested before the text, so old text on a hidden label is not reported. An empty
    // result therefore means a visible label with nothing in it, a difference the tests below rely
    // on.
    return label->isHidden() ? std::string("hidden") : label->text().value_or("");
}

class OrgActivityRows : public kit::testing::Test {};

TEST_F(OrgActivityRows, TheLatestRowShowsItsSourceViewsCommentsAndTags) {
    auto row = kit::create<LatestNewsCell>(kit::TableViewCellStyle::Default, "AllTableViewCellId");
    // The counts are numbers here, and the row must still show them as text. "place" is present
    // but empty, which the row shows as "无"; a place left out altogether is treated differently,
    // as the next test shows.
    row->setLatestNewsModel(SchoolOrgLatestNewsModel::fromDictionary(
        json(R"({"title": "敬老", "type": "公益", "sponsor": "志愿者协会", "online": "", "vote": "",
                 "volunteer": "志愿时长", "comefrom": "志愿者协会", "time": "2026-12-20",
                 "place": "", "browse": 58, "comments": 3, "belongs": "1"})")));
    EXPECT_EQ(shown(row->activityHintLabel), "来自:志愿者协会");
    EXPECT_EQ(shown(row->activityWatchNumLabel), "58人浏览");
    EXPECT_EQ(shown(row->activityCommentLabel), "3");
    EXPECT_EQ(shown(row->activityAddrLabel), "无");
    EXPECT_EQ(shown(row->activityTime), "2026-12-20");
    // Type and organiser always; no online tag; the volunteer text in the vote's place.
    EXPECT_EQ(shown(row->tags[0]), "公益");
    EXPECT_EQ(shown(row->tags[1]), "志愿者协会");
    EXPECT_EQ(shown(row->tags[2]), "hidden");
    EXPECT_EQ(shown(row->tags[3]), "志愿时长");
    EXPECT_EQ(shown(row->tags[4]), "hidden");
    EXPECT_FALSE(row->cornerImage->isHidden());
    // The badge follows "belongs", which is "1" in this record; the next test goes through other
    // values.
    EXPECT_EQ(row->cornerImage->image(), kit::Image::named("mezuzhi@2x.png"));
    // A light rule lies along the row's foot.
    row->setFrame(kit::Rect(0, 0, 375, 174));
    row->layoutIfNeeded();
    // The lines below dereference the rule, so a missing one ends the test here.
    ASSERT_TRUE(row->bottomLine);
    EXPECT_EQ(row->bottomLine->superview().get(), row->contentView().get());
    EXPECT_EQ(row->bottomLine->backgroundColor(), orgHex("#F2F2F2"));
    EXPECT_EQ(row->bottomLine->frame(), kit::Rect(0, 173, 375, 1));
}

// The cases run in order on a single row, so each record must overwrite everything the one before
// it left: the badge of "3" must be gone when "4" arrives, and the tags hidden for "4" must show
// again for "0".
TEST_F(OrgActivityRows, TheBadgeTagsAndPlaceFollowTheRecordOnAReusedRow) {
    struct Case {
        const char* record;
        const char* badge; // nullptr: hidden
        const char* vote;  // the vote tag as drawn
        const char* volunteer;
        const char* place;
        const char* online;
    };
    // With both texts present, vote and volunteer each have their own tag. That is the counterpart
    // of the latest row above, where an empty vote let the volunteer text take the fourth tag and
    // hid the fifth.
    const Case cases[] = {
        {R"({"belongs": "2", "vote": "投票", "volunteer": "志愿时长", "place": "大礼堂", "online": "线上"})",
         "meshetuan@2x.png", "投票", "志愿时长", "大礼堂", "线上"},
        {R"({"belongs": "3", "vote": "投票", "volunteer": ""})", "biaoqian@2x.png", "投票", "hidden", "", ""},
        {R"({"belongs": "4", "vote": "", "volunteer": ""})", nullptr, "hidden", "hidden", "", ""},
        // Fields the reply left out are not empty: their tags show with no text, the place no "无".
        {R"({"belongs": "0"})", nullptr, "", "", "", ""},
        {R"({})", nullptr, "", "", "", ""},
    };
    // The row is created outside the loop on purpose; a new row for each record would hide
    // leftovers from reuse.
    auto row = kit::create<LatestNewsCell>(kit::TableViewCellStyle::Default, "MyTableViewCellId");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record);
        row->setLatestNewsModel(SchoolOrgLatestNewsModel::fromDictionary(json(c.record)));
        EXPECT_EQ(row->cornerImage->isHidden(), c.badge == nullptr);
        // The picture is compared just for records that should have a badge. For the others it is
        // enough that the view is hidden, whatever image it still holds.
        if (c.badge) {
            EXPECT_EQ(row->cornerImage->image(), kit::Image::named(c.badge));
        }
        EXPECT_EQ(shown(row->tags[3]), c.vote);
        EXPECT_EQ(shown(row->tags[4]), c.volunteer);
        EXPECT_EQ(shown(row->activityAddrLabel), c.place);
        EXPECT_EQ(shown(row->tags[2]), c.online);
        // None of the records has a title, so the headline must stay visible and empty, like any
        // other field left out.
        EXPECT_EQ(shown(row->describeLabel), "");
    }
}

TEST_F(OrgActivityRows, AClubsRowsHideAnEmptyHeadlineOnlyForOfficers) {
    // Title and type are present but empty, the values on which the two kinds of row part ways.
    // The view count is text here and a number in the first test, and both forms must read the
    // same. A comment count of 0 is shown, not treated as missing.
    const auto record = OrgActivityModel::fromDictionary(json(
        R"({"title": "", "type": "", "sponsor": "话剧社", "browse": "15", "comments": 0, "place": "大礼堂"})"));
    auto visitor =
        kit::create<ActivityDisplayCell>(kit::TableViewCellStyle::Default, "DetailActivityDispalyCellId");
    auto officer = kit::create<ActivityCell>("DetailActivityCellId");
    visitor->setModel(record);
    officer->setModel(record);
    // A braced list in a range loop needs one element type, so both rows are cast to
    // ActivityDisplayCell before the shared checks.
    for (const auto& row : {std::static_pointer_cast<ActivityDisplayCell>(visitor),
                            std::static_pointer_cast<ActivityDisplayCell>(officer)}) {
        EXPECT_EQ(shown(row->activityWatchNumLabel), "15人浏览");
        EXPECT_EQ(shown(row->activityCommentLabel), "0");
        // Rows inside a club's own page show neither a source line nor a badge, unlike the
        // latest-activities row.
        EXPECT_EQ(shown(row->activityHintLabel), "hidden");
        EXPECT_TRUE(row->cornerImage->isHidden());
        EXPECT_EQ(shown(row->tags[1]), "话剧社");
    }
    EXPECT_EQ(shown(visitor->describeLabel), "");
    EXPECT_EQ(shown(visitor->tags[0]), "");
    // The visitor's row keeps an empty headline and type tag visible, while the officer's row
    // hides both.
    EXPECT_EQ(shown(officer->describeLabel), "hidden");
    EXPECT_EQ(shown(officer->tags[0]), "hidden");
}

// Every tag keeps its place whatever the others show: an empty online tag (or, on the officers'
// row, an empty type) leaves a gap rather than drawing the tags after it over its place, on the
// narrowest and the widest phone alike; and every place lies inside the row.
TEST_F(OrgActivityRows, AnEmptyTagLeavesItsPlaceAndMovesNoOther) {
    const char* full = R"({"title": "迎新晚会", "type": "文艺", "sponsor": "青年志愿者协会", "online": "线下",
                           "vote": "投票", "volunteer": "志愿时长"})";
    // This record differs from the full one in type and online alone. The remaining texts are
    // identical, so any change of frame must come from the emptied tags.
    const char* gaps = R"({"title": "迎新晚会", "type": "", "sponsor": "青年志愿者协会", "online": "",
                           "vote": "投票", "volunteer": "志愿时长"})";
    struct Row {
        const char* name;
        // Each maker builds and fills its own kind of row, since the kinds take different models
        // and setters. It returns the common base, so the loop below can treat them alike.
        std::function<std::shared_ptr<OrgActivityRow>(const char* record)> make;
    };
    const Row rows[] = {
        {"latest",
         [](const char* record) {
             auto row = kit::create<LatestNewsCell>(kit::TableViewCellStyle::Default, "AllTableViewCellId");
             row->setLatestNewsModel(SchoolOrgLatestNewsModel::fromDictionary(json(record)));
             return std::static_pointer_cast<OrgActivityRow>(row);
         }},
        {"visitor",
         [](const char* record) {
             auto row = kit::create<ActivityDisplayCell>(kit::TableViewCellStyle::Default,
                                                         "DetailActivityDispalyCellId");
             row->setModel(OrgActivityModel::fromDictionary(json(record)));
             return std::static_pointer_cast<OrgActivityRow>(row);
         }},
        {"officer",
         [](const char* record) {
             auto row = kit::create<ActivityCell>("DetailActivityCellId");
             row->setModel(OrgActivityModel::fromDictionary(json(record)));
             return std::static_pointer_cast<OrgActivityRow>(row);
         }},
    };
    for (const auto& kind : rows) {
        for (const double width : {320.0, 414.0}) {
            SCOPED_TRACE(std::string(kind.name) + " " + std::to_string(width));
            // A fresh row is made for each record, so the frames compared below come from separate
            // layouts and not from one row keeping its old places.
            auto laidOut = [&](const char* record) {
                auto row = kind.make(record);
                row->setFrame(kit::Rect(0, 0, width, 214));
                row->layoutIfNeeded();
                return row;
            };
            const auto all = laidOut(full);
            const auto some = laidOut(gaps);
            // The online tag is hidden in all three kinds of row. The empty type is not asserted
            // here, because only the officer's row hides it.
            EXPECT_EQ(shown(some->tags[2]), "hidden");
            for (std::size_t i = 0; i < all->tags.size(); ++i) {
                SCOPED_TRACE(i);
                EXPECT_FALSE(all->tags[i]->isHidden());
                // Frames are compared for hidden tags too: a tag that is not drawn must still hold
                // its full place.
                EXPECT_EQ(some->tags[i]->frame(), all->tags[i]->frame());
                EXPECT_LE(all->tags[i]->frame().maxX(), all->contentView()->bounds().width());
                if (i > 0) {
                    // The comparison is strict, so neighbours may not even touch: each tag starts
                    // to the right of where the one before it ends. The first tag has no neighbour
                    // on its left and is skipped.
                    EXPECT_GT(all->tags[i]->frame().minX(), all->tags[i - 1]->frame().maxX());
                }
            }
        }
    }
}

} // namespace
} // namespace pellak
