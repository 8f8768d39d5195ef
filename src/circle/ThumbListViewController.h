/*
 * Declares the screen and its row cell. The screen is its own data source, delegate and pulling
 * delegate, so the table asks it for rows and also tells it when to load. dataArray is the one
 * list behind the row count, the cells, the paging cursor and the taps, and it must change
 * together with a table reload. The cell knows nothing of the screen and reports taps through a
 * callback.
 */
#pragma once
// The likers of one circle post, 20 a page after the last like's time: each row the liker's head,
// name and when they liked it; a head opens that user's page. The title counts the likes the
// opener knew of.

#include "base/BSViewController.h"
#include "kit/ui/RefreshTableView.h"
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

struct CircleUserVO;
class ImageButton;

class ThumbListCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ThumbListCell";
    explicit ThumbListCell(kit::TableViewCellStyle style = kit::TableViewCellStyle::Default,
                           const std::string& identifier = kIdentifier);
    void didCreate() override;
    void setCellUI(const std::shared_ptr<CircleUserVO>& liker, long index);

    std::shared_ptr<ImageButton> headButton;
    std::shared_ptr<kit::Label> nameLabel;
    std::shared_ptr<kit::Label> dateLabel;
    // Called with the row last given to setCellUI(). It may be empty, in which case a tap does
    // nothing; the screen sets it again each time it hands out a cell.
    std::function<void(long index)> clickHeadButtonWithIndex;
};

class ThumbListViewController : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate,
                                public kit::RefreshTableViewDelegate {
public:
    static constexpr int kPageSize = 20;
    // The head starts at 8 and is 36 high, so it ends at 44 and leaves 8.5 below it.
    static constexpr double kRowHeight = 52.5;

    // Comes from the opener and is not the size of dataArray, which holds only the pages loaded so
    // far.
    std::int64_t thumbNum = 0;
    std::optional<std::string> circleID;
    std::optional<std::string> circleKey;
    std::vector<std::shared_ptr<CircleUserVO>> dataArray;
    std::shared_ptr<kit::RefreshTableView> aTableV;

    void viewDidLoad() override;
    void refresh();
    void loadMore();
    void clickHeadButtonWithIndex(long index);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return dataArray.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return kRowHeight;
    }
    void pullingTableViewDidStartRefreshing(kit::RefreshTableView&) override;
    void pullingTableViewDidStartLoading(kit::RefreshTableView&) override;

private:
    // A first request must follow an emptied dataArray, since the answer is appended in both
    // cases.
    void request(const std::optional<std::string>& cursor, bool first);
    // Raised by each first-page request; an answer carrying an older number is ignored.
    std::uint64_t generation_ = 0;
};

} // namespace pellak
