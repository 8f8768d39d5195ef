#pragma once
// kit::Window: the root of a view tree on the screen. Windows are ordered by level (normal, status
// bar, alert); the key window receives keyboard input and is the one tests and toasts look at.

#include "kit/ui/View.h"

namespace kit {

class ViewController;

using WindowLevel = double;
inline constexpr WindowLevel WindowLevelNormal = 0;
inline constexpr WindowLevel WindowLevelStatusBar = 1000;
inline constexpr WindowLevel WindowLevelAlert = 2000;

class Window : public View {
public:
    Window();
    explicit Window(const Rect& frame);
    ~Window() override;

    WindowLevel windowLevel() const { return level_; }
    void setWindowLevel(WindowLevel level);

    // The screen whose view fills the window (its view is installed as the window's only content
    // view and receives appearance callbacks).
    std::shared_ptr<ViewController> rootViewController() const;
    void setRootViewController(const std::shared_ptr<ViewController>& controller);

    // Shows the window and makes it the key window (registering it with the application).
    void makeKeyAndVisible();
    void makeKeyWindow();
    bool isKeyWindow() const;
    // Hands key status over when the key window hides; a hidden window leaves the screen list.
    void setHidden(bool hidden) override;
    // Takes the window off the screen (as when the last reference to it goes).
    void resignFromScreen();

    std::shared_ptr<Window> window() const override;
    std::shared_ptr<Responder> nextResponder() const override;

    virtual void becameKeyWindow() {}
    virtual void resignedKeyWindow() {}

    // A screen's view put on the window directly (not as its root, nor presented, nor a child of
    // another screen) appears with it and disappears when taken off, as a presented screen does.
    void didAddSubview(const std::shared_ptr<View>& view) override;
    void willRemoveSubview(const std::shared_ptr<View>& view) override;

private:
    friend class ViewController;
    // Sends the appearance callbacks of the root screen (and the screens it presents) when the
    // window shows or hides.
    void rootVisibilityChanged(bool visible);
    WindowLevel level_ = WindowLevelNormal;
    std::shared_ptr<ViewController> root_;
};

using WindowPtr = std::shared_ptr<Window>;

} // namespace kit
