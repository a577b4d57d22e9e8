#pragma once

#include <QPixmap>
#include <QPoint>

#include <functional>

class QWidget;

// The pages the main window shows below its title bar, and the title bar
// itself, made by the folders that build them. The window owns what a
// factory returns as a child widget and deletes it later from the event
// loop when it goes. An unset factory leaves its page out.
namespace App {

class MainWidgetSeam;

// The login screens, the main content, the settings page or the lock
// screen.
class WindowPage {
public:
    virtual ~WindowPage() = default;
    virtual QWidget *pageWidget() = 0;
    // Slides in over the picture of what the window showed before; back
    // when the page comes back (the settings page closing over it).
    virtual void slideIn(const QPixmap &previous, bool back) = 0;
    // Ends a running slide at once.
    virtual void stopAnimation() = 0;
    // Gives the keyboard focus to the page's field.
    virtual void setInnerFocus() = 0;
    // The login page: on to the step after the first one.
    virtual void nextStep() {}
    // The lock screen: checks what was typed.
    virtual void submit() {}
    // The main page answers with itself.
    virtual MainWidgetSeam *mainWidget() { return nullptr; }
    // The settings page: a wallpaper was chosen in the gallery, so its
    // background preview shows as loading and is made again.
    virtual void backgroundChosen() {}
    // The settings page: the user's online state changed; its text follows.
    virtual void refreshOnlineText() {}
};

// The bar above the pages.
class WindowTitle {
public:
    virtual ~WindowTitle() = default;
    virtual QWidget *titleWidget() = 0;
    // The area under a point in title-bar coordinates: 0 none, 2 a system
    // button, 4 the caption that moves the window.
    virtual int hitTest(const QPoint &point) const = 0;
    virtual void updateButtons() = 0;
    // The one-column layout shows the unread count in the bar.
    virtual void updateUnreadBadge() {}
};

struct WindowPages {
    using Factory = std::function<WindowPage *(QWidget *window)>;
    Factory createIntro;
    Factory createMain;
    Factory createSettings;
    Factory createPasscode;
    std::function<WindowTitle *(QWidget *window)> createTitle;
};

// Filled on the GUI thread before the main window exists.
WindowPages &windowPages();

}  // namespace App
