/*
 * Checks the tap recognizers that carry a record along to the code handling a tap. Simulated taps
 * reach the recognizer on a view, whose action reads the record back from the sender it is handed.
 * A second recognizer holds both weak and owning fields, and letting the local owners go out of
 * scope tells the two kinds apart.
 */
#include "util/UITapGestureRecognizerLY.h"
#include "util/UITapGestureRecognizerMy.h"

#include "Entity/CommentEntity.h"

#include "kit/testing/UI.h"
#include "kit/ui/Application.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Window.h"

#include <gtest/gtest.h>

namespace {

using namespace pellak;

class TapRecognizersTest : public kit::testing::Test {
protected:
    void TearDown() override {
        kit::Application::reset();
        kit::testing::Test::TearDown();
    }
};

TEST_F(TapRecognizersTest, TheActionReadsTheRecordOfTheTappedView) {
    auto window = kit::create<kit::Window>();
    window->makeKeyAndVisible();
    std::vector<std::string> opened;
    // The cast to a reference throws if the sender is another kind of recognizer. A missing record
    // or name gives "?", so it shows in the compared list.
    auto tapclick = [&](kit::GestureRecognizer& sender) {
        auto& tap = dynamic_cast<UITapGestureRecognizerLY&>(sender);
        opened.push_back(tap.modvo && tap.modvo->name ? *tap.modvo->name : "?");
    };
    std::vector<std::shared_ptr<kit::View>> tiles;
    for (const char* name : {"通知", "成绩"}) {
        // The size is 0 and then 1, so the tiles start at x 0 and 100 and, being 80 wide, never
        // overlap.
        auto tile = kit::create<kit::View>(kit::Rect(tiles.size() * 100.0, 100, 80, 80));
        auto recognizer = kit::create<UITapGestureRecognizerLY>(tapclick, "tapclick:");
        recognizer->modvo = ModuleVO::create();
        recognizer->modvo->name = name;
        tile->addGestureRecognizer(recognizer);
        window->addSubview(tile);
        tiles.push_back(tile);
    }
    // Tapped in the reverse of the order they were made, so the expected list follows the taps and
    // not the creation.
    kit::testing::tap(tiles[1]);
    kit::testing::tap(tiles[0]);
    EXPECT_EQ(opened, (std::vector<std::string>{"成绩", "通知"}));
}

TEST_F(TapRecognizersTest, ARecognizerCarryingOnlyAModuleReadsNothingElse) {
    auto recognizer = kit::create<UITapGestureRecognizerLY>();
    recognizer->modvo = ModuleVO::create();
    EXPECT_EQ(recognizer->clickvo, nullptr);
    EXPECT_EQ(recognizer->advertvo, nullptr);
    EXPECT_EQ(recognizer->clickInfoDic, std::nullopt);
}

TEST_F(TapRecognizersTest, WeakFieldsGoAwayWithTheirOwnersAndOwnedOnesStay) {
    auto recognizer = kit::create<UITapGestureRecognizerMy>();
    {
        auto view = kit::create<kit::ImageView>();
        auto error = kit::Image::imageWithColor(kit::Color::redColor());
        auto placeholder = kit::Image::imageWithColor(kit::Color::grayColor());
        auto card = CommentEntity::create();
        card->userName = "小明";
        recognizer->imageView = view;
        recognizer->errorImage = error;
        recognizer->placeholderImage = placeholder;
        recognizer->url = std::string("http://h.example/p.jpg");
        recognizer->userId = "1024";
        recognizer->commentEntity = card;
        recognizer->type = 2;
        // While the owners live the weak fields resolve, so the nulls after the block come from
        // the release alone.
        EXPECT_EQ(recognizer->imageView.lock(), view);
        EXPECT_EQ(recognizer->errorImage.lock(), error);
    }
    EXPECT_EQ(recognizer->imageView.lock(), nullptr);
    EXPECT_EQ(recognizer->errorImage.lock(), nullptr);
    EXPECT_EQ(recognizer->placeholderImage.lock(), nullptr);

    EXPECT_EQ(recognizer->url, "http://h.example/p.jpg");
    EXPECT_EQ(recognizer->userId, "1024");
    EXPECT_EQ(recognizer->type, 2);
    // The local card ended with the block, so the recognizer's own reference is what keeps the
    // entity and its name.
    auto card = std::dynamic_pointer_cast<CommentEntity>(recognizer->commentEntity);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->userName, "小明");
}

} // namespace
