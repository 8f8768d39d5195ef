// The seeded student on the market: the home tile opens it; a search, a filter with a sort order
// and paging down are answered by the stand-in; a good opens with its comments, and a comment
// written in the input bar reaches the server.

#include "JourneyFixture.h"

#include "app/AppMainController.h"
#include "app/AppScreens.h"
#include "app/MainTabViewController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/render/Renderer.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
#include "net/Object+HTTP.h"
#include "net/Object+PortAPI.h"
#include "widgets/MyMBProgressHUD.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace pellak::testing {
namespace {

class BoardJourney : public JourneyTest {
protected:
    void SetUp() override {
        JourneyTest::SetUp();
        MyMBProgressHUD::reset();
    }
    void TearDown() override {
        settle();
        if (window) {
            window->setRootViewController(nullptr);
        }
        window.reset();
        MyMBProgressHUD::reset();
        JourneyTest::TearDown();
    }
    bool save(const std::string& step) { return saveScreen("board-" + step); }
    static bool wait(const std::function<bool()>& done) { return kit::testing::runUntil(done, 20); }
    // Lets the answers of the requests in flight arrive and be shown.
    void settle() {
        kit::testing::advance(1.5);
        kit::testing::runUntil([] { return false; }, 0.5);
        kit::testing::runUntilIdle();
        kit::testing::advance(1.5);
        kit::testing::runUntilIdle();
    }
    bool shows(const std::string& text) const {
        const auto texts = kit::testing::allTexts(window);
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    bool showsContaining(const std::string& part) const {
        const auto texts = kit::testing::allTexts(window);
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& text) { return text.find(part) != std::string::npos; });
    }
    bool tapText(const std::string& text) {
        auto label = kit::testing::findLabel(window, text);
        if (!label || !kit::testing::isVisible(*label)) {
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(label));
        return true;
    }
    void tapBack() {
        kit::testing::tapAt(window, kit::Point(22, 42));
        kit::testing::advance(1);
    }
    std::vector<standin::RecordedRequest> sent(const std::string& route) const {
        std::vector<standin::RecordedRequest> out;
        for (const auto& request : standIn.requests()) {
            if (request.route == route) {
                out.push_back(request);
            }
        }
        return out;
    }
    static std::string field(const standin::RecordedRequest& request, const std::string& name) {
        auto it = request.fields.find(name);
        return it == request.fields.end() ? std::string("<none>") : it->second;
    }
    void openHomeAsStudent() {
        kit::UserDefaults::standard().setBool(true, "isFirst");
        bool loggedIn = false;
        PortAPI::login(
            *sender, std::string("13800000001"), std::string("xuesheng123"), [&] { loggedIn = true; },
            [](const PortAPI::Failure& failure) { ADD_FAILURE() << failure.text(); });
        ASSERT_TRUE(wait([&] { return loggedIn; }));
        window = kit::create<kit::Window>(kit::Screen::main().bounds());
        window->makeKeyAndVisible();
        window->setRootViewController(makeScreen("MainTabViewController"));
        kit::testing::runUntilIdle();
        kit::NotificationCenter::defaultCenter().post(DefaultService::kUpdateConfigureVersionNotify);
        settle();
        ASSERT_TRUE(wait([&] { return kit::testing::findButton(window, "二手市场") != nullptr; }));
        settle();
    }
    // The names of the goods drawn on the list now.
    std::vector<std::string> goodsShown() const {
        std::vector<std::string> names;
        for (const auto& label : kit::testing::findViews<kit::Label>(window, [](const kit::Label& label) {
                 return label.truncationIntended && kit::testing::isVisible(label);
             })) {
            if (auto text = label->text(); text && !text->empty()) {
                names.push_back(*text);
            }
        }
        return names;
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(BoardJourney, TheStudentSearchesFiltersPagesAndCommentsOnAGood) {
    openHomeAsStudent();
    kit::testing::tapAt(kit::testing::screenCenter(kit::testing::findButton(window, "二手市场")));
    ASSERT_TRUE(wait([&] { return shows("校园集市"); }));
    settle();
    ASSERT_TRUE(wait([&] { return shows("九成新山地自行车"); }));
    EXPECT_TRUE(save("01-market"));
    ASSERT_EQ(sent("rest/schoolMarket/queryCommodity").size(), 1u);

    // A sort order from the filter panel: its confirm asks for the first page again.
    auto filter = kit::testing::findView<kit::Button>(window, [](const kit::Button& button) {
        return button.tag == 1010 && kit::testing::isVisible(button);
    });
    ASSERT_TRUE(filter);
    ASSERT_TRUE(kit::testing::tap(filter));
    settle();
    ASSERT_TRUE(shows("排序"));
    ASSERT_TRUE(tapText("价格从低到高"));
    settle();
    EXPECT_TRUE(save("02-filter"));
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "确定")));
    settle();
    auto lists = sent("rest/schoolMarket/queryCommodity");
    ASSERT_EQ(lists.size(), 2u);
    EXPECT_EQ(field(lists.back(), "listOrder"), "priceAsc");

    // Paging down: the pages are asked for by the counter, each once.
    auto table = kit::testing::findView<kit::TableView>(
        window, [](const kit::TableView& table) { return table.rowHeight() == 225; });
    ASSERT_TRUE(table);
    for (int i = 0; i < 8; ++i) {
        kit::testing::drag(table, -600);
        settle();
    }
    lists = sent("rest/schoolMarket/queryCommodity");
    ASSERT_GE(lists.size(), 4u);
    EXPECT_EQ(field(lists[2], "currentPageNo"), "1");
    EXPECT_EQ(field(lists[2], "minQueriedId"), "0");
    std::vector<std::string> pages;
    for (std::size_t i = 2; i < lists.size(); ++i) {
        pages.push_back(field(lists[i], "currentPageNo"));
    }
    EXPECT_TRUE(std::adjacent_find(pages.begin(), pages.end()) == pages.end()) << "a page asked for twice";
    EXPECT_TRUE(save("03-paged"));

    // A search by word keeps the sort order; Return sends it once, leaving the field nothing more.
    auto search = kit::testing::findView<kit::TextField>(window);
    ASSERT_TRUE(search);
    ASSERT_TRUE(kit::testing::tap(search));
    ASSERT_TRUE(kit::testing::typeText(search, "键盘"));
    const auto before = sent("rest/schoolMarket/queryCommodity").size();
    ASSERT_TRUE(kit::testing::pressReturn(search));
    settle();
    lists = sent("rest/schoolMarket/queryCommodity");
    ASSERT_EQ(lists.size(), before + 1);
    EXPECT_EQ(field(lists.back(), "searchWord"), "键盘");
    EXPECT_EQ(field(lists.back(), "listOrder"), "priceAsc");
    save("04-search");
    const auto found = goodsShown();
    ASSERT_FALSE(found.empty());
    for (const auto& name : found) {
        EXPECT_NE(name.find("键盘"), std::string::npos) << name;
    }
    EXPECT_TRUE(save("04-search"));

    // "搜索" with an empty field says so and sends nothing.
    search->setText("");
    ASSERT_TRUE(kit::testing::tap(search));
    settle();
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "搜索")));
    settle();
    EXPECT_EQ(kit::testing::lastToast(), "输入不能为空！请重新输入");
    EXPECT_EQ(sent("rest/schoolMarket/queryCommodity").size(), lists.size());

    // A good opens with its comments; a comment goes to the server with the session's author.
    kit::testing::drag(table, 100000);
    settle();
    const auto names = goodsShown();
    ASSERT_FALSE(names.empty());
    ASSERT_TRUE(tapText(names.front()));
    ASSERT_TRUE(wait([&] { return shows("宝贝详情"); }));
    settle();
    auto detailTable = kit::testing::findView<kit::TableView>(window, [](const kit::TableView& table) {
        return table.rowHeight() != 225 && kit::testing::isVisible(table);
    });
    ASSERT_TRUE(detailTable);
    kit::testing::drag(detailTable, -300);
    settle();
    ASSERT_TRUE(wait([&] { return showsContaining("条评论"); }));
    EXPECT_TRUE(save("05-detail"));
    auto input = kit::testing::findView<kit::TextView>(
        window, [](const kit::TextView& view) { return kit::testing::isVisible(view); });
    ASSERT_TRUE(input);
    ASSERT_TRUE(kit::testing::tap(input));
    ASSERT_TRUE(kit::testing::typeText(input, "还在吗？想要"));
    auto send = kit::testing::findView<kit::Button>(input->superview());
    ASSERT_TRUE(send);
    ASSERT_TRUE(kit::testing::tap(send));
    ASSERT_TRUE(wait([&] { return sent("comment/comment").size() == 1; }));
    settle();
    EXPECT_TRUE(shows("还在吗？想要"));
    const auto comment = sent("comment/comment").front();
    EXPECT_EQ(field(comment, "module"), "product");
    EXPECT_TRUE(comment.hadToken);
    EXPECT_TRUE(save("06-commented"));
    tapBack();
    ASSERT_TRUE(wait([&] { return shows("校园集市"); }));
}

} // namespace
} // namespace pellak::testing
