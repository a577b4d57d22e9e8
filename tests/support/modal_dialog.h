#pragma once

#include <gtest/gtest.h>

#include <QWidget>
#include <functional>

// Runs `drive` on the next modal widget once one is up. Armed before the call
// that runs the dialog (its exec blocks the test), it looks on every pass of
// the event loop until one shows: when one dialog closes and the code opens
// the next, a pass can run with no dialog up at all. A dialog that never
// comes is a test failure after `boundMs`, not a hang.
void whenModalShown(std::function<void(QWidget*)> drive, int boundMs = 20000);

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
