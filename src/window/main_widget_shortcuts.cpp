// The main widget's keyboard shortcuts and the entry points of the
// screenshot tool.

#include "window/main_widget.h"

#include "boxes/photo_send_preview_box.h"
#include "core/logs.h"
#include "window/kwindow.h"
#include "window/title_widget.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace {

// Long enough for the window manager to take the hidden window off the
// screen before it is grabbed.
constexpr int kHideBeforeCaptureMs = 500;

}  // namespace

void MainWidget::keyPressEvent(QKeyEvent* e) {
    const Qt::KeyboardModifiers modifiers = e->modifiers() & ~Qt::KeypadModifier;
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (modifiers == Qt::ControlModifier && e->key() == Qt::Key_S) {
        if (auto* title = window ? dynamic_cast<TitleWidget*>(window->titleBar()) : nullptr) {
            title->onVelkClicked();
        }
        return;
    }
    if (modifiers == Qt::AltModifier && (e->key() == Qt::Key_F1 || e->key() == Qt::Key_F2 || e->key() == Qt::Key_F3)) {
        captureScreen(e->key() - Qt::Key_F1);
        return;
    }
    KWidget::keyPressEvent(e);
}

void MainWidget::captureScreen(int mode) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window || !isCurrent()) {
        return;
    }
    switch (mode) {
        case 0:
            showScreenShot(false);
            break;
        case 1: {
            window->hide();
            QPointer<MainWidget> self(this);
            QTimer::singleShot(kHideBeforeCaptureMs, window, [self, window] {
                if (self && self->isCurrent()) {
                    self->showScreenShot(true);
                } else {
                    // Signed out meanwhile: nothing would bring the window back.
                    window->show();
                }
            });
            break;
        }
        case 2: {
            QScreen* screen = QGuiApplication::primaryScreen();
            const QPixmap desktop = screen ? screen->grabWindow(0) : QPixmap();
            if (desktop.isNull()) {
                LOG_WARNING(QStringLiteral("the desktop could not be grabbed"));
                return;
            }
            QApplication::clipboard()->setPixmap(desktop);
            offerImageToCurrentChat(desktop.toImage());
            break;
        }
        default:
            break;
    }
}

void MainWidget::offerImageToCurrentChat(const QImage& image) {
    auto* window = qobject_cast<KWindow*>(parentWidget());
    if (!window || image.isNull()) {
        return;
    }
    QPointer<MainWidget> self(this);
    auto* box = new PhotoSendPreviewBox(image, [self](const QImage& chosen) {
        if (self) {
            self->sendImageToCurrentChat(chosen);
        }
    });
    // Over a box already shown, as the one that comes back when it closes.
    window->replaceLayer(box);
}

void MainWidget::sendImageToCurrentChat(const QImage& image) {
    if (chatPage_) {
        chatPage_->sendImageToOpenChat(image);
    }
}
