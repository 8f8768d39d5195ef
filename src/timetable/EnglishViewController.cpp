/*
 * Runs an exam score query as a form screen with one input row, followed by a result screen. The
 * row keeps the chosen mode and the captcha's state in the user defaults, where the form reads
 * them when it validates and sends. A reply either asks for one more captcha, whose answer comes
 * back through quedingCode and is sent again, or carries the score. That score is handed on under
 * the same storage key from which the result screen loads it. The form's cell has to exist before
 * a captcha is fetched or a query sent, since both reach into it.
 */
#include "timetable/EnglishViewController.h"

#include "CoreLib/Color+Custom.h"
#include "CoreLib/ViewController+HUD.h"
#include "CoreLib/hexColor.h"
#include "Entity/ScoreVO.h"
#include "kit/foundation/Format.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/graphics/Font.h"
#include "kit/graphics/Image.h"
#include "kit/services/ImageLoader.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Screen.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ToastCenter.h"
#include "net/PortAPI+Score.h"
#include "util/Common.h"
#include "util/PellakUitlCommon.h"
#include "widgets/MyMBProgressHUD.h"

#include <cmath>

namespace pellak {

namespace {

// Names the stored score for both screens: the form passes it to showResult, the result screen
// reads with it. If the two differed, the result screen would not find the score just queried.
constexpr const char* kCetStored = "kQuerryCET4";
// Holds the state belonging to the captcha picture now on show. showCaptcha writes it together
// with the picture, and querryClick sends it with the query.
constexpr const char* kCetCookie = "cet4Cookie";

// The row and the controller share their mode through this store: the row writes "isIdCard" on a
// tap, and the row height, the button check and the query read it back.
kit::UserDefaults& cetDefaults() {
    return kit::UserDefaults::standard();
}

bool cetValidText(const std::string& text) {
    return Common::judgeValidString(kit::Value(text));
}

std::shared_ptr<kit::TextField> cetField(const kit::Rect& frame, const char* placeholder) {
    auto field = kit::create<kit::TextField>(frame);
    field->setPlaceholder(std::string(placeholder));
    field->setFont(kit::Font::systemFont(15));
    field->setBorderStyle(kit::TextBorderStyle::RoundedRect);
    return field;
}

std::string cetScoreText(double score) {
    return std::to_string(static_cast<long long>(std::llround(score)));
}

} // namespace

// ---- EnglishViewCell ---------------------------------------------------------------------------

EnglishViewCell::EnglishViewCell() : kit::TableViewCell(kit::TableViewCellStyle::Default, kIdentifier) {}

// Builds the whole row in ID card mode. The tap handlers hold the cell weakly because the cell
// itself owns the buttons; a strong capture would make a cycle that keeps both alive.
void EnglishViewCell::didCreate() {
    kit::TableViewCell::didCreate();
    selectionStyle = kit::TableViewCellSelectionStyle::None;
    const double w = kit::Screen::main().bounds().width();
    nameText = cetField(kit::Rect(15, 10, w - 30, 40), "请输入姓名");
    contentView()->addSubview(nameText);
    // Each mode: a check box picture at its own size, and its title beside it; both choose it.
    checkButton1 = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 61, 18, 18));
    idButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(37, 58, 80, 24));
    idButton->setTitle(std::string("身份证号"));
    checkButton2 = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(135, 61, 18, 18));
    adButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(157, 58, 80, 24));
    adButton->setTitle(std::string("准考证号"));
    for (const auto& button : {idButton, adButton}) {
        button->setTitleColor(Custom::colorWithHexString(kit::Value("666666")));
        button->titleLabel()->setFont(kit::Font::systemFont(14));
        button->setContentHorizontalAlignment(kit::ContentHorizontalAlignment::Left);
    }
    for (const auto& button : {checkButton1, idButton, checkButton2, adButton}) {
        contentView()->addSubview(button);
    }
    for (const auto& button : {checkButton1, idButton}) {
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<EnglishViewCell>(),
                                      [](EnglishViewCell& self, kit::Control&) { self.idButtobClick(); }));
    }
    for (const auto& button : {checkButton2, adButton}) {
        button->addTarget(kit::ControlEventTouchUpInside,
                          kit::weakly(sharedAs<EnglishViewCell>(),
                                      [](EnglishViewCell& self, kit::Control&) { self.adButtonClick(); }));
    }
    numberText = cetField(kit::Rect(15, 90, w - 30, 40), "请输入18位身份证号码");
    contentView()->addSubview(numberText);
    // Groups the captcha field, its picture and the reload button, so that one setHidden takes all
    // three away. It spans 138 to 182, below the number field, which ends at 130.
    backView3 = kit::create<kit::View>(kit::Rect(15, 138, w - 30, 44));
    // The three parts share the row's width without overlapping. With w = 320 the group is 290
    // wide: the field takes 0 to 150, the picture 160 to 250 and the button 256 to 286.
    validText = cetField(kit::Rect(0, 2, w - 30 - 140, 40), "请输入验证码");
    codeNumberImage = kit::create<kit::ImageView>(kit::Rect(w - 30 - 130, 2, 90, 40));
    refreshButton = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w - 30 - 34, 7, 30, 30));
    refreshButton->setImage(kit::Image::named("pic_reload"));
    refreshButton->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    PellakUitlCommon::setFlat(refreshButton, 10);
    refreshButton->addTarget(
        kit::ControlEventTouchUpInside,
        kit::weakly(sharedAs<EnglishViewCell>(),
                    [](EnglishViewCell& self, kit::Control&) { self.codeNumberRefrsh(); }));
    backView3->addSubview(validText);
    backView3->addSubview(codeNumberImage);
    backView3->addSubview(refreshButton);
    contentView()->addSubview(backView3);
    // Ticks the ID card box to agree with the "isIdCard" flag, which the controller's viewDidLoad
    // sets to true before the table asks for this row.
    checkButton1->setBackgroundImage(kit::Image::named("ic_checkbox_t"));
    checkButton2->setBackgroundImage(kit::Image::named("ic_checkbox_f"));
}

// Depends on the stored flag alone, so the table can ask for the height before the cell exists. In
// ID card mode 192 leaves room for the captcha group ending at 182; otherwise 145 is enough for
// the number field ending at 130.
double EnglishViewCell::returnScoreEnglishCellHeight() {
    return cetDefaults().boolForKey("isIdCard") ? 192 : 145;
}

// Switches to ID card mode. The flags are written before changeCellHeight runs, because the reload
// it starts reads "isIdCard" for the new height. The number is cleared since one typed for the
// other mode does not belong here.
void EnglishViewCell::idButtobClick() {
    checkButton1->setBackgroundImage(kit::Image::named("ic_checkbox_t"));
    checkButton2->setBackgroundImage(kit::Image::named("ic_checkbox_f"));
    numberText->setPlaceholder(std::string("请输入18位身份证号码"));
    validText->setPlaceholder(std::string("请输入验证码"));
    backView3->setHidden(false);
    cetDefaults().setBool(true, "isIdCard");
    cetDefaults().setBool(false, "isExamCard");
    numberText->setText(std::string());
    if (changeCellHeight) {
        changeCellHeight();
    }
}

// Mirror of idButtobClick for the ticket number: same order, flags first and the height callback
// last.
void EnglishViewCell::adButtonClick() {
    checkButton1->setBackgroundImage(kit::Image::named("ic_checkbox_f"));
    checkButton2->setBackgroundImage(kit::Image::named("ic_checkbox_t"));
    numberText->setPlaceholder(std::string("请输入准考证号"));
    // An unset "queryType" also differs from "2", so the captcha group is hidden then as well;
    // only type "2" keeps it on screen.
    if (cetDefaults().stringForKey("queryType") != "2") {
        backView3->setHidden(true);
    }
    cetDefaults().setBool(false, "isIdCard");
    cetDefaults().setBool(true, "isExamCard");
    numberText->setText(std::string());
    if (changeCellHeight) {
        changeCellHeight();
    }
}

// Shows a captcha and records the state that goes with it. The query type is read before the load
// starts and captured, so the state lands under the key of the type that asked for it even if the
// stored type changes while the picture is loading.
void EnglishViewCell::showCaptcha(const std::string& url, const std::string& state) {
    const bool ncre = cetDefaults().stringForKey("queryType") == "2";
    kit::ImageLoader::shared().load(
        url, {}, nullptr,
        kit::weakly(sharedAs<EnglishViewCell>(),
                    [state, ncre](EnglishViewCell& self, const kit::ImagePtr& image,
                                  const std::optional<kit::Error>&, kit::ImageCacheType, const std::string&) {
                        if (!image) {
                            return; // a reply that is no picture keeps the captcha shown before
                        }
                        // Picture and state change together, and only once the picture has
                        // arrived. Storing the state earlier could pair the text the user reads
                        // from the old picture with the state of a new one.
                        self.codeNumberImage->setImage(image);
                        cetDefaults().setObject(kit::Value(state), ncre ? "computersCookie" : kCetCookie);
                    }));
}

// Asks for a new captcha from the service matching the stored query type. Any other type, or none,
// does nothing. A failure for type "1" is silent and leaves the shown picture usable with its
// state.
void EnglishViewCell::codeNumberRefrsh() {
    const auto type = cetDefaults().stringForKey("queryType");
    auto shown = kit::weakly(sharedAs<EnglishViewCell>(),
                             [](EnglishViewCell& self, const std::string& url, const std::string& state) {
                                 self.showCaptcha(url, state);
                             });
    if (type == "1") {
        PortAPI::getQueryCetCode(*this, shown, [](const PortAPI::Failure&) {});
    } else if (type == "2") {
        // The NCRE row says why no new picture came; the old one and its state stay.
        PortAPI::getQueryNcreCode(*this, shown, [](const PortAPI::Failure& failure) {
            kit::ToastCenter::defaultCenter().addToast(failure.text());
        });
    }
}

// ---- EnglishViewController ---------------------------------------------------------------------

void EnglishViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(Custom::colorWithHexString(kit::Value("#f2f2f2")));
    currentget = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 10, w - 30, 30));
    currentget->setTitle(std::string("四六级成绩查询"));
    currentget->setTitleColor(Custom::colorWithHexString(kit::Value("333333")));
    // The server's exam title can be longer than the line: it shrinks rather than being cut.
    currentget->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    currentget->titleLabel()->setMinimumScaleFactor(0.6);
    remark = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 40, w - 30, 24));
    remark->setTitleColor(Custom::colorWithHexString(kit::Value("999999")));
    remark->titleLabel()->setFont(kit::Font::systemFont(12));
    // The table is 200 high, more than the taller row's 192, so the row fits in either mode. It
    // ends at 270, above the button at 290.
    eTableview = kit::create<kit::TableView>(kit::Rect(0, 70, w, 200));
    queryBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(15, 290, w - 30, 44));
    queryBtn->setTitle(std::string("查询"));
    queryBtn->setTitleColor(kit::Color::whiteColor());
    queryBtn->setBackgroundColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    for (const auto& view :
         std::vector<std::shared_ptr<kit::View>>{currentget, remark, eTableview, queryBtn}) {
        root->addSubview(view);
    }
    setView(root);
}

// Prepares the form in ID card mode each time it loads. The flag is set before the table gets its
// data source and delegate, so the first height and the cell's first look agree with it, whatever
// mode was used last.
void EnglishViewController::viewDidLoad() {
    BSViewController::viewDidLoad();
    setTitle(std::string(kTitle));
    PellakUitlCommon::setFlat(queryBtn, 5);
    cetDefaults().setBool(true, "isIdCard");
    queryBtn->addTarget(kit::ControlEventTouchUpInside,
                        kit::weakly(sharedAs<EnglishViewController>(),
                                    [](EnglishViewController& self, kit::Control&) { self.querryClick(); }));
    eTableview->setDataSource(sharedAs<EnglishViewController>());
    eTableview->setDelegate(sharedAs<EnglishViewController>());
    initData();
    eTableview->bounces = false;
    // Starts disabled because nothing is typed yet; startTime decides from the fields when a query
    // may be sent. The ticking goes on until send receives a score.
    queryBtn->setEnabled(false);
    startTicking();
}

// Replaces the default heading with the exam the server names: content "X" gives "X成绩查询". With a
// null reply or a failure the heading from loadView stays, while a reply without a remark empties
// the remark line.
void EnglishViewController::initData() {
    PortAPI::getQueryCetInfo(
        *this,
        kit::weakly(sharedAs<EnglishViewController>(),
                    [](EnglishViewController& self, const std::shared_ptr<ExamDateVO>& info) {
                        if (info) {
                            self.currentget->setTitle(
                                kit::format("%@成绩查询", kit::Value(info->strContent.value_or(""))));
                            self.remark->setTitle(info->strRmark.value_or(""));
                        }
                    }),
        [](const PortAPI::Failure&) {});
    PellakUitlCommon::setFlat(queryBtn, 5, Custom::colorWithHexString(kit::Value("#36bbad")), 1);
}

// Needs the cell to exist, since the reply is bound to it; cellForRowAtIndexPath calls this after
// creating it. Unlike the row's own reload, it does not look at "queryType".
void EnglishViewController::fetchCaptcha() {
    PortAPI::getQueryCetCode(*this,
                             kit::weakly(cell, [](EnglishViewCell& row, const std::string& url,
                                                  const std::string& state) { row.showCaptcha(url, state); }),
                             [](const PortAPI::Failure&) {});
}

// Keeps one cell in a member instead of taking it from the reuse queue, because its fields hold
// what the user typed and must survive the reload a mode switch causes.
std::shared_ptr<kit::TableViewCell> EnglishViewController::cellForRowAtIndexPath(kit::TableView&,
                                                                                 const kit::IndexPath&) {
    if (!cell) {
        cell = kit::create<EnglishViewCell>();
        cell->changeCellHeight =
            kit::weakly(sharedAs<EnglishViewController>(),
                        [](EnglishViewController& self) { self.eTableview->reloadData(); });
    }
    // Fills in the stored name only while the field has no valid text, so a reload does not
    // overwrite a name the user has typed.
    if (!cetValidText(cell->nameText->text())) {
        cell->nameText->setText(cetDefaults().stringForKey("name").value_or(""));
    }
    // Runs each time the table asks for the row, so switching the mode, which reloads the table,
    // also brings a fresh captcha.
    fetchCaptcha();
    return cell;
}

std::optional<double> EnglishViewController::heightForRowAtIndexPath(kit::TableView&, const kit::IndexPath&) {
    return EnglishViewCell::returnScoreEnglishCellHeight();
}

// Recomputes whether the query button is enabled. Name and number must be non-empty, and in ID
// card mode the captcha text must be valid too. The number's length is not judged here but on the
// tap, where a message can explain the refusal.
void EnglishViewController::startTime() {
    if (!cell) {
        queryBtn->setEnabled(false);
        return;
    }
    bool enabled = !cell->nameText->text().empty() && !cell->numberText->text().empty();
    if (cetDefaults().boolForKey("isIdCard")) {
        enabled = enabled && cetValidText(cell->validText->text());
    }
    queryBtn->setEnabled(enabled);
}

// Checks the length only, not the characters: a text of 18 or 15 passes, one of 17 fails. The
// count comes from length16 rather than size(), which would count the bytes of multi-byte text.
bool EnglishViewController::isIDNumber(const std::string& number) {
    const std::size_t characters = kit::text::length16(number);
    return characters == 18 || characters == 15;
}

// Sends the form in the chosen mode. The length rule applies to both modes, so a ticket number
// must also be 15 or 18 long or the toast appears and nothing is sent.
void EnglishViewController::querryClick() {
    if (!cell) {
        return;
    }
    const std::string number = cell->numberText->text();
    if (!isIDNumber(number)) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kBadNumber));
        return;
    }
    if (cetDefaults().boolForKey("isIdCard")) {
        // The argument order is ticket number, ID number, captcha text, captcha state. Exactly one
        // of the two numbers is filled, depending on the mode.
        send(std::nullopt, number, cell->validText->text(), cetDefaults().stringForKey(kCetCookie));
    } else {
        // The other mode's captcha is not sent with a ticket number.
        send(number, std::nullopt, std::nullopt, cetDefaults().stringForKey(kCetCookie));
    }
}

// Receives the text typed into the dialog that send presented. The repeated query uses the ticket
// number and captcha address saved from that reply, not the number in the field; the field is only
// checked again for its length.
void EnglishViewController::quedingCode(const std::string& code) {
    if (!cell || !isIDNumber(cell->numberText->text())) {
        return;
    }
    send(examNum, std::nullopt, code, codeUrl);
}

// Common last step of the first query and the one repeated after the dialog. It reads the name
// from the cell without checking it, so callers must make sure the cell exists, as both do. The
// block that hides the progress display captures nothing of the screen and so does not need it
// alive.
void EnglishViewController::send(const std::optional<std::string>& examCard,
                                 const std::optional<std::string>& idCard,
                                 const std::optional<std::string>& code,
                                 const std::optional<std::string>& state) {
    MyMBProgressHUD::show(std::string(kQuerying));
    PortAPI::getQueryCet(
        *this, cell->nameText->text(), examCard, idCard, code, state,
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<EnglishViewController>(),
            [](const std::shared_ptr<EnglishViewController>& self, const std::shared_ptr<ScoreVO>& score) {
                // Without a score the form simply stays as it is, still ticking, and the user can
                // query again.
                if (!score) {
                    return;
                }
                // A captcha address in the reply means there is no result yet. The ticket number
                // and address are saved before the dialog opens because quedingCode sends them
                // back. The answer goes through send again, so another such reply opens another
                // dialog.
                if (score->codeUrl && !score->codeUrl->empty()) {
                    self->examNum = score->examCardNum.value_or("");
                    self->codeUrl = *score->codeUrl;
                    auto dialog = kit::create<CodeCon>();
                    dialog->codeURL = self->codeUrl;
                    dialog->delegate = std::static_pointer_cast<CodeConDelegate>(self);
                    dialog->TapBackBlock2 =
                        kit::weakly(self, [](EnglishViewController& me, const kit::Value&) {
                            me.dismissViewController(true);
                        });
                    self->presentViewController(dialog, true);
                    return;
                }
                // Reached only with a reply that asks for no further captcha, so the form's
                // periodic check can end before the result takes over.
                self->stopTicking();
                self->showResult(score, kCetStored, kit::create<EnglishDetailViewController>());
            }),
        [failed = queryFailed()](const PortAPI::Failure& failure) { failed(failure.text()); });
}

// ---- EnglishDetailViewController ---------------------------------------------------------------

void EnglishDetailViewController::loadView() {
    edgesForExtendedLayout = kit::RectEdgeNone;
    const auto screen = kit::Screen::main().bounds();
    const double w = screen.width();
    auto root = kit::create<kit::View>(kit::Rect(0, 0, w, screen.height() - 64));
    root->setBackgroundColor(kit::Color::whiteColor());
    // Shorthand for the base class's addLine, which the four text lines below use with this root.
    auto label = [&](const kit::Rect& frame, double size) { return addLine(*root, frame, size); };
    nameLable = label(kit::Rect(15, 15, w - 30, 24), 17);
    scoreLable = label(kit::Rect(15, 45, w - 30, 50), 40);
    lineImage = kit::create<kit::ImageView>(kit::Rect(w / 2 - 60, 100, 120, 4));
    root->addSubview(lineImage);
    timeLable = label(kit::Rect(15, 112, w / 2 - 20, 24), 14);
    levelBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w / 2 + 5, 112, 60, 24));
    levelBtn->setTitleColor(Custom::colorWithHexString(kit::Value("32cbbb")));
    root->addSubview(levelBtn);
    passBtn = kit::create<kit::Button>(kit::ButtonType::Custom, kit::Rect(w / 2 + 75, 113, 50, 22));
    passBtn->setTitleColor(kit::Color::whiteColor());
    root->addSubview(passBtn);
    careLable = label(kit::Rect(15, 144, w - 30, 24), 15);
    eTableview = kit::create<kit::TableView>(kit::Rect(0, 180, w, 3 * 44));
    root->addSubview(eTableview);
    // Placed 20 below the table, which has room for three rows of 44: 180 + 132 + 20 puts the
    // button at 332.
    addShareButton(*root, kit::Rect(15, 180 + 3 * 44 + 20, w - 30, 44));
    setView(root);
}

// The data source and delegate are set before loadData, which ends by reloading the table in
// either case.
void EnglishDetailViewController::viewDidLoad() {
    ScoreCardController::viewDidLoad();
    PellakUitlCommon::setFlat(levelBtn, 5, Custom::colorWithHexString(kit::Value("#32cbbb")), 1);
    setTitle(std::string(EnglishViewController::kTitle));
    eTableview->setDataSource(sharedAs<EnglishDetailViewController>());
    eTableview->setDelegate(sharedAs<EnglishDetailViewController>());
    loadData();
}

// Must name the key under which the form hands over its score, the one loadData reads too.
const char* EnglishDetailViewController::storedKey() const {
    return kCetStored;
}

std::shared_ptr<kit::ViewController> EnglishDetailViewController::makeForm() const {
    return kit::create<EnglishViewController>();
}

// Turns a Chinese date into year and month: "2015年12月考试" gives "2015.12", with what follows the
// month dropped and no zero added to a single digit. A text without "年", or without "月" after it,
// gives an empty string.
std::string EnglishDetailViewController::examDate(const std::string& time) {
    const auto year = time.find("年");
    if (year == std::string::npos) {
        return {};
    }
    // Skips the whole character by its byte length, since find and substr count bytes and "年"
    // takes more than one in UTF-8.
    const std::string rest = time.substr(year + std::string("年").size());
    const auto month = rest.find("月");
    if (month == std::string::npos) {
        return {};
    }
    return time.substr(0, year) + "." + rest.substr(0, month);
}

// Fills the screen from the stored score. With none stored, only the notice is set; the table is
// still reloaded so that its rows show their titles with blank values.
void EnglishDetailViewController::loadData() {
    scoreData = storedScore(kCetStored);
    if (!scoreData) {
        careLable->setText(std::string(kNoScoreText));
        eTableview->reloadData();
        return;
    }
    nameLable->setText(scoreData->userName.value_or(""));
    scoreLable->setText(cetScoreText(scoreData->totalScore));
    levelBtn->setTitle(scoreData->strType.value_or(""));
    timeLable->setText(examDate(scoreData->strTime.value_or("")));
    // The fraction is dropped before the comparison, so the whole part of the total must reach
    // kPassScore. This one result picks the line, colour, wording and badge below, which keeps
    // them in agreement.
    const bool passed = static_cast<long long>(scoreData->totalScore) >= kPassScore;
    lineImage->setImage(kit::Image::named(passed ? "score_line_green" : "score_line_gray"));
    scoreLable->setTextColor(hexColor::hexStringToColor(kit::Value(passed ? "#32cbbb" : "#999999")));
    careLable->setText(std::string(passed ? "恭喜您，通过了" : "很遗憾，请再接再厉"));
    passBtn->setBackgroundImage(
        kit::Image::named(passed ? "score_cet4_pass_back_Image" : "score_cet4_unpass_back_Image"));
    passBtn->setTitle(std::string(passed ? "通过" : "未通过"));
    eTableview->reloadData();
}

std::shared_ptr<kit::TableViewCell>
EnglishDetailViewController::cellForRowAtIndexPath(kit::TableView& table, const kit::IndexPath& path) {
    auto row = table.dequeueReusableCellWithIdentifier("EnglishiDetailViewCell");
    if (!row) {
        row = kit::create<kit::TableViewCell>(kit::TableViewCellStyle::Value1, "EnglishiDetailViewCell");
    }
    row->selectionStyle = kit::TableViewCellSelectionStyle::None;
    // A row beyond the titles gets an empty one instead of reading past the end of arryData.
    row->textLabel()->setText(path.row < arryData.size() ? arryData[path.row] : std::string());
    std::string score;
    if (scoreData) {
        // The order here must follow the titles in arryData, as both are picked by the same row
        // index: row 1 with a readScore of 180.0 shows "180".
        const double values[] = {scoreData->hearingScore, scoreData->readScore, scoreData->writingScore};
        // The bound matches the three values above; a further row stays blank. Adding a value
        // means raising it too.
        score = path.row < 3 ? cetScoreText(values[path.row]) : std::string();
    }
    // The text is set even when empty, because a reused row may still show the score of an earlier
    // one.
    if (auto detail = row->detailTextLabel()) {
        detail->setText(score);
    }
    return row;
}

} // namespace pellak
