#pragma once
// IconSelecteCon: the screen on which the user picks the catalogue modules to show on the home
// screen, campus modules and Discover modules in two sections; "确认" keeps the choice.
//
// The choice is kept as module type texts under its own key, apart from the home screen's tile
// order (module codes under "AppMainType"), so the two never read each other's lists.

#include "base/BSViewController.h"

#include "kit/ui/TableView.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellak {

class IconSelecteCon : public BSViewController,
                       public kit::TableViewDataSource,
                       public kit::TableViewDelegate {
public:
    static constexpr const char* kChosenKey = "IconSelecteType";

    std::function<void()> TapBackBlock;
    std::shared_ptr<kit::TableView> tableView;
    // [campus types, Discover types], as decimal texts.
    std::vector<std::vector<std::string>> dataArray;
    std::vector<std::string> seletedArray;

    void viewDidLoad() override;
    // Keeps the choice and goes back.
    void save();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return dataArray.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 44;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 30; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::View> viewForFooterInSection(kit::TableView&, std::size_t) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
