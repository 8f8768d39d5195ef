#include "timetable/ScoreShare.h"

#include "kit/render/Renderer.h"
#include "kit/ui/ViewController.h"
#include "web/WebServices.h"

namespace pellak {

void shareScoreCard(const std::shared_ptr<kit::ViewController>& screen) {
    if (!screen) {
        return;
    }
    ShareContent content;
    content.text = kScoreShareText;
    content.image = kit::render::snapshot(screen->view(), 1);
    WebServices::shared().showShareSheet(screen, content);
}

} // namespace pellak
