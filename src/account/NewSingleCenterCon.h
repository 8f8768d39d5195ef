#pragma once
// The user centre, the 我的 tab: the head area, the wallet and order panels, the activity rank and
// the grid of the user's personal modules, from the user-centre record (the cached one at once,
// then the server's). Every load rebuilds everything below the head area from the layout cursor
// down.

#include "account/NewSingleCenterViews.h"
#include "base/BSViewController.h"
#include "kit/foundation/Value.h"

#include <memory>

namespace kit {
class ImageView;
class Label;
class ProgressHUD;
class ScrollView;
} // namespace kit

namespace pellak {

struct ClickIOSVO;
struct ModuleVO;
struct NewSingleCenterConVO;

class NewSingleCenterCon : public BSViewController,
                           public NewSingleCenterListViewDataSource,
                           public NewSingleCenterListViewDelegate {
public:
    static constexpr const char* kRankFormat = "全校活跃排名:第%@名";
    static constexpr std::size_t kRankPrefixLength = 8;

    std::shared_ptr<kit::ScrollView> backScrollView;
    std::shared_ptr<NewSingleCenterConVO> singlecentervo;
    double jianjuY = 0;

    // The elements, made on first access at the layout cursor.
    std::shared_ptr<NewSingleCenterHeadView> headView();
    std::shared_ptr<NewSingleCenterWalletView> walletView();
    std::shared_ptr<NewSingleCenterOrderView> orderView();
    std::shared_ptr<kit::Label> mineLable();
    std::shared_ptr<kit::Label> liveNessLable();
    std::shared_ptr<kit::ImageView> liveNessBack();
    std::shared_ptr<pellak::NewSingleCenterListView> listView();
    // What exists now, without making it.
    bool hasWalletView() const { return walletView_ != nullptr; }
    bool hasOrderView() const { return orderView_ != nullptr; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void getUserInfo();
    // The screen's own loading indicator over its view, made on first use: another screen's
    // indicator shown meanwhile neither takes its place nor is ended by the user centre's reply.
    std::shared_ptr<kit::ProgressHUD> prossesviewTemp();
    void addview();
    void removeSubView();
    void dellocView();
    void reloadSingCenterView();
    void reloadWalletViewOrOrderView();
    void updateSingleCenter();
    // At logout: the record, the panels below the head and the head's picture and names go.
    void dropShownUser();
    void updateUserHeadImage() override;
    void updateNickNameString() override;
    void BingEduSuccess();
    void spectialHeadViewForTesmondMAX();

    void goUserInfoCon();
    void goSetting();
    void clickWalletTitleBtn();
    void clickOrderTitleBtn();
    void goActive();
    void tapclick(const std::shared_ptr<ModuleVO>& module, const std::shared_ptr<ClickIOSVO>& click);
    std::shared_ptr<ClickIOSVO> createWalletClickIOSVO() const;
    std::shared_ptr<ClickIOSVO> createOrderClickIOSVO() const;
    static std::shared_ptr<ClickIOSVO> createRankClickIOSVO();

    // Grid
    std::int64_t NewSingleCenterModuleViewCount() override;
    kit::Size NewSingleCenterModuleViewSize() override;
    std::int64_t NewSingleCenterListViewColunmNumber() override { return 3; }
    std::shared_ptr<kit::View> NewSingleCenterListView(pellak::NewSingleCenterListView& grid,
                                                       std::int64_t index) override;
    void NewSingleCenterListViewReloadDone() override;

private:
    void endLoading();
    void dispatch(const std::shared_ptr<ModuleVO>& module, const std::shared_ptr<ClickIOSVO>& click,
                  int type);
    std::shared_ptr<NewSingleCenterHeadView> headView_;
    std::shared_ptr<NewSingleCenterWalletView> walletView_;
    std::shared_ptr<NewSingleCenterOrderView> orderView_;
    std::shared_ptr<kit::Label> mineLable_;
    std::shared_ptr<kit::Label> liveNessLable_;
    std::shared_ptr<kit::ImageView> liveNessBack_;
    std::shared_ptr<pellak::NewSingleCenterListView> listView_;
    kit::Dictionary moduleDic_;
    bool hasModuleDic_ = false;
    bool loading_ = false;
    std::shared_ptr<kit::ProgressHUD> prossesviewTemp_;
};

} // namespace pellak
