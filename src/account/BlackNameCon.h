#pragma once
// The blacklist ("黑名单"): the users the signed-in user has blacklisted, loaded whole once; an
// entry is removed after a confirmation, and a tap opens that user's page.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <memory>
#include <optional>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

struct BlackUserEntity;

class BackNameCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "backNameCell";
    BackNameCell();
    void didCreate() override;
    std::shared_ptr<kit::ImageView> headImage;
    std::shared_ptr<kit::Label> nameLabel;
};

class BlackNameCon : public BSViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static constexpr const char* kEmptyText = "暂时还没有人在黑名单";
    static constexpr const char* kLoadFailed = "加载数据失败";

    // Absent until the first reply.
    std::optional<std::vector<std::shared_ptr<BlackUserEntity>>> datas;
    std::shared_ptr<kit::TableView> table;
    // Off until the first successful reply; while off a status row follows the entries.
    bool endOfList = false;

    void viewDidLoad() override;
    void initDatas();
    void leftButtonClick();
    // The confirmed delete of the entry at the row.
    void deleteEntryAt(std::size_t row);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    bool canEditRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void commitEditingStyle(kit::TableView&, kit::TableViewCellEditingStyle, const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    std::size_t entryCount() const { return datas ? datas->size() : 0; }
};

} // namespace pellak
