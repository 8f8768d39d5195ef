#pragma once
// The settings screen ("设置"): notification settings and cache clearing, the blacklist, the
// feedback chat, the user agreement and about pages, the app's share row with its QR-code
// picture, and the logout button under the last section.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/graphics/Image.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class Button;
class Label;
} // namespace kit

namespace pellak {

struct ClickIOSVO;

namespace account {
struct ShareContent;
}

struct UserSettingConVO {
    std::string imageName;
    std::string imageButtonContent; // the row title; taps are dispatched by it
    std::string content;
    std::string qrurl;

    static UserSettingConVO createByimage(const std::optional<std::string>& image,
                                          const std::optional<std::string>& title,
                                          const std::optional<std::string>& content,
                                          const std::optional<std::string>& qrurl);
};

// Two forms: 0 an icon, title, value and arrow (sections 0 and 1); 1 the share row with the QR
// picture (section 2).
class UserSettingCell : public kit::TableViewCell {
public:
    UserSettingCell(int form, std::string reuseIdentifier);
    static std::shared_ptr<UserSettingCell> cellOfForm(kit::TableView& table, int form);

    std::shared_ptr<kit::Button> userSettingCell0ImageBtn;
    std::shared_ptr<kit::Label> userSettingCell0TitleLable, userSettingCell0ContentLable;
    std::shared_ptr<kit::Button> userSettinCell0JianTouButton;
    double userSettingCell0JianTouBunttonTrailingConstraint = 8;
    std::shared_ptr<kit::Button> userSettingCell1ImagBtn;
    std::shared_ptr<kit::Label> userSettingCell1TitleLable, userSettingCell1ContentLable;
    std::shared_ptr<kit::Button> userSettingCell1QRBtn;

    void layoutSubviews() override;

private:
    int form_;
};

class UserSettingCon : public BSViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate {
public:
    static constexpr const char* kGreeting = "亲，遇到任何问题或有神马意见建议都可以给我说哦~";
    static constexpr const char* kShareText =
        "小伙伴，快来发现你的移动大校园！一个Quolmi，查成绩、查课表、查自习室、查图书馆、全部一键搞定！"
        "在线教育，走到哪里学到哪里，分分钟涨姿势！丰富的校内外活动，约上基友一起去参加！自从有了Quolmi"
        "校园，麻麻再也不用担心我的大学生活啦！快来点击下载，加入Quolmi！";
    // The setting naming the one customer school whose display name gets the "大学" title.
    static constexpr const char* kCustomerSchoolSetting = "CustomerSchoolShortName";

    std::vector<UserSettingConVO> usersettingArray0, usersettingArray1, usersettingArray2;
    std::optional<std::string> recommendAddress;
    kit::ImagePtr shareImage;
    std::shared_ptr<kit::TableView> tableview();

    void viewDidLoad() override;
    void test();
    void goNotifySetting();
    void clearImageCache();
    void clearTmpPics();
    void clearOtherCache();
    void blackList();
    void userRetrunMessage();
    void share();
    void getQRCodeImageUrl();
    void loginOut();
    void bsBackAction() override;
    static std::shared_ptr<ClickIOSVO> createAboutUsClickIOSVO();
    static std::shared_ptr<ClickIOSVO> createYongHuXieYiClickIOSVO();

    // The share row's title, from the app's display name.
    static std::string shareTitle();
    // The image cache's size as the side menu writes it (units of 1,000).
    static std::string cacheSizeText(std::uintmax_t bytes);
    // What the share sheet gets, from the current state.
    account::ShareContent shareContent() const;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return 3; }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 10.0; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView&, std::size_t section) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    const std::vector<UserSettingConVO>* section(std::size_t index) const;
    void later(std::function<void(const std::shared_ptr<UserSettingCon>&)> step);
    std::shared_ptr<kit::TableView> tableview_;
    kit::Dictionary moduleDic_;
    bool hasModuleDic_ = false;
};

} // namespace pellak
