#pragma once
// What the CET and NCRE queries share. The form ticks once a second (enabling its query button)
// from its load until a result card is pushed or the form goes for good. The last result is
// archived under the query's user-defaults key; each result gets a fresh card. The card's bar
// holds "重新查询" (forget the result, push a fresh form) and a back arrow to the stack's second
// screen; its share button hands a picture of the card at scale 1 to the share sheet with the
// app's share text, and a finished share (code 200) hides the progress indicator.

#include "base/BSViewController.h"

#include <memory>

#include <functional>

namespace kit {
class Label;
class Timer;
} // namespace kit

namespace pellak {

struct ScoreVO;

inline constexpr const char* kScoreShareText = "Quolmi校园成绩查询";
inline constexpr int kScoreShareFinished = 200;
inline constexpr const char* kNoScoreText = "没有查询结果";

// A picture of the screen's view at scale 1, handed to the share sheet with the share text.
void shareScoreCard(const std::shared_ptr<kit::ViewController>& screen);
// What a card does when the hub reports a share with its response code.
void scoreShareFinished(int responseCode);

// The result archived under the key, or none.
std::shared_ptr<ScoreVO> storedScore(const char* key);

class ScoreQueryForm : public BSViewController {
public:
    std::shared_ptr<kit::Timer> timer;

    ~ScoreQueryForm() override;
    void viewDidDisappear(bool animated) override;
    // The tick: enables the query button exactly when the form can be sent.
    virtual void startTime() = 0;
    // A new captcha for the form's input row.
    virtual void fetchCaptcha() = 0;

protected:
    void startTicking();
    void stopTicking();
    // A failed query: the indicator goes, the failure's text shows and a new captcha comes.
    std::function<void(const std::string& text)> queryFailed();
    // Archives the result under the key and pushes the fresh card.
    void showResult(const std::shared_ptr<ScoreVO>& score, const char* key,
                    const std::shared_ptr<kit::ViewController>& card);
};

class ScoreCardController : public BSViewController {
public:
    std::shared_ptr<ScoreVO> scoreData;
    std::shared_ptr<kit::Button> shareBtn;

    // The bar's two buttons and the share button's action.
    void viewDidLoad() override;
    virtual void loadData() = 0;
    void rightConfig();
    void clickBack();
    void share();

protected:
    virtual const char* storedKey() const = 0;
    virtual std::shared_ptr<kit::ViewController> makeForm() const = 0;
    // The share button of the layout, added to the root.
    void addShareButton(kit::View& root, const kit::Rect& frame);
    // A centred line of the card in the system font of the size, added to the root.
    static std::shared_ptr<kit::Label> addLine(kit::View& root, const kit::Rect& frame, double size);
};

} // namespace pellak
