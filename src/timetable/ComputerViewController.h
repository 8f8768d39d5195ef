#pragma once
// The NCRE query: the form ComputerViewController ("计算机等级考试": exam date, province and level
// above the CET form's input row), the level chooser ComputerLevelViewController and the result
// card ComputerDetailCon. The date and province lists are kept in the user defaults once fetched;
// the last result is archived under "kQuerryComputer" and, while stored, the ways into the query
// open its card. Every query that succeeds gets a fresh card; the form's timer stops when it goes.

#include "kit/ui/PickerView.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "timetable/ScoreQuery.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kit {
class ImageView;
class Label;
} // namespace kit

namespace pellak {

class EnglishViewCell;
struct ScoreVO;
struct SubjectVO;

// A text field whose input is a picker over a list of item texts, opened in a panel at the bottom
// of the window with a "完成" bar. With a compulsory choice, closing the panel without a pick takes
// the row the picker is on.
class DropDownTextField : public kit::TextField,
                          public kit::PickerViewDataSource,
                          public kit::PickerViewDelegate {
public:
    using kit::TextField::TextField;
    ~DropDownTextField() override;

    std::vector<std::string> itemList;
    bool isOptionalDropDown = true;
    std::function<void(const std::string& item)> didSelectItem;

    bool becomeFirstResponder() override;
    void closePanel();
    bool panelShown() const { return panel_ != nullptr; }
    const std::shared_ptr<kit::PickerView>& picker() const { return picker_; }

    int numberOfComponents(kit::PickerView&) override { return 1; }
    int numberOfRowsInComponent(kit::PickerView&, int) override { return static_cast<int>(itemList.size()); }
    std::optional<std::string> titleForRow(kit::PickerView&, int row, int) override;
    void didSelectRow(kit::PickerView&, int row, int) override;

private:
    void choose(int row);
    std::shared_ptr<kit::View> panel_;
    std::shared_ptr<kit::PickerView> picker_;
};

class ComputerViewCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "ComputerViewCell";

    ComputerViewCell();
    void didCreate() override;
    void initCellUI();

    std::shared_ptr<kit::Button> fontButton;
    std::shared_ptr<kit::ImageView> checkImageView;
    std::shared_ptr<DropDownTextField> cellText;
};

class ComputerViewController : public ScoreQueryForm,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "计算机等级考试";
    static constexpr const char* kBadNumber = "请检查你的身份证/准考证号是否位数正确，请重新输入";
    static constexpr const char* kNoChoice = "请选择考试时间、省份和报考级别";
    static constexpr const char* kDefaultProvince = "四川";
    static constexpr const char* kUpdateLable = "updateLable";

    std::shared_ptr<kit::TableView> cTableView;
    std::shared_ptr<kit::Button> querryButton;
    std::vector<std::string> arryData = {"考试时间", "省份", "报考级别"};
    std::vector<std::string> arryTime;
    std::map<std::string, std::int64_t> dicDate;
    std::vector<std::string> arryProvience;
    std::map<std::string, std::int64_t> dicProvience;
    std::map<std::string, std::int64_t> dicSub;
    std::shared_ptr<EnglishViewCell> cell;
    // The texts of the three choices; kept over reloads of the table.
    std::string dateText, provinceText = kDefaultProvince, levelText;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initData();
    void startTime() override;
    void querryBtnClick();
    void updateLable(const std::string& level);
    void fetchCaptcha() override;
    // The choice cell of a row of the first section, once shown.
    std::shared_ptr<ComputerViewCell> choiceCell(std::size_t row);
    static bool isIDNumber(const std::string& number);

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return 2; }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override {
        return section == 0 ? 3 : 1;
    }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 8; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 8; }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    void choicesArrived(bool dates);
    std::shared_ptr<ComputerViewCell> choiceCells_[3];
};

class ComputerLevelViewController : public BSViewController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "选择报考级别";

    std::shared_ptr<kit::TableView> clTableview;
    std::vector<std::shared_ptr<SubjectVO>> level;
    std::map<std::string, std::int64_t> dicSub;
    int selectSection = -1;
    kit::Value userInfo;

    void loadView() override;
    void viewDidLoad() override;
    void initData();
    void changeSection(int section);
    void quedingClick();

    std::size_t numberOfSectionsInTableView(kit::TableView&) override { return level.size(); }
    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 44;
    }
    std::optional<double> heightForHeaderInSection(kit::TableView&, std::size_t) override { return 44; }
    std::optional<double> heightForFooterInSection(kit::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<kit::View> viewForHeaderInSection(kit::TableView&, std::size_t section) override;
    void willDisplayCell(kit::TableView&, const std::shared_ptr<kit::TableViewCell>&,
                         const kit::IndexPath&) override;
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

class ComputerDetailCon : public ScoreCardController {
public:
    std::shared_ptr<kit::Label> nameLable, scoreLable, timeLable, logLable;
    std::shared_ptr<kit::Button> levelBtn, isPassBtn;
    std::shared_ptr<kit::ImageView> lineImage;

    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;

protected:
    const char* storedKey() const override;
    std::shared_ptr<kit::ViewController> makeForm() const override;

private:
    // Sizes the subject's button to its name and moves the pass mark after it.
    void fitLevelButton();
};

} // namespace pellak
