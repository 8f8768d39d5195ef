#pragma once
// ScoreMainViewController: "成绩单", the school-records menu. Its rows are the school's score page
// (from the school configuration) and the modules the server lists; a row's tap is the shell's
// module tap. Its own buttons open the CET and NCRE queries (or their stored results), the score
// page and the feedback chat.

#include "base/BSViewController.h"
#include "kit/ui/TableView.h"

#include <memory>
#include <vector>

namespace pellak {

struct ModuleVO;

class ReturnEduScoreModuleTool {
public:
    ReturnEduScoreModuleTool() = delete;
    // The score-page row for the user's identity, or nothing.
    static std::shared_ptr<ModuleVO> returnEduScoreModuleVO();
};

class ScoreMainViewController : public BSViewController,
                                public kit::TableViewDataSource,
                                public kit::TableViewDelegate {
public:
    static constexpr const char* kTitle = "成绩单";
    static constexpr const char* kGreeting = "亲，遇到任何问题或有神马意见建议都可以给我说哦~";

    std::vector<std::shared_ptr<ModuleVO>> dataArray;
    kit::Dictionary moduleDic;
    std::shared_ptr<kit::TableView> aTableView;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void initData();
    void goEnglishCET4();
    void goComputer();
    void goEduScore();
    void userRetrunMessage();

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return dataArray.size(); }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 50;
    }
    void didSelectRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;
};

} // namespace pellak
