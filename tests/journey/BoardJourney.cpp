// The seeded student on the market: the home tile opens it; a search, a filter with a sort order
// and paging down are answered by the stand-in; a good opens with its comments, and a comment
// written in the input bar reaches the server.

#include "Steps.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Text.h"
#include "kit/graphics/Image.h"
#include "kit/render/Renderer.h"
#include "kit/services/PhotoLibrary.h"
#include "kit/ui/Application.h"
#include "kit/ui/Button.h"
#include "kit/ui/DatePicker.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Keyboard.h"
#include "kit/ui/Label.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TabBarController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/Window.h"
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
        kit::PhotoPicker::setChooser(nullptr);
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
    // Every request answered and the screen's timers run, however busy the machine.
    void settle() {
        pellak::testing::settle(1.5);
        pellak::testing::settle(1.5);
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
        ASSERT_NO_FATAL_FAILURE(launchAndSignIn("13800000001", "xuesheng123"));
        window = kit::Application::shared().keyWindow();
        ASSERT_TRUE(window);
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
    // A button titled so in any window (menus and sheets show in windows of their own).
    static std::shared_ptr<kit::Button> buttonAnywhere(const std::string& title) {
        auto windows = kit::Application::shared().windows();
        for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
            // Menu entries draw their titles after a space.
            for (const auto& drawn : {title, " " + title}) {
                if (auto button = kit::testing::findButton(*it, drawn)) {
                    return button;
                }
            }
        }
        return nullptr;
    }
    bool tapButton(const std::string& title) {
        auto button = buttonAnywhere(title);
        if (!button) {
            std::string texts;
            for (const auto& text : kit::testing::screenTexts()) {
                texts += text + "|";
            }
            ADD_FAILURE() << "no button " << title << " toast " << kit::testing::lastToast().value_or("-")
                          << " texts " << texts;
            return false;
        }
        kit::testing::tapAt(kit::testing::screenCenter(button));
        kit::testing::advance(0.6);
        return true;
    }
    // The right end of the navigation bar, where the screens put their menu button.
    // Whether a button is drawn at the right end of the navigation bar (a screen's menu).
    bool menuDrawn() const {
        const double width = window->bounds().width();
        return kit::testing::findView<kit::Button>(window, [width](const kit::Button& button) {
                   if (!kit::testing::isVisible(button)) {
                       return false;
                   }
                   const auto frame = button.convertRectTo(button.bounds(), nullptr);
                   return frame.x() > width - 70 && frame.y() >= 20 && frame.y() < 64;
               }) != nullptr;
    }
    // Opens the market from home and waits until its list and its menu (which needs the filter
    // lists) are drawn.
    void openMarket() {
        kit::testing::tapAt(kit::testing::screenCenter(kit::testing::findButton(window, "二手市场")));
        ASSERT_TRUE(wait([&] { return shows("校园集市"); }));
        settle();
        ASSERT_TRUE(wait([&] { return menuDrawn(); })) << kit::testing::describeScreen();
    }
    void tapMenu() {
        kit::testing::tapAt(window, kit::Point(window->bounds().width() - 22, 42));
        kit::testing::advance(0.6);
    }
    std::shared_ptr<kit::TextField> fieldWithPlaceholder(const std::string& placeholder) {
        return kit::testing::findView<kit::TextField>(window, [&](const kit::TextField& field) {
            return field.placeholder() == placeholder && kit::testing::isVisible(field);
        });
    }
    void typeInto(const std::string& placeholder, const std::string& text) {
        auto field = fieldWithPlaceholder(placeholder);
        ASSERT_TRUE(field) << placeholder;
        ASSERT_TRUE(kit::testing::tap(field));
        // What the field already shows goes with the delete key, a character at a time.
        kit::testing::press(kit::testing::Key::Backspace,
                            static_cast<int>(kit::text::length16(field->text())));
        ASSERT_EQ(field->text(), "");
        ASSERT_TRUE(kit::testing::type(text));
    }
    void typeDetail(const std::string& text) {
        auto detail = kit::testing::findView<kit::TextView>(
            window, [](const kit::TextView& view) { return view.tag == 5 && kit::testing::isVisible(view); });
        ASSERT_TRUE(detail);
        ASSERT_TRUE(kit::testing::tap(detail));
        ASSERT_TRUE(kit::testing::type(text));
    }
    // Two pictures in the photo album, which the system's album chooser hands back when asked.
    void albumWithTwoPictures() {
        int saved = 0;
        for (const char* name : {"image_load_defalut", "ic_default_retangle"}) {
            kit::PhotoLibrary::saveToSavedPhotos(kit::Image::named(name),
                                                 [&](const std::optional<kit::Error>&) { ++saved; });
        }
        ASSERT_TRUE(wait([&] { return saved == 2; }));
        kit::PhotoPicker::setChooser([](const kit::PhotoPickRequest& request,
                                        kit::PhotoPicker::Answer answer) {
            auto files = kit::PhotoLibrary::assets(kit::PhotoLibrary::kSavedPhotosAlbum);
            if (request.maximumCount > 0 && files.size() > static_cast<std::size_t>(request.maximumCount)) {
                files.resize(static_cast<std::size_t>(request.maximumCount));
            }
            answer(files);
        });
    }
    std::shared_ptr<kit::Window> window;
};

TEST_F(BoardJourney, TheStudentSearchesFiltersPagesAndCommentsOnAGood) {
    openHomeAsStudent();
    ASSERT_NO_FATAL_FAILURE(openMarket());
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
    ASSERT_TRUE(shows("校园集市"));
    ASSERT_TRUE(kit::testing::tap(search));
    ASSERT_TRUE(kit::testing::type("键盘"));
    // Searching takes the top of the screen: the navigation bar and its title go.
    settle();
    EXPECT_FALSE(shows("校园集市"));
    EXPECT_TRUE(save("04-searching"));
    const auto before = sent("rest/schoolMarket/queryCommodity").size();
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Return));
    settle();
    EXPECT_TRUE(shows("校园集市"));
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
    ASSERT_TRUE(kit::testing::tap(search));
    settle();
    kit::testing::press(kit::testing::Key::Backspace, static_cast<int>(kit::text::length16(search->text())));
    ASSERT_EQ(search->text(), "");
    ASSERT_TRUE(kit::testing::tap(kit::testing::findButton(window, "搜索")));
    settle();
    EXPECT_EQ(kit::testing::lastToast(), "输入不能为空！请重新输入");
    EXPECT_EQ(sent("rest/schoolMarket/queryCommodity").size(), lists.size());

    // Escape with the field open closes the search alone: the bar and its title come back over
    // the same list, and nothing is sent.
    ASSERT_TRUE(kit::testing::tap(search));
    settle();
    ASSERT_FALSE(shows("校园集市"));
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_TRUE(shows("校园集市"));
    EXPECT_FALSE(search->isFirstResponder());
    EXPECT_FALSE(goodsShown().empty());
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
    ASSERT_TRUE(kit::testing::type("还在吗？想要"));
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

TEST_F(BoardJourney, TheStudentPublishesAGoodWithTwoPicturesAndMarksItSold) {
    openHomeAsStudent();
    albumWithTwoPictures();
    ASSERT_NO_FATAL_FAILURE(openMarket());
    tapMenu();
    ASSERT_TRUE(tapButton("发布商品"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("发布商品"); }));

    // The form: a category from the list, title, a price typed with leading zeros (one of them
    // goes), the detail.
    auto category = fieldWithPlaceholder("请选择分类");
    ASSERT_TRUE(category);
    kit::testing::tapAt(kit::testing::screenCenter(category));
    kit::testing::advance(0.6);
    ASSERT_TRUE(kit::testing::tapAlertButton("数码产品"));
    kit::testing::advance(0.6);
    typeInto("宝贝标题，最多20个字", "九成新台式风扇");
    typeInto("整数，可不填", "00120");
    typeInto("联系电话", "13800000001");
    typeDetail("用了一个夏天，三档风速，静音。");
    // Publishing without a picture is refused.
    ASSERT_TRUE(tapButton("发布"));
    EXPECT_EQ(kit::testing::lastToast(), "必须上传一张图片");
    ASSERT_TRUE(tapButton("+"));
    ASSERT_TRUE(kit::testing::tapAlertButton("从相册中选择"));
    ASSERT_TRUE(wait([&] { return sent("rest/schoolMarket/upload").size() == 2; }));
    settle();
    EXPECT_TRUE(save("11-publish-form"));
    ASSERT_TRUE(tapButton("发布"));
    ASSERT_TRUE(wait([&] { return sent("rest/schoolMarket/save").size() == 1; }));
    const auto published = sent("rest/schoolMarket/save").front();
    EXPECT_EQ(field(published, "price"), "0120");
    EXPECT_EQ(field(published, "type"), "4");
    const std::string imageIds = field(published, "imageIds");
    EXPECT_EQ(std::count(imageIds.begin(), imageIds.end(), ','), 1) << imageIds;
    EXPECT_TRUE(published.hadToken);

    // The new good opens; back on the list it is at the top.
    ASSERT_TRUE(wait([&] { return shows("宝贝详情") && shows("九成新台式风扇"); }));
    settle();
    EXPECT_TRUE(save("12-published"));
    EXPECT_EQ(sent("rest/schoolMarket/save").size(), 1u) << "one tap publishes once";
    tapBack();
    settle();
    ASSERT_TRUE(wait([&] { return shows("校园集市"); }));
    ASSERT_TRUE(wait([&] { return shows("九成新台式风扇"); }));

    // In my goods the seller marks it sold; back on the list its badge says so.
    tapMenu();
    ASSERT_TRUE(tapButton("我发布的商品"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("我发布的信息") && shows("九成新台式风扇"); }));
    ASSERT_TRUE(tapText("九成新台式风扇"));
    ASSERT_TRUE(wait([&] { return shows("宝贝详情"); }));
    settle();
    tapMenu();
    ASSERT_TRUE(tapButton("已售出"));
    ASSERT_TRUE(wait([&] { return sent("rest/schoolMarket/updateCommodityStatus").size() == 1; }));
    settle();
    EXPECT_EQ(field(sent("rest/schoolMarket/updateCommodityStatus").front(), "status"), "sold");
    tapBack();
    settle();
    ASSERT_TRUE(wait([&] { return shows("我发布的信息"); }));
    auto badges = kit::testing::findViews<kit::ImageView>(window, [](const kit::ImageView& view) {
        return view.frame().width() == 46 && view.image() && kit::testing::isVisible(view);
    });
    EXPECT_FALSE(badges.empty());
    // Her good's own badge is the sold one.
    std::shared_ptr<kit::ImageView> badge;
    for (std::shared_ptr<kit::View> view = kit::testing::findLabel(window, "九成新台式风扇"); view && !badge;
         view = view->superview()) {
        badge = kit::testing::findView<kit::ImageView>(view, [](const kit::ImageView& candidate) {
            return candidate.frame().width() == 46 && kit::testing::isVisible(candidate);
        });
    }
    ASSERT_TRUE(badge) << kit::testing::describeScreen();
    EXPECT_EQ(badge->image(), kit::Image::named("market_done"));
    EXPECT_TRUE(save("13-my-goods"));
}

TEST_F(BoardJourney, TheStudentPostsALostNoticeCollectsAnotherAndCallsItsPoster) {
    openHomeAsStudent();
    kit::testing::tapAt(kit::testing::screenCenter(kit::testing::findButton(window, "失物招领")));
    ASSERT_TRUE(wait([&] { return shows("失物招领") && shows("捡到眼镜"); }));
    settle();
    EXPECT_TRUE(save("21-lost-and-found"));

    // A lost notice without pictures.
    tapMenu();
    ASSERT_TRUE(tapButton("发布失物"));
    settle();
    ASSERT_TRUE(wait([&] { return shows("发布失物") && shows("丢失地点"); }));
    typeInto("标题，最多20个字", "丢失一把黑色长柄雨伞");
    typeInto("联系电话", "13800000001");
    typeInto("选填，最多30个字", "图书馆三楼");
    // The date comes from a picker in place of the keyboard: the day wheel turned back a day.
    auto date = fieldWithPlaceholder("选填");
    ASSERT_TRUE(date);
    ASSERT_TRUE(kit::testing::tap(date));
    settle();
    const auto screen = kit::Screen::main().bounds();
    kit::testing::dragFrom({screen.width() * 5 / 6, screen.height() - kit::DatePicker::defaultHeight / 2}, 0,
                           kit::DatePicker::wheelRowHeight);
    settle();
    EXPECT_TRUE(save("22-lost-date"));
    ASSERT_TRUE(tapOn("完成"));
    EXPECT_TRUE(shows("2025/12/11 ")) << kit::testing::describeScreen();
    typeDetail("昨天傍晚落在自习区，伞柄有划痕。");
    // The photo button's sheet comes up over the keyboard: the detail is still being written.
    ASSERT_TRUE(tapButton("+"));
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
    ASSERT_TRUE(kit::testing::tapAlertButton("取消"));
    settle();
    ASSERT_TRUE(kit::testing::type("黑色"));
    EXPECT_TRUE(save("22-lost-form"));
    ASSERT_TRUE(tapButton("发布"));
    ASSERT_TRUE(wait([&] { return sent("rest/lostFound/save").size() == 1; }));
    const auto posted = sent("rest/lostFound/save").front();
    EXPECT_EQ(field(posted, "type"), "lost");
    EXPECT_EQ(field(posted, "location"), "图书馆三楼");
    EXPECT_EQ(field(posted, "time"), "2025/12/11 ");
    EXPECT_EQ(field(posted, "detail"), "昨天傍晚落在自习区，伞柄有划痕。黑色");
    ASSERT_TRUE(wait([&] { return shows("丢失一把黑色长柄雨伞"); }));
    settle();
    tapBack();
    settle();
    // Found on the board.
    ASSERT_TRUE(wait([&] { return shows("失物招领") && shows("丢失一把黑色长柄雨伞"); }));
    EXPECT_TRUE(save("23-board-with-notice"));

    // Another user's notice: collected, then its poster called after confirming.
    ASSERT_TRUE(tapText("捡到眼镜"));
    ASSERT_TRUE(wait([&] { return shows("收藏"); }));
    settle();
    ASSERT_TRUE(tapButton("收藏"));
    ASSERT_TRUE(wait([&] { return sent("rest/lostFound/addCollect").size() == 1; }));
    settle();
    EXPECT_TRUE(buttonAnywhere("已收藏"));
    const auto before = kit::Application::shared().openedURLs().size();
    // Escape closes the question alone: the notice stays and nobody is called.
    ASSERT_TRUE(tapButton("电话联系"));
    ASSERT_TRUE(buttonAnywhere("确认"));
    ASSERT_TRUE(kit::testing::press(kit::testing::Key::Escape));
    settle();
    EXPECT_FALSE(buttonAnywhere("确认"));
    EXPECT_TRUE(buttonAnywhere("已收藏"));
    EXPECT_EQ(kit::Application::shared().openedURLs().size(), before);
    ASSERT_TRUE(tapButton("电话联系"));
    EXPECT_TRUE(save("24-call-question"));
    ASSERT_TRUE(tapButton("确认"));
    kit::testing::advance(1);
    const auto& opened = kit::Application::shared().openedURLs();
    ASSERT_EQ(opened.size(), before + 1);
    EXPECT_EQ(opened.back().rfind("tel://138000000", 0), 0u) << opened.back();

    // Her collected notices, from the list's menu, hold the one she collected.
    tapBack();
    ASSERT_TRUE(wait([&] { return shows("失物招领") && shows("捡到眼镜"); }));
    tapMenu();
    ASSERT_TRUE(tapButton("我收藏的信息"));
    ASSERT_TRUE(wait([&] { return shows("我收藏的信息") && shows("捡到眼镜"); }));
    EXPECT_TRUE(save("25-collected-notices"));
}

} // namespace
} // namespace pellak::testing
