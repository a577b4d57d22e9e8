/*
 * Polls for a widget from the event loop: whenShown queues a LookFor, which drives the widget,
 * reports a failure or queues a copy of itself.
 */
#include "support/modal_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

struct LookFor {
    std::function<QWidget*()> find;
    std::function<void(QWidget*)> drive;
    QElapsedTimer clock;
    int boundMs;

    void operator()() const {
        QWidget* shown = find();
        if (shown && shown->isVisible()) {
            drive(shown);
        } else if (clock.elapsed() > boundMs) {
            ADD_FAILURE() << "nothing came up in " << boundMs << " ms";
        } else {
            // The copy carries the started clock along, so boundMs counts from the call of
            // whenShown.
            QTimer::singleShot(5, *this);
        }
    }
};

}  // namespace

void whenShown(std::function<QWidget*()> find, std::function<void(QWidget*)> drive, int boundMs) {
    LookFor look{std::move(find), std::move(drive), QElapsedTimer(), boundMs};
    look.clock.start();
    // Even a widget that is already up is driven only once the event loop runs.
    QTimer::singleShot(0, look);
}

void whenModalShown(std::function<void(QWidget*)> drive) {
    whenShown(&QApplication::activeModalWidget, std::move(drive));
}

void whenPopupShown(std::function<void(QWidget*)> drive) {
    whenShown(&QApplication::activePopupWidget, std::move(drive));
}
