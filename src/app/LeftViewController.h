#pragma once
// LeftViewController: the side menu for the left side of the side-menu container: the signed-in
// user's picture, name and college, four rows (notification settings, clearing the picture cache,
// the blacklist, more) and a log-out row, or log-in and register rows for a guest, over a
// full-screen picture. Its rows open their screens presented from the container, closing the side.
// LeftConCell is its cell, in four variants (menu row, action row, header, identity row).

#include "base/BSViewController.h"

#include "kit/ui/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class LeftConCell : public kit::TableViewCell {
public:
    using kit::TableViewCell::TableViewCell;
    std::weak_ptr<kit::Label> titleLabelView;
    std::weak_ptr<kit::Label> sizeLabel;
    std::weak_ptr<kit::ImageView> rightImage;
    std::weak_ptr<kit::View> navColorView;
    std::weak_ptr<kit::Label> exitLabel;
    std::weak_ptr<kit::ImageView> userHeadImageView;
    std::weak_ptr<kit::Label> userNameLabel;
    std::weak_ptr<kit::Label> userCollegeLabel;
    std::weak_ptr<kit::Button> identityButton;
    std::weak_ptr<kit::Label> identityLable;
};

// What the menu asks of the stores above it; empty: nothing to clear.
struct LeftMenuHooks {
    // Deletes every stored circle post.
    std::function<void()> deleteAllCircle;
};
LeftMenuHooks& leftMenuHooks();

class LeftViewController : public BSViewController,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate {
public:
    static constexpr const char* kUpdateNotification = "UpdateLeftTabelNotification";

    std::shared_ptr<kit::View> contentView;
    std::vector<std::string> arData;
    std::shared_ptr<kit::TableView> tableView;

    void viewDidLoad() override;
    void reloadImage();
    void updateTabel();

    // The cache size as the clear-cache row writes it (units of 1,000: "%.2fM" from 1 MB, else
    // "%.2fK").
    static std::string cacheSizeText(std::uintmax_t bytes);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    void goUserInfo();
    void setNews();
    void clearImageCache();
    void clearTmpPics();
    void clearOtherCache();
    void blackList();
    void more();
    void loginOut();
    void toSetCon() { more(); }

private:
    // As root of a new navigation controller, presented from the container, closing the side.
    void presentFromContainer(const std::shared_ptr<kit::ViewController>& screen);
    void presentFromMenu(const std::shared_ptr<kit::ViewController>& screen);
    std::shared_ptr<kit::ImageView> background_;
};

} // namespace pellak
