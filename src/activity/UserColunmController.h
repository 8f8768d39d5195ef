#pragma once
// The REST server's activity module, the participants of one activity (opened from its detail's
// participants row): a page at a time, each row opening the person's home.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct UserInfoEntity;

// A participant's row: head and name.
class UserColunmCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "UserColunmCell";
    UserColunmCell();
    void didCreate() override;
    std::weak_ptr<kit::ImageView> headImage;
    std::weak_ptr<kit::Label> nameLabel;
};

// The participants of one activity, ten a page.
class UserColunmController : public BSViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate {
public:
    std::string activityId;
    std::vector<std::shared_ptr<UserInfoEntity>> usersList;
    long pageRowNo = 10;
    long currentPageNo = 0;
    // A page shorter than pageRowNo (or empty) ends the list.
    bool atEnd = false;

    void viewDidLoad() override;
    void initDatas();
    void back();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 61;
    }
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

    std::shared_ptr<kit::TableView> tableView;

private:
    bool loading_ = false;
};

} // namespace pellak
