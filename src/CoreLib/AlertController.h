#pragma once
// AlertController: the root screen of an alert's own window. It has no state; its view is a plain
// view filling the window. It asks for the light status bar, shown, changing with a fade.

#include "kit/ui/ViewController.h"

#include <string>

namespace pellak {

class AlertController : public kit::ViewController {
public:
    kit::StatusBarStyle preferredStatusBarStyle() const override { return kit::StatusBarStyle::LightContent; }
    bool prefersStatusBarHidden() const override { return false; }
    kit::StatusBarAnimation preferredStatusBarUpdateAnimation() const override {
        return kit::StatusBarAnimation::Fade;
    }
};

} // namespace pellak
