#include "support/modal_dialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace {

struct LookForModal {
    std::function<void(QWidget*)> drive;
    QElapsedTimer clock;
    int boundMs;

    void operator()() const {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            drive(modal);
        } else if (clock.elapsed() > boundMs) {
            ADD_FAILURE() << "no modal dialog came up in " << boundMs << " ms";
        } else {
            QTimer::singleShot(5, *this);
        }
    }
};

}  // namespace

void whenModalShown(std::function<void(QWidget*)> drive, int boundMs) {
    LookForModal look{std::move(drive), QElapsedTimer(), boundMs};
    look.clock.start();
    QTimer::singleShot(0, look);
}
