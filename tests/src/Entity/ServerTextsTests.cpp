// The texts servers hand the app to lay out: each kind is cut to its bound where a record reads it
// from a reply, before a character and before the line break that passes its lines, ending in
// "…"; a text within its bound is kept whole, a cut text is not cut again, and an archive (the
// app's own copy) is read as it was written.

#include "Entity/CircleUserVO.h"
#include "Entity/CommentEntity.h"
#include "Entity/FindLostEntity.h"
#include "Entity/GuideTipsVO.h"
#include "Entity/MarketEntity.h"
#include "Entity/OrganizationEntity.h"
#include "Entity/PushMessageVO.h"
#include "Entity/SchoolActivityEntity.h"
#include "Entity/ServerTexts.h"
#include "Entity/UserInfoEntity.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pellak {
namespace {

TEST(ServerTextsTest, ATextIsCutBeforeACharacterAndBeforeTheBreakThatPassesItsLines) {
    // At most 12 bytes and 3 lines. In UTF-8 each Chinese character used here takes 3 bytes, and
    // so does the ending "…", which counts towards the bound, so a cut text keeps at most 9 bytes
    // of its own. "一二三四a" has 13 bytes: three characters and the "…" remain, 12 bytes in all.
    const TextBound bound{12, 3};
    struct Case {
        const char* name;
        std::string text;
        std::string kept;
    };
    // In "ab一二三四" the 9 bytes left for text end inside 三, so the cut falls back to 8 bytes and the
    // result has 11. The text with NEL and the separators has exactly 12 bytes, so only its third
    // break makes it cut. The NUL strings need explicit lengths, since a std::string built from a
    // plain literal would end at the first NUL.
    const std::vector<Case> cases = {
        {"within", "一二三", "一二三"},
        {"at the bound", "一二三四", "一二三四"},
        {"a byte over", "一二三四a", "一二三…"},
        {"cut inside a character", "ab一二三四", "ab一二…"},
        {"three lines", "a\nb\nc", "a\nb\nc"},
        {"a fourth line", "a\nb\nc\nd", "a\nb\nc…"},
        {"CR LF is one break", "a\r\nb\r\nc\r\nd", "a\r\nb\r\nc…"},
        {"lone CRs", "a\rb\rc\rd", "a\rb\rc…"},
        {"NEL and the separators", "a\u0085b\u2028c\u2029d", "a\u0085b\u2028c…"},
        {"nothing but breaks", std::string(100000, '\n'), "\n\n…"},
        {"a NUL is a character", std::string("a\0b\0c\0d\0e\0f\0g", 13),
         std::string("a\0b\0c\0d\0e", 9) + "…"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string kept = boundedText(c.text, bound);
        EXPECT_EQ(kept, c.kept);
        EXPECT_LE(kept.size(), bound.bytes);
        // A cut text has to fit with its "…" included, or a second pass would shorten it again.
        // "a\nb\nc…" has 3 lines and 8 bytes and comes back unchanged.
        EXPECT_EQ(boundedText(kept, bound), kept) << "cut again";
    }
}

class ServerTextsRecordTest : public kit::testing::Test {};

TEST_F(ServerTextsRecordTest, EachRecordCutsTheTextsItIsLaidOutWithToTheirKindsBound) {
    std::string lines;
    for (int i = 0; i < 100000; ++i) {
        lines += "第" + std::to_string(i) + "行\n";
    }
    // One line of 300000 bytes without a break, so only the byte bound can cut it, while the text
    // above also has 100000 breaks.
    std::string characters;
    for (int i = 0; i < 100000; ++i) {
        characters += "字";
    }
    using Read = std::function<std::optional<std::string>(const kit::Value& reply)>;
    // One row for each text: the key under which the reply carries it, the bound of its kind, and
    // a reader that builds the record and returns the member it filled.
    struct Case {
        const char* name;
        const char* key;
        TextBound bound;
        Read read;
    };
    // Returns a copy of the member, so the value outlives the record built for it. A null record
    // gives nullopt, which lets ASSERT_TRUE(read) report a record that was not built instead of
    // dereferencing it.
    auto field = [](auto record, auto member) { return record ? (*record).*member : std::nullopt; };
    const std::vector<Case> cases = {
        {"a tip", "text", ServerTexts::kTip,
         [&](const kit::Value& r) { return field(GuideTipsVO::fromDictionary(r), &GuideTipsVO::text); }},
        {"a comment", "content", ServerTexts::kComment,
         [&](const kit::Value& r) {
             return field(CommentEntity::fromDictionary(r), &CommentEntity::content);
         }},
        {"a commenter's name", "userName", ServerTexts::kName,
         [&](const kit::Value& r) {
             return field(CommentEntity::fromDictionary(r), &CommentEntity::userName);
         }},
        {"an activity's name", "name", ServerTexts::kName,
         [&](const kit::Value& r) {
             return field(SchoolActivityEntity::fromDictionary(r), &SchoolActivityEntity::name);
         }},
        {"an activity's description", "description", ServerTexts::kDescription,
         [&](const kit::Value& r) {
             // The member is not named after its key here: "description" fills descriptionMy.
             return field(SchoolActivityEntity::fromDictionary(r), &SchoolActivityEntity::descriptionMy);
         }},
        {"a lost-and-found notice's title", "name", ServerTexts::kName,
         [&](const kit::Value& r) {
             return field(FindLostEntity::fromDictionary(r), &FindLostEntity::name);
         }},
        {"a lost-and-found notice's description", "detail", ServerTexts::kDescription,
         [&](const kit::Value& r) {
             return field(FindLostEntity::fromDictionary(r), &FindLostEntity::detail);
         }},
        {"the description of goods", "detail", ServerTexts::kDescription,
         [&](const kit::Value& r) {
             return field(MarketDatailEntity::fromDictionary(r), &MarketDatailEntity::detail);
         }},
        {"a club's introduction", "info", ServerTexts::kDescription,
         [&](const kit::Value& r) {
             return field(OrganizationEntity::fromDictionary(r), &OrganizationEntity::info);
         }},
        {"a circle post", "text", ServerTexts::kDescription,
         [&](const kit::Value& r) { return field(CircleUserVO::fromDictionary(r), &CircleUserVO::text); }},
        {"a nickname", "nickName", ServerTexts::kName,
         [&](const kit::Value& r) {
             return field(UserInfoEntity::fromDictionary(r), &UserInfoEntity::nickName);
         }},
        {"the comment a notice quotes", "title", ServerTexts::kComment,
         [&](const kit::Value& r) {
             // The quoted text sits inside the item's "sendUserInfo" object, so the flat reply is
             // wrapped first; its "title" ends up in sendtitle.
             return field(PushMessageVO::fromReplyItem(kit::Value(kit::Dictionary{{"sendUserInfo", r}})),
                          &PushMessageVO::sendtitle);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const std::string* text : {&lines, &characters}) {
            // The reply holds nothing but this one key, so each record must also be built when its
            // other keys are absent.
            const auto read = c.read(kit::Value(kit::Dictionary{{c.key, kit::Value(*text)}}));
            ASSERT_TRUE(read);
            // boundedText can serve as the reference because the test above pins its results; what
            // is checked here is that the record applied the bound of the right kind.
            EXPECT_EQ(*read, boundedText(*text, c.bound));
            EXPECT_LE(read->size(), c.bound.bytes);
            EXPECT_TRUE(read->ends_with("…"));
        }
        // An ordinary text is kept whole, and a number read as its text.
        EXPECT_EQ(c.read(kit::Value(kit::Dictionary{{c.key, kit::Value("周五下午\n三点")}})),
                  "周五下午\n三点");
        EXPECT_EQ(c.read(kit::Value(kit::Dictionary{{c.key, kit::Value(42)}})), "42");
    }
}

TEST_F(ServerTextsRecordTest, AWrongKindLeavesTheTextAsItIsAndAnArchiveIsReadAsWritten) {
    auto tip = GuideTipsVO::fromDictionary(kit::Value(kit::Dictionary{{"text", kit::Value("点这里")}}));
    ASSERT_TRUE(tip);
    // fill works on a record that already has a text. An array under "text" cannot be read as one,
    // and it must not clear what is there.
    tip->fill(kit::Value(kit::Dictionary{{"text", kit::Value(kit::Array{kit::Value(1)})}}));
    EXPECT_EQ(tip->text, "点这里");

    // The app's own copy of a record is not a reply: what it holds comes back as it was.
    auto comment = CommentEntity::create();
    // Twice the byte bound, so a cut on the way back would show; read from a reply, the same text
    // would be shortened.
    comment->content = std::string(ServerTexts::kComment.bytes * 2, 'x');
    const auto back = CommentEntity::unarchive(model::archive(kit::Value(comment)));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->content, comment->content);
}

} // namespace
} // namespace pellak
