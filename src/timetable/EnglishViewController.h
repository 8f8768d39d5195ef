#pragma once
// The CET query: EnglishViewController ("四六级查询": the name and either the identity-card number
// with a captcha, or the exam ticket number), its form row EnglishViewCell, and the result card
// EnglishDetailViewController. The last result is archived under "kQuerryCET4"; while one is stored
// the ways into the query open its card. The form's one-second timer stops when the form goes.

#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "timetable/CodeCon.h"
#include "timetable/ScoreQuery.h"

#include <memory>
#include <string>

namespace kit {
class ImageView;
class Label;
class TextField;
} // namespace kit

namespace pellak {

struct ScoreVO;

class EnglishViewCell : public kit::TableViewCell {
public:
    static constexpr const char* kIdentifier = "EnglishViewCell";

    EnglishViewCell();
    void didCreate() override;

    std::shared_ptr<kit::TextField> nameText;
    std::shared_ptr<kit::TextField> numberText;
    std::shared_ptr<kit::TextField> validText;
    std::shared_ptr<kit::ImageView> codeNumberImage;
    std::shared_ptr<kit::Button> refreshButton;
    // The check box pictures and the titled buttons beside them.
    std::shared_ptr<kit::Button> checkButton1;
    std::shared_ptr<kit::Button> idButton;
    std::shared_ptr<kit::Button> checkButton2;
    std::shared_ptr<kit::Button> adButton;
    std::shared_ptr<kit::View> backView3;
    std::function<void()> changeCellHeight;

    // The identity card (idButtobClick, idButtonCheckClick) or the exam ticket (adButtonClick,
    // adButtonCheckClick).
    void idButtobClick();
    void idButtonCheckClick() { idButtobClick(); }
    void adButtonClick();
    void adButtonCheckClick() { adButtonClick(); }
    void codeNumberRefrsh();
    // Shows the captcha picture and keeps its state, so the two always belong together.
    void showCaptcha(const std::string& url, const std::string& state);
    static double returnScoreEnglishCellHeight();
};

class EnglishViewController : public ScoreQueryForm,
                              public kit::TableViewDataSource,
                              public kit::TableViewDelegate,
                              public CodeConDelegate {
public:
    static constexpr const char* kTitle = "四六级查询";
    static constexpr const char* kBadNumber = "请检查你的身份证/准考证号是否位数正确，请重新输入";
    static constexpr const char* kQuerying = "正在查询";

    std::shared_ptr<kit::TableView> eTableview;
    std::shared_ptr<kit::Button> queryBtn;
    std::shared_ptr<kit::Button> currentget;
    std::shared_ptr<kit::Button> remark;
    std::shared_ptr<EnglishViewCell> cell;
    std::string examNum;
    std::string codeUrl;

    void loadView() override;
    void viewDidLoad() override;
    void initData();
    void startTime() override;
    void fetchCaptcha() override;
    void querryClick();
    void quedingCode(const std::string& code) override;
    static bool isIDNumber(const std::string& number);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return 1; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override;

private:
    void send(const std::optional<std::string>& examCard, const std::optional<std::string>& idCard,
              const std::optional<std::string>& code, const std::optional<std::string>& state);
};

class EnglishDetailViewController : public ScoreCardController,
                                    public kit::TableViewDataSource,
                                    public kit::TableViewDelegate {
public:
    static constexpr int kPassScore = 425;

    std::vector<std::string> arryData = {"听力:", "阅读:", "写作与翻译:"};
    std::shared_ptr<kit::TableView> eTableview;
    std::shared_ptr<kit::Label> nameLable, scoreLable, timeLable, careLable;
    std::shared_ptr<kit::Button> levelBtn, passBtn;
    std::shared_ptr<kit::ImageView> lineImage;

    void loadView() override;
    void viewDidLoad() override;
    void loadData() override;
    // "2025.6" from "2025年6月"; "" for a text without both marks.
    static std::string examDate(const std::string& time);

    std::size_t numberOfRowsInSection(kit::TableView&, std::size_t) override { return 3; }
    std::shared_ptr<kit::TableViewCell> cellForRowAtIndexPath(kit::TableView&,
                                                              const kit::IndexPath&) override;
    std::optional<double> heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) override {
        return 44;
    }

protected:
    const char* storedKey() const override;
    std::shared_ptr<kit::ViewController> makeForm() const override;
};

} // namespace pellak
