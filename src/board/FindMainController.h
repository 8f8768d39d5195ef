#pragma once
// FindMainController: the native discovery page "发现": banners, the school's Discover modules,
// up to two activities, up to three market picks and the latest lost-and-found notices, each
// opening its board, item or page. The last page is kept and shown at once on the next opening.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class BannerView;
} // namespace kit

namespace pellak {

struct FindMainEntity;
struct ModuleVO;

class FindMainController : public BSViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "发现";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    std::shared_ptr<FindMainEntity> findMain;
    std::string idNumber;
    std::shared_ptr<kit::TableView> tableVIew;
    // The banners of the record on display, turning while the page is shown; none without banners.
    std::shared_ptr<kit::BannerView> adverScorllView;
    std::vector<std::shared_ptr<ModuleVO>> navArray;
    std::shared_ptr<ModuleVO> mobilevo;
    kit::Dictionary moduleDic;
    // The interest tags as last laid out: "buttonList" (their buttons) and "row".
    kit::Dictionary textDic;

    void initDatas();
    // The title button's action: the page back at its first row, animated.
    void scroToTOP();
    void showMarket();
    void showDetailMarkt(const std::string& id);
    void showLostAndFind();
    void showDetailFindLost(const std::string& id);
    void showActivity();
    void showDetailActivity(const std::string& id);
    void bannerTapped(std::size_t index);
    // A module entry or the mobile banner touched: its module to the click router.
    void tapclick(kit::GestureRecognizer& recognizer);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    static constexpr double kTagHeight = 20;
    static constexpr double kTagTop = 40;
    static constexpr double kTagGap = 5;
    static constexpr long kTagRows = 2;

    void show(const std::shared_ptr<FindMainEntity>& page);
    void layoutTags();
    void push(const std::shared_ptr<kit::ViewController>& screen);
    std::shared_ptr<kit::TableViewCell> bannerCell();
    void initAdverScorllView();
    std::shared_ptr<kit::TableViewCell> modulesCell();
    std::shared_ptr<kit::TableViewCell> activitiesCell();
    std::shared_ptr<kit::TableViewCell> tagsCell();
    std::shared_ptr<kit::TableViewCell> marketCell();
    std::shared_ptr<kit::TableViewCell> lostHeaderCell();
    std::shared_ptr<kit::TableViewCell> noticeCell(std::size_t index);
};

} // namespace pellak
