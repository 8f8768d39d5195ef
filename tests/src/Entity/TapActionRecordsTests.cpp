/*
 * Checks how tap actions are read from JSON and carried by the records that embed them. A
 * ClickIOSVO is built from an action object; modules, adverts and home pictures build one from a
 * nested object, keep it as a member and also copy fields of it onto themselves, but leave newdata
 * behind. Code that needs newdata therefore has to go through the nested action. The last tests
 * follow actions through two stored forms: the transformer's comma-joined text, which drops
 * fields, and the archive, which keeps the nested record.
 */
#include "Entity/AdvertSeccendVO.h"
#include "Entity/ClickIOSTransformer.h"
#include "Entity/ClickIOSVO.h"
#include "Entity/HomeImgVO.h"
#include "Entity/ModuleVO.h"

#include "kit/foundation/Json.h"
#include "kit/foundation/TimeZone.h"
#include "kit/testing/Fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace pellak;

kit::Value json(const std::string& text) {
    return kit::json::parse(text);
}

// The action object the tests share, used alone or spliced in as the last value of an outer
// object, where the caller adds the closing braces. Its "nameClick" is there to show that the key
// is not read.
const char* kAction =
    R"({"id": "31", "type": "out", "data": "http://h.example/p", "dataId": "9", "newdata": "201",
        "description": "活动", "nameClick": "from the reply"})";

class TapActionRecordsTest : public kit::testing::Test {};

TEST_F(TapActionRecordsTest, ActionReadsItsKeysButNeverItsName) {
    auto action = ClickIOSVO::createByDic(json(kAction));
    ASSERT_TRUE(action);
    EXPECT_EQ(action->click_id, "31");
    EXPECT_EQ(action->type, "out");
    EXPECT_EQ(action->data, "http://h.example/p");
    EXPECT_EQ(action->dataId, "9");
    EXPECT_EQ(action->newdata, "201");
    EXPECT_EQ(action->descriptionC, "活动");
    // The key is in the reply, yet the field stays empty; an enclosing module fills it from its
    // own name.
    EXPECT_EQ(action->nameClick, std::nullopt);

    // Numbers are kept as their text; nulls leave the field empty.
    auto numbers = ClickIOSVO::createByDic(json(R"({"id": 7, "type": null, "dataId": 12})"));
    EXPECT_EQ(numbers->click_id, "7");
    EXPECT_EQ(numbers->type, std::nullopt);
    EXPECT_EQ(numbers->dataId, "12");
}

TEST_F(TapActionRecordsTest, BuildersOnValuesThatAreNotObjects) {
    // For an array, a string or a null, the action and advert builders still give an empty record,
    // while createModuleByDic gives nullptr, so a caller has to test the module before using it.
    for (const char* text : {R"([1, 2])", R"("in")", "null"}) {
        auto action = ClickIOSVO::createByDic(json(text));
        ASSERT_TRUE(action) << text;
        EXPECT_EQ(action->type, std::nullopt) << text;
        EXPECT_EQ(ModuleVO::createModuleByDic(json(text)), nullptr) << text;
        auto advert = AdvertSeccendVO::createByDic(json(text));
        ASSERT_TRUE(advert) << text;
        EXPECT_EQ(advert->click, nullptr);
    }
    EXPECT_TRUE(ClickIOSVO::createByDic(kit::Value()));
}

TEST_F(TapActionRecordsTest, CreateByTypeSetsOnlyItsThreeFields) {
    auto action = ClickIOSVO::createByType("in", "105", "88");
    EXPECT_EQ(action->type, "in");
    EXPECT_EQ(action->data, "105");
    EXPECT_EQ(action->dataId, "88");
    EXPECT_EQ(action->click_id, std::nullopt);
    EXPECT_EQ(action->newdata, std::nullopt);
}

TEST_F(TapActionRecordsTest, ModuleCopiesItsNestedActionButNotNewdata) {
    // The pattern passes through two layers of escaping: the raw literal hands two backslashes to
    // the JSON parser, which makes them one, and the ordinary literal in the expectation below
    // also yields one. The outer "type" and "id" must lose to the values of the nested action.
    auto module = ModuleVO::createModuleByDic(json(std::string(R"({"moduleCode": "100", "schoolId": 10,
        "isnew": "1", "authed": "2", "identity": "2,3", "message": "请绑定手机", "regular": "^1\\d{10}$",
        "name": "通知", "ic": "http://h.example/i.png", "type": "ignored", "id": "ignored",
        "clickIos": )") + kAction + "}"));
    ASSERT_TRUE(module);
    EXPECT_EQ(module->module_code, "100");
    EXPECT_EQ(module->school_id, "10");
    EXPECT_EQ(module->isnew, "1");
    EXPECT_EQ(module->authed, "2");
    EXPECT_EQ(module->identity, "2,3");
    EXPECT_EQ(module->message, "请绑定手机");
    EXPECT_EQ(module->regular, "^1\\d{10}$");
    EXPECT_EQ(module->name, "通知");
    EXPECT_EQ(module->ic, "http://h.example/i.png");

    ASSERT_TRUE(module->clickIos);
    EXPECT_EQ(module->clickIos->newdata, "201");
    // The nested action takes its name from the module and not from its own "nameClick" key.
    EXPECT_EQ(module->clickIos->nameClick, "通知");
    // The module's own action fields are the nested action's, not the module object's keys.
    EXPECT_EQ(module->click_id, "31");
    EXPECT_EQ(module->type, "out");
    EXPECT_EQ(module->data, "http://h.example/p");
    EXPECT_EQ(module->dataId, "9");
    EXPECT_EQ(module->descriptionC, "活动");
    // These two stay on the nested action alone, so 201 and the name have to be read through
    // clickIos.
    EXPECT_EQ(module->newdata, std::nullopt);
    EXPECT_EQ(module->nameClick, std::nullopt);
}

TEST_F(TapActionRecordsTest, ModuleWithoutAnActionObjectHasNoAction) {
    // The "clickIos" key is absent, a string or null. In each case the module is still built with
    // its name, and its own action fields stay empty because there is nothing to copy.
    for (const char* text : {R"({"name": "成绩"})", R"({"name": "成绩", "clickIos": "in"})",
                             R"({"name": "成绩", "clickIos": null})"}) {
        auto module = ModuleVO::createModuleByDic(json(text));
        ASSERT_TRUE(module) << text;
        EXPECT_EQ(module->name, "成绩");
        EXPECT_EQ(module->clickIos, nullptr) << text;
        EXPECT_EQ(module->type, std::nullopt) << text;
        EXPECT_EQ(module->data, std::nullopt) << text;
    }
}

TEST_F(TapActionRecordsTest, AdvertKeepsItsOwnIdApartFromTheActionId) {
    // Three identifiers meet here: the advert's "id" 5 goes to advertSeccendId, its "clickId" 77
    // to clickId, and the nested action's "id" 31 to click_id.
    auto advert = AdvertSeccendVO::createByDic(json(std::string(R"({"id": "5", "title": "开学季",
        "schoolId": "10", "img": "http://h.example/a.jpg", "showTimes": "3", "beginTime": "2025-12-01 00:00:00",
        "endTime": "2025-12-31 23:59:59", "showCount": "1", "keep": "3000", "from": "ios", "clickCount": "0",
        "clickId": "77", "click": )") + kAction + "}"));
    EXPECT_EQ(advert->advertSeccendId, "5");
    EXPECT_EQ(advert->advtitle, "开学季");
    EXPECT_EQ(advert->schoolId, "10");
    EXPECT_EQ(advert->img, "http://h.example/a.jpg");
    EXPECT_EQ(advert->showTimes, "3");
    EXPECT_EQ(advert->beginTimes, "2025-12-01 00:00:00");
    EXPECT_EQ(advert->endTimes, "2025-12-31 23:59:59");
    EXPECT_EQ(advert->showCount, "1");
    EXPECT_EQ(advert->keep, "3000");
    EXPECT_EQ(advert->from, "ios");
    EXPECT_EQ(advert->clickCount, "0");
    EXPECT_EQ(advert->clickId, "77");
    ASSERT_TRUE(advert->click);
    EXPECT_EQ(advert->click->newdata, "201");
    EXPECT_EQ(advert->click_id, "31");
    EXPECT_EQ(advert->type, "out");
    EXPECT_EQ(advert->newdata, std::nullopt);
}

TEST_F(TapActionRecordsTest, AdvertPeriodReadsInTheDeviceZone) {
    auto advert = AdvertSeccendVO::create();
    advert->beginTimes = "2025-12-12 10:00:00";
    advert->endTimes = "2025-12-12";
    ASSERT_TRUE(advert->beginDate());
    // The text carries no zone, so the expected instant holds only while the fixture's device zone
    // makes 10:00 on that day equal to kFixtureNow.
    EXPECT_DOUBLE_EQ(advert->beginDate()->timeIntervalSince1970(), kit::testing::kFixtureNow);
    EXPECT_EQ(advert->endDate(), std::nullopt); // no time part
    // An empty text, a text that is no date and a month 13 all give nullopt; the last is not
    // rolled over into January of the next year.
    for (const char* bad : {"", "soon", "2025-13-01 00:00:00"}) {
        advert->beginTimes = bad;
        EXPECT_EQ(advert->beginDate(), std::nullopt) << bad;
    }
    advert->beginTimes.reset();
    EXPECT_EQ(advert->beginDate(), std::nullopt);
}

TEST_F(TapActionRecordsTest, HomePictureReadsTheIosObject) {
    // The picture is read from the "ios" object only, so an "img" at the top level is left alone
    // and the record comes back empty, not null.
    auto plain = HomeImgVO::createHomeImgByDic(json(R"({"img": "http://h.example/top.jpg"})"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->img, std::nullopt);
    EXPECT_EQ(plain->clickIos, nullptr);

    // The key is accepted with and without a leading space, and both spellings must give the same
    // record.
    for (const char* key : {"click", " click"}) {
        auto picture = HomeImgVO::createHomeImgByDic(
            json(std::string(R"({"ios": {"img": "http://h.example/top.jpg", ")") + key + R"(": )" + kAction +
                 "}}"));
        EXPECT_EQ(picture->img, "http://h.example/top.jpg") << key;
        ASSERT_TRUE(picture->clickIos) << key;
        EXPECT_EQ(picture->clickIos->newdata, "201");
        EXPECT_EQ(picture->type, "out");
        EXPECT_EQ(picture->newdata, std::nullopt);
    }
    // A "click" that is not an object costs the picture its action but not its image.
    auto untappable = HomeImgVO::createHomeImgByDic(json(R"({"ios": {"img": "x.jpg", "click": "in"}})"));
    EXPECT_EQ(untappable->img, "x.jpg");
    EXPECT_EQ(untappable->clickIos, nullptr);
}

TEST_F(TapActionRecordsTest, TransformerWritesFiveFieldsAndReadsThemBack) {
    const ClickIOSTransformer transformer;
    auto action = ClickIOSVO::createByDic(json(kAction));
    const kit::Data bytes = transformer.transformedValue(action);
    // The order is id, type, data, dataId and description, joined by commas. The action's newdata
    // 201 has no place in the text, which is why it is empty after the way back.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "31,out,http://h.example/p,9,活动");
    auto back = transformer.reverseTransformedValue(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->click_id, "31");
    EXPECT_EQ(back->descriptionC, "活动");
    EXPECT_EQ(back->newdata, std::nullopt);

    const kit::Data empty = transformer.transformedValue(ClickIOSVO::create());
    // An unset field is written as the text "(null)", so the text still has five parts. A null
    // action is different: it gives no bytes at all.
    EXPECT_EQ(std::string(empty.begin(), empty.end()), "(null),(null),(null),(null),(null)");
    EXPECT_TRUE(transformer.transformedValue(nullptr).empty());

    // Three parts where five are expected give nullptr, not a partly filled action.
    const std::string shortText = "1,in,105";
    EXPECT_EQ(transformer.reverseTransformedValue(kit::Data(shortText.begin(), shortText.end())), nullptr);
    // Four commas make five parts, so the count is right; the refusal comes from 0xff and 0xfe,
    // which cannot occur in UTF-8.
    EXPECT_EQ(transformer.reverseTransformedValue(kit::Data{0xff, 0xfe, ',', ',', ',', ','}), nullptr);
}

TEST_F(TapActionRecordsTest, RecordsArchiveWithTheirNestedAction) {
    auto module =
        ModuleVO::createModuleByDic(json(std::string(R"({"name": "通知", "clickIos": )") + kAction + "}"));
    auto copy = ModuleVO::unarchive(model::archive(module));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->name, "通知");
    ASSERT_TRUE(copy->clickIos);
    // The archive keeps what the transformer's text leaves out, such as the name the action was
    // given by its module.
    EXPECT_EQ(copy->clickIos->nameClick, "通知");
    EXPECT_EQ(copy->type, "out");
}

} // namespace
