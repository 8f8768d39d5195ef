#pragma once
// ReleaseCon: a full-screen composer for one comment on a post, titled "发表评论": a text view,
// "发布" that sends the comment through the comment service, and a back button.

#include "base/BSViewController.h"
#include "kit/ui/TextView.h"

#include <memory>
#include <string>

namespace pellak {

class UpdateFindLostDetailDelegate;

class ReleaseCon : public BSViewController, public kit::TextViewDelegate {
public:
    static constexpr const char* kTitle = "发表评论";
    static constexpr const char* kEmptyComment = "不能发表空评论哦！";

    std::shared_ptr<kit::TextView> releaseTextView;
    std::string idNumber;
    // The kind of post: 0 a lost-and-found notice, 1 a market item, 2 an activity.
    int type = 0;
    std::weak_ptr<UpdateFindLostDetailDelegate> findLostDel;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;

    void subumit();
    void disMissCon();
    bool shouldChangeTextInRange(kit::TextView& view, kit::Range range,
                                 const std::string& replacement) override;

private:
    bool sending_ = false;
};

} // namespace pellak
