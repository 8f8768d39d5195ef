/*
 * Runs the overlay that holds two panels over one set of first-screened applicants: one sends them
 * a notice, the other lists them. setModel gives both panels the same new list, called directly or
 * through a notification that carries the rows. The panels report their buttons back here, and the
 * controller does the network work: it sends the notice to the whole set or, once confirmed, puts
 * one applicant back to new and brings both panels in line. Replies come later, so the callbacks
 * hold the controller weakly.
 */
#include "orgadmin/FirstChoseController.h"

#include "CoreLib/ViewController+HUD.h"
#include "app/BSNavigationController.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/foundation/WeakBind.h"
#include "kit/ui/AlertController.h"
#include "kit/ui/EscapeKey.h"
#include "kit/ui/TextView.h"
#include "net/Object+HttpWithSession.h"
#include "net/WebTools.h"
#include "org/OrgCommon.h"
#include "orgadmin/ApplicantRecords.h"
#include "orgadmin/OrgDetailCommunityApply.h"
#include "widgets/MyMBProgressHUD.h"

namespace pellak {

// Makes a new shared list instead of changing the old one, so both panels have to be given it; a
// panel left out would go on showing, and removing from, the former list.
void FirstChoseController::setModel(std::vector<kit::Value> rows) {
    view(); // the panels are built with the view
    // With no applicants left there is nobody to notify, so a presented overlay closes. The panels
    // still take the empty list below and keep no old rows.
    if (rows.empty() && presentingViewController()) {
        dismissViewController(true);
    }
    model_ = std::make_shared<ApplicantRows>(std::move(rows));
    choseSecond->setModel(model_);
    choseSendMsg->setModel(model_);
}

void FirstChoseController::viewDidLoad() {
    BSViewController::viewDidLoad();
    const auto bounds = view()->bounds();
    choseSendMsg = ApplyFirstChoseSendMsg::applyFirstChoseSendMsg();
    choseSendMsg->delegate = std::weak_ptr<ApplyFirstChoseSendMsgDelegate>(sharedAs<FirstChoseController>());
    choseSendMsg->setModel(model_);
    view()->addSubview(choseSendMsg);
    // Sits on the bottom edge: in a view 667 high the panel starts at 667 - 268 = 399. The
    // flexible top margin holds it there when the height changes.
    choseSendMsg->setFrame(kit::Rect(0, bounds.height() - ApplyFirstChoseSendMsg::kHeight, bounds.width(),
                                     ApplyFirstChoseSendMsg::kHeight));
    choseSendMsg->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleTopMargin;
    choseSendMsg->setHidden(false);

    choseSecond = ApplyFirstChoseSecond::applyFirstChoseSecond();
    view()->addSubview(choseSecond);
    // Also on the bottom edge, but lower: in a view 667 high it starts at 667 - 170 = 497.
    choseSecond->setFrame(kit::Rect(0, bounds.height() - ApplyFirstChoseSecond::kHeight, bounds.width(),
                                    ApplyFirstChoseSecond::kHeight));
    choseSecond->delegate = std::weak_ptr<ApplyFirstChoseSecondDelegate>(sharedAs<FirstChoseController>());
    choseSecond->setModel(model_);
    choseSecond->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleTopMargin;
    // The panels overlap and this one was added later, so it would cover part of the notice panel.
    // It starts hidden, and the overlay opens on the notice.
    choseSecond->setHidden(true);

    // The two-stage screen stays visible above the panel.
    view()->setBackgroundColor(kit::Color::colorWithWhite(1, 0));

    // The view and the notification center keep the handlers below, so these hold the controller
    // weakly and do not prolong its life.
    const auto self = sharedAs<FirstChoseController>();
    // Escape closes the panel, as a touch beside it does.
    kit::markOverlay(*view(), kit::weakly(self, [](FirstChoseController& me) {
        if (me.presentingViewController()) {
            me.dismissViewController(true);
        }
    }));
    kit::NotificationCenter::defaultCenter().addObserver(
        self, ClubNotes::kSetModelWhenSendMsg, nullptr,
        kit::weakly(self, [](FirstChoseController& me, const kit::Notification& note) {
            // A notification with any other object is ignored. The rows are copied into a list of
            // this overlay's own, so an applicant removed here does not shorten the sender's list.
            if (auto list = std::dynamic_pointer_cast<ApplicantList>(note.object)) {
                me.setModel(list->rows);
            }
        }));
}

void FirstChoseController::touchesEnded(const std::vector<kit::Touch>&) {
    // setModel loads the view without presenting it, so there may be nothing to dismiss.
    if (presentingViewController()) {
        dismissViewController(true);
    }
}

void FirstChoseController::quickInfoBtnAciton() {
    // Swaps the panels in place. The notice panel needs no refill, since both show the same list
    // and a removal in one is passed on to the other.
    choseSecond->setHidden(true);
    choseSendMsg->autoresizingMask = kit::AutoresizingFlexibleWidth | kit::AutoresizingFlexibleTopMargin;
    choseSendMsg->setHidden(false);
}

void FirstChoseController::sendMsgMoreBtnAction(ApplyFirstChoseSendMsg&) {
    moreBtnAction();
}

void FirstChoseController::firstChoseMoreBtnAction(ApplyFirstChoseSecond&) {
    moreBtnAction();
}

void FirstChoseController::choseEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item,
                                                         ApplyFirstChoseSendMsg& panel) {
    // Both panels end in the same removal; the one that was tapped goes along, because it is the
    // one that drops the row from the shared list.
    removeApplicant(item, panel.sharedAs<ApplyFirstChosePanel>());
}

void FirstChoseController::choseSecondEditCellDeleteBtnClicked(ApplyFirstChoseEditCell& item,
                                                               ApplyFirstChoseSecond& panel) {
    removeApplicant(item, panel.sharedAs<ApplyFirstChosePanel>());
}

// The connection and the ids are checked before the wait is shown, so the early returns have no
// wait to hide.
void FirstChoseController::sendQuickMsg(ApplyFirstChoseSendMsg& panel) {
    if (!isConnectNet(false)) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(ApplyTexts::kOffline));
        return;
    }
    std::vector<std::string> ids;
    for (const auto& row : *model_) {
        ids.push_back(row["userId"].stringValue());
    }
    // The ids travel as one joined parameter, so a single request serves the whole set.
    const std::string joined = joinIds(ids);
    if (joined.empty()) {
        HUD::showToast(sharedAs<kit::ViewController>(), std::string(kNoStudent));
        return;
    }
    // Sent as it stands, also when it was cleared or runs past the limit.
    const std::string content = panel.inputTextView->text();
    MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
    kit::Dictionary params;
    // Without a stored school the request still goes out, with an empty schoolId.
    params.set(
        "schoolId",
        kit::Value(kit::UserDefaults::standard().stringForKey("userSchoolId").value_or(std::string())));
    params.set("clubId", kit::Value(clubId));
    params.set("push", kit::Value(ApplyPush::kQuickNotice));
    params.set("userId", kit::Value(joined));
    params.set("content", kit::Value(content));
    OriginizationWebTool::Org_GetRequest(
        HttpWithSession::routeServer() + ClubRoutes::kSendQuickNotice, kit::Value(std::move(params)),
        kit::weaklyAfter(
            [] { MyMBProgressHUD::hidden(); }, sharedAs<FirstChoseController>(),
            [](const std::shared_ptr<FirstChoseController>& me, const kit::Value& reply) {
                // The server's own message is shown for success and refusal alike; only error 0
                // also posts the refresh. The overlay stays open either way, with its text and
                // applicants unchanged.
                HUD::showToast(me, reply["message"].stringValue());
                if (orgErrorOf(reply) == 0) {
                    kit::NotificationCenter::defaultCenter().post(ClubNotes::kApplySendMsgRefresh);
                }
            }),
        kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, sharedAs<FirstChoseController>(),
                         [](const std::shared_ptr<FirstChoseController>& me, const kit::Error&) {
                             HUD::showToast(me, std::string(ApplyTexts::kFailed));
                         }));
}

// Works in three steps that may lie far apart: the question, the request once it is confirmed, and
// the change of the panels once the server has agreed. Cancelling, being offline or a failed
// request leaves the list as it was.
void FirstChoseController::removeApplicant(ApplyFirstChoseEditCell& item,
                                           const std::shared_ptr<ApplyFirstChosePanel>& from) {
    if (!item.model()) {
        return;
    }
    // Copied now, because the item can be refilled with another applicant while the alert or the
    // request is open; the later steps use this id and not the item.
    const std::string id = item.model()->userId.value_or("");
    auto alert = kit::AlertController::alertController(std::string("你确定要取消该学生的资格?"), std::nullopt,
                                                       kit::AlertControllerStyle::Alert);
    alert->addAction(kit::AlertAction::actionWithTitle(std::string("取消"), kit::AlertActionStyle::Cancel));
    // Held weakly, so that neither the alert nor a pending request keeps the panel alive.
    std::weak_ptr<ApplyFirstChosePanel> weakPanel = from;
    alert->addAction(kit::AlertAction::actionWithTitle(
        std::string("确定"), kit::AlertActionStyle::Default,
        kit::weakly(sharedAs<FirstChoseController>(), [weakPanel,
                                                       id](const std::shared_ptr<FirstChoseController>& me,
                                                           kit::AlertAction&) {
            // Checked on confirmation rather than when the alert opens, since the connection can
            // drop while the question stands.
            if (!me->isConnectNet(false)) {
                HUD::showToast(me, std::string(ApplyTexts::kOffline));
                return;
            }
            MyMBProgressHUD::show(std::string(ApplyTexts::kWait));
            // The state sent is kNew, the one the first-screening page lists, so the applicant
            // goes back there and leaves the first-screened set.
            OriginizationWebTool::Org_GetRequest(
                HttpWithSession::routeServer() + ClubRoutes::kApplyManage,
                kit::Value(applyChangeParams(me->clubId, id, ApplyState::kNew, ApplyPush::kRefused)),
                kit::weaklyAfter(
                    [] { MyMBProgressHUD::hidden(); }, me,
                    [weakPanel, id](const std::shared_ptr<FirstChoseController>& again,
                                    const kit::Value& reply) {
                        if (!applyChangeDone(reply)) {
                            HUD::showToast(again, std::string(ApplyTexts::kFailed));
                            return;
                        }
                        HUD::showToast(again, std::string(ApplyTexts::kDone));
                        // This takes the row out of the shared list, so it runs for one panel only
                        // and before the other one is refreshed.
                        if (auto panel = weakPanel.lock()) {
                            panel->modifyModelWithUserId(id);
                        }
                        // The other panel shows the same list: its strip and badge follow.
                        for (const auto& other :
                             {std::static_pointer_cast<ApplyFirstChosePanel>(again->choseSendMsg),
                              std::static_pointer_cast<ApplyFirstChosePanel>(again->choseSecond)}) {
                            if (other && other != weakPanel.lock()) {
                                // Setting the same list again makes the panel reload and recount.
                                // A second modifyModelWithUserId would not do: the id is already
                                // gone from the shared list, so it would change nothing and leave
                                // the old strip standing.
                                other->setModel(other->model());
                            }
                        }
                    }),
                kit::weaklyAfter([] { MyMBProgressHUD::hidden(); }, me,
                                 [](const std::shared_ptr<FirstChoseController>& again, const kit::Error&) {
                                     // The request itself failed; the applicant stays in both
                                     // panels and can be removed again.
                                     HUD::showToast(again, std::string(ApplyTexts::kFailed));
                                 }));
        })));
    presentViewController(alert, true);
}

// Serves the "more" button of both panels. The manager is presented over the overlay in a
// navigation controller of its own, and it gets the club before that controller takes it, so the
// id is there whenever its view loads.
void FirstChoseController::moreBtnAction() {
    auto manager = kit::create<OrgDetailFirstChoseManage>();
    manager->setTitle(std::string("初次筛选管理"));
    manager->clubId = clubId;
    auto navigation = kit::create<BSNavigationController>(manager);
    presentViewController(navigation, true);
}

} // namespace pellak
