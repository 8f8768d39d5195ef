/*
 * Declares a screen that is its own table data source and delegate, with one row for each entry of
 * datas, and the cell that shows a swatch, a name and a tick.
 */
#pragma once
// The theme colour ("主题选择"): five named colours for the app's bars, kept under
// "navDefaultColor" and announced with "ThemeDidChangeNotification".

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class ThemeCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ThemeCell";
    ThemeCell();
    void didCreate() override;
    // The three views are made in didCreate, not in the constructor, and are null until it has
    // run.
    std::shared_ptr<kit::ImageView> selectImage;
    std::shared_ptr<kit::View> colorView;
    std::shared_ptr<kit::Label> nameLabel;
};

class ThemeCon : public BSViewController, public kit::TableViewDataSource, public kit::TableViewDelegate {
public:
    static constexpr const char* kNavDefaultColor = "navDefaultColor";

    // Each pair is the hex colour, which is stored and compared as text, and then the name shown
    // to the user.
    std::vector<std::pair<std::string, std::string>> datas;
    std::optional<std::string> colorString;
    // May be left empty; leftButtonClick tests it before the call.
    std::function<void(const kit::Value&)> TapBackBlock1;
    std::shared_ptr<kit::TableView> tableView;

    void viewDidLoad() override;
    void leftButtonClick();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return datas.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
