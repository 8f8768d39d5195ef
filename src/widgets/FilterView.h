#pragma once
// FilterView: the filter drop-down of list screens: a table of short choices under section
// titles. Single-choice mode marks the tapped row and tells the delegate at once; per-section mode
// marks one row in each section and the screen reads the marks when the user confirms. Shown
// with its table hidden, it is the dimmed cover over a list while its search field is edited,
// closed by a tap. Rows are texts or categories.

#include "kit/foundation/IndexPath.h"
#include "kit/ui/RefreshTableView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/View.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kit {
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace kit

namespace pellak {

struct CategoryEntity;

class FilterCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "FilterCell";
    using kit::TableViewCell::TableViewCell;
    std::weak_ptr<kit::Label> nameLabel;
    std::weak_ptr<kit::ImageView> selectButton;
    std::weak_ptr<kit::ImageView> spaiderImage;
};

class FilterViewSelectDelegate {
public:
    virtual ~FilterViewSelectDelegate() = default;
    virtual void selectRow(const std::optional<kit::IndexPath>& path) = 0;
    virtual void selectRows() = 0;
};

class FilterView : public kit::View,
                   public kit::TableViewDataSource,
                   public kit::TableViewDelegate,
                   public kit::RefreshTableViewDelegate {
public:
    using Row = std::variant<std::string, std::shared_ptr<CategoryEntity>>;
    static constexpr double kAnimationDuration = 0.5;

    using kit::View::View;

    std::shared_ptr<kit::RefreshTableView> table;
    std::vector<std::string> sectionDatas;
    std::vector<std::vector<Row>> rowDatas;
    std::optional<kit::IndexPath> selectIndexPath;
    // Per-section mode: the marked row of each section (nothing: no mark there).
    std::vector<std::optional<kit::IndexPath>> selectIndexPaths;
    std::weak_ptr<FilterViewSelectDelegate> del;
    bool isMutilClick = false;
    bool isTapSpace = false;
    std::shared_ptr<kit::View> backView;
    std::shared_ptr<kit::TapGestureRecognizer> singleFingerOne;

    void initTabelView();
    void showFilter(double height);
    void showFilter2(double height);
    void hiddenFilter(std::function<void()> completion);
    void hiddenTableView();
    virtual void createBackView() {}
    void doButtonClick();
    void cancelButtonClick();
    // Whether the row shows its mark.
    bool isMarked(const kit::IndexPath& path) const;

    std::size_t numberOfSectionsInTableView(kit::TableView&) override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView& tableView,
                                                              const kit::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 30;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 30; }
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    void didSelectRowAtIndexPath(kit::TableView& tableView, const kit::IndexPath& path) override;
};

} // namespace pellak
