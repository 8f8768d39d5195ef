#pragma once
// The screens the shell and its routers name, made by class name. registerAppScreens registers
// the shell's own screens and, for every other name the shell or the click router may open, a
// plain titled screen saying which screen will be there, unless a real one is registered already
// (a later registration replaces the plain one). makeScreen makes any name: the registered screen,
// else the plain one.

#include "kit/ui/ViewController.h"

#include <memory>
#include <string>
#include <vector>

namespace kit {
class Label;
}

namespace pellak {

class PlaceholderScreen : public kit::ViewController {
public:
    explicit PlaceholderScreen(std::string screenName) : screenName_(std::move(screenName)) {}
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    const std::string& screenName() const { return screenName_; }
    // The name of the screen it stands for, so that rules by class name see that screen.
    std::string className() const override { return screenName_; }
    // "此处将是 NAME 页面".
    static std::string placeholderText(const std::string& screenName);

private:
    std::string screenName_;
};

// Every class name the shell, the tab bar and the click router open.
const std::vector<std::string>& shellScreenNames();
void registerAppScreens();
std::shared_ptr<kit::ViewController> makeScreen(const std::string& className);

} // namespace pellak
