/*
 * Prepares styles and pictures for the gui tests, sends synthetic pointer events to widgets and
 * reads back what they paint. Mouse events pass through one helper, and their screen positions,
 * like those of context menu events, include a shared offset that MisplacedWindow sets and clears.
 * Delivery is synchronous, so a widget has handled the event when the call returns.
 */
#include "gui_test_support.h"

#include "gui/gui_media.h"
#include "gui/kwidget.h"
#include "resources/art_resources.h"
#include "style_test_support.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHash>
#include <QWidget>

void startGuiAt(int scale) {
    // The comma expression registers the resources once per process, while styles and media are
    // loaded on each call, so a test may change the scale midway.
    static const bool resources = (initArtResources(), true);
    Q_UNUSED(resources);
    startStylesAt(scale);
    loadGuiMediaFromResources();
}

namespace Pointer {
namespace {

QPoint misplacement;

QPoint screenPos(QWidget *w, QPoint pos) {
    return w->mapToGlobal(pos) + misplacement;
}

void mouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons buttons,
           Qt::KeyboardModifiers mods) {
    // Only the screen position carries the offset; the local position stays exact.
    QMouseEvent e(type, pos, screenPos(w, pos), button, buttons, mods);
    QApplication::sendEvent(w, &e);
}

} // namespace

MisplacedWindow::MisplacedWindow(QPoint offset) {
    misplacement = offset;
}

MisplacedWindow::~MisplacedWindow() {
    // This resets to zero and not to an earlier offset, so nested instances do not stack.
    misplacement = QPoint();
}

void enter(QWidget *w) {
    QEvent e(QEvent::Enter);
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w) {
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

void move(QWidget *w, QPoint pos, Qt::MouseButtons buttons) {
    mouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons, {});
}

void press(QWidget *w, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    mouse(w, QEvent::MouseButtonPress, pos, button, button, mods);
}

void release(QWidget *w, QPoint pos, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
    // Qt reports the buttons held after the event, so a release carries none while a press carries
    // its own.
    mouse(w, QEvent::MouseButtonRelease, pos, button, Qt::NoButton, mods);
}

void doubleClick(QWidget *w, QPoint pos, Qt::MouseButton button) {
    mouse(w, QEvent::MouseButtonDblClick, pos, button, button, {});
}

void contextMenu(QWidget *w, QPoint pos) {
    QContextMenuEvent e(QContextMenuEvent::Mouse, pos, screenPos(w, pos));
    QApplication::sendEvent(w, &e);
}

} // namespace Pointer

QColor dominantColor(QWidget *w) {
    const QImage image = grabWidget(w).toImage();
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            ++counts[image.pixel(x, y)];
        }
    }
    QRgb best = 0;
    // Starting below zero lets the first colour win; an empty image yields transparent black, and
    // a tie falls to hash order.
    int most = -1;
    for (auto i = counts.cbegin(); i != counts.cend(); ++i) {
        if (i.value() > most) {
            most = i.value();
            best = i.key();
        }
    }
    return QColor::fromRgba(best);
}
