#pragma once
// The REST server's activity module, the participants of one activity (opened from its detail's
// participants row): pages of ten from page 0 on the paged-list engine, a short page ending the
// list, each row opening the person's home. A failed page turns the load-more row into the retry
// form; a tap on it asks again (the first page, when no row is shown).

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

class PagedList;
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
    static constexpr std::size_t kPageRows = 10;

    std::string activityId;
    // The rows shown, as the engine holds them.
    std::vector<std::shared_ptr<UserInfoEntity>> usersList;
    // The list's end, as the engine marked it: a page shorter than kPageRows (or empty).
    bool atEnd = false;

    void viewDidLoad() override;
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
    void makeList();
    // The next page, at most one ask at a time.
    void loadMore();
    std::shared_ptr<PagedList> list_;
    bool loading_ = false;
};

} // namespace pellak
