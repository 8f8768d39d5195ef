#pragma once
// The class address book: AddresslistMainController ("班级通讯录", the user's class groups),
// AddressForClassController (one group's contacts by pinyin initial, with a search field) and
// ClassmatesInfoController ("通信详情", one contact: call, text, copy, save). Contacts are kept by
// their row, never looked up by name: two classmates may share a name, and cleaning can change one.

#include "base/BSViewController.h"
#include "kit/foundation/Value.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"

#include <memory>
#include <string>
#include <vector>

namespace pellak {

class AddresslistMainController : public BSViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "班级通讯录";
    static constexpr const char* kLoadFailed = "加载数据失败";

    std::vector<kit::Value> dataArray;
    std::shared_ptr<kit::TableView> tableview;

    void loadView() override;
    void viewDidLoad() override;
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return dataArray.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 45;
    }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class AddressForClassController : public BSViewController,
                                  public kit::TableViewDataSource,
                                  public kit::TableViewDelegate {
public:
    struct Row {
        std::string name; // as listed (cleaned)
        kit::Value contact;
    };

    std::vector<kit::Value> dataArray;
    std::vector<std::string> indexArray;
    std::vector<std::vector<Row>> LetterResultArr;
    std::shared_ptr<kit::TableView> tableview;
    std::shared_ptr<kit::TextField> searchField;

    void loadView() override;
    void viewDidLoad() override;
    // Builds the sections from these contacts (those without a name are left out).
    void buildList(const std::vector<kit::Value>& contacts);
    void search(const std::string& text);
    // The LIKE match of the search: "*" and "?" are wildcards, case is ignored, the text may
    // stand anywhere in the name.
    static bool nameMatches(const std::string& name, const std::string& typed);

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return LetterResultArr.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 35;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 21; }
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(kit::TableView&) override { return indexArray; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class ClassmatesInfoController : public BSViewController,
                                 public kit::TableViewDataSource,
                                 public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "通信详情";

    kit::Value userInfo;
    std::vector<std::vector<kit::Dictionary>> dataArray;
    std::shared_ptr<kit::TableView> tableview;

    void loadView() override;
    void viewDidLoad() override;
    void makeRows();
    void perform(const std::string& action);

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return dataArray.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 45;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 5; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 0.1; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
