#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

// Runs `drive` on the widget `find` gives once one is up and visible. Armed
// before the call that runs a dialog or a menu (its exec blocks the test), it
// looks on every pass of the event loop until one shows: it may take a while
// to come up, and when one dialog closes and the code opens the next, a pass
// can run with none up at all. One that never comes is a test failure after
// `boundMs`, not a hang.
void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> drive, int boundMs = 20000);

// The next modal dialog, the next popup menu.
void whenModalShown(std::function<void(QWidget*)> drive);
void whenPopupShown(std::function<void(QWidget*)> drive);

template <class Dialog>
void whenDialogShown(std::function<void(Dialog*)> drive) {
    whenModalShown([drive](QWidget* modal) {
        auto* dialog = qobject_cast<Dialog*>(modal);
        if (!dialog) {
            ADD_FAILURE() << "the modal widget up is a " << modal->metaObject()->className();
            return;
        }
        drive(dialog);
    });
}
