#pragma once
// The views of the user centre, each building its subviews from the frame it was made with: the
// head area, the wallet and order panels, the module grid with its tiles, and the one-line
// shipping-address row.

#include "kit/ui/View.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace kit {
class Button;
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class NewSingleCenterHeadView : public kit::View {
public:
    explicit NewSingleCenterHeadView(const kit::Rect& frame);
    void didCreate() override;

    std::shared_ptr<kit::ImageView> headBackView;
    std::shared_ptr<kit::Button> settingButton;
    std::shared_ptr<kit::Button> headView;
    std::shared_ptr<kit::Label> nickNameLable;
    // Made on first access from the user defaults of that moment; drop them to make them anew.
    std::shared_ptr<kit::Label> realNameLable();
    std::shared_ptr<kit::Label> authonLable();
    void dropNameLabels();
    // Shows nobody: the placeholder picture, no names, "未认证". At a logout, when the leaving
    // user's keys are still there to be read.
    void showNoUser();

private:
    void makeNameLabels(const std::optional<std::string>& name, bool authed);
    std::shared_ptr<kit::Label> realNameLable_;
    std::shared_ptr<kit::Label> authonLable_;
};

class NewSingleCenterWalletView : public kit::View {
public:
    explicit NewSingleCenterWalletView(const kit::Rect& frame);
    void didCreate() override;
    std::shared_ptr<kit::Button> titleButton;
    std::shared_ptr<kit::View> lineLable;
    std::shared_ptr<kit::Button> cashButton;
    std::shared_ptr<kit::Label> cashLable;
    std::shared_ptr<kit::Button> qmBiButton;
    std::shared_ptr<kit::Label> qmBiLable;
};

class NewSingleCenterOrderView : public kit::View {
public:
    explicit NewSingleCenterOrderView(const kit::Rect& frame);
    void didCreate() override;
    std::shared_ptr<kit::Button> titleButton;
    std::shared_ptr<kit::View> lineLable;
    std::shared_ptr<kit::Label> emptyNumLable1, emptyTipsLable1;
    std::shared_ptr<kit::View> lineLable2;
    std::shared_ptr<kit::Label> emptyNumLable2, emptyTipsLable2;
};

class NewSingleCenterModuleView : public kit::View {
public:
    explicit NewSingleCenterModuleView(const kit::Rect& frame);
    void didCreate() override;
    std::shared_ptr<kit::ImageView> moduleImageView;
    std::shared_ptr<kit::Label> titleLable;
    std::shared_ptr<kit::Label> mineActiveLable;
};

class NewSingleCenterShouHuoDiZhiView : public kit::View {
public:
    explicit NewSingleCenterShouHuoDiZhiView(const kit::Rect& frame);
    void didCreate() override;
    std::shared_ptr<kit::Button> title;
    std::shared_ptr<kit::ImageView> jianTouImageView;
    double width = 0;
};

class NewSingleCenterListView;

class NewSingleCenterListViewDataSource {
public:
    virtual ~NewSingleCenterListViewDataSource() = default;
    virtual std::int64_t NewSingleCenterModuleViewCount() = 0;
    virtual kit::Size NewSingleCenterModuleViewSize() = 0;
    virtual std::int64_t NewSingleCenterListViewColunmNumber() = 0;
};

class NewSingleCenterListViewDelegate {
public:
    virtual ~NewSingleCenterListViewDelegate() = default;
    virtual std::shared_ptr<kit::View> NewSingleCenterListView(NewSingleCenterListView& grid,
                                                               std::int64_t index) = 0;
    virtual void NewSingleCenterListViewReloadDone() = 0;
};

class NewSingleCenterListView : public kit::View {
public:
    using kit::View::View;
    // Held weakly: the screen that answers owns the grid.
    std::weak_ptr<NewSingleCenterListViewDataSource> datasource;
    std::weak_ptr<NewSingleCenterListViewDelegate> delegate;
    std::int64_t moduleviewcount = 0;
    kit::Size moduleviewsize;
    std::int64_t colunmNumber = 0;
    std::int64_t rowNumber = 0;

    void relodNewSingleCenterListView();
    void addSingleModuleView();
    void addLine();
};

} // namespace pellak
