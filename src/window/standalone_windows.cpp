/*
 * Keeps one slot per kind of window, and every function works on these slots. open either brings
 * the slot's window forward or replaces it. Each slot follows its window through a QPointer, so a
 * window that deletes itself on closing empties the slot without a callback. The lock's hideAll
 * marks what it hides, and showHidden shows only what is marked.
 */
#include "window/standalone_windows.h"

#include "core/logs.h"

#include <QPointer>
#include <QWidget>

namespace StandaloneWindows {
namespace {

struct Slot {
    QPointer<QWidget> window;
    QString group;
    // Set while the kind is being opened. The windows are made and shown on
    // the GUI thread, where a lock held across a nested event loop would
    // wait for itself.
    bool opening = false;
    // Hidden by the lock, to be shown at the unlock.
    bool hiddenByLock = false;
};

Slot& slotOf(Kind kind) {
    static Slot held[int(Kind::Count)];
    return held[int(kind)];
}

// Clears the flag on every way out of open, an exception from make included; otherwise the kind
// could not be opened again.
class OpeningFlag {
public:
    explicit OpeningFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~OpeningFlag() { flag_ = false; }
    OpeningFlag(const OpeningFlag&) = delete;
    OpeningFlag& operator=(const OpeningFlag&) = delete;

private:
    bool& flag_;
};

void bringForward(QWidget* window) {
    if (window->isMinimized()) {
        window->setWindowState(Qt::WindowActive);
    }
    if (!window->isVisible()) {
        window->show();
    }
    window->raise();
    window->activateWindow();
}

void dropWindow(Slot& slot) {
    if (QWidget* old = slot.window) {
        // The slot is emptied before close(), so code that runs during the closing finds no
        // current window.
        slot.window = nullptr;
        old->close();
        old->deleteLater();
    }
    slot.group.clear();
    slot.hiddenByLock = false;
}

}  // namespace

void open(Kind kind, const QString& group, const std::function<QWidget*()>& make) {
    Slot& slot = slotOf(kind);
    if (slot.opening) {
        LOG_WARNING(QStringLiteral("a window is opened again while it is being opened; the second time is dropped"));
        return;
    }
    const OpeningFlag opening(slot.opening);
    // For kinds opened without a group both texts are empty and match, so the open window is
    // reused.
    if (slot.window && slot.group == group) {
        slot.hiddenByLock = false;
        bringForward(slot.window);
        return;
    }
    dropWindow(slot);
    QWidget* window = make ? make() : nullptr;
    if (!window) {
        return;
    }
    window->setAttribute(Qt::WA_DeleteOnClose);
    // The slot is filled before show(), so current() already finds the window while it is being
    // shown.
    slot.window = window;
    slot.group = group;
    window->show();
}

QWidget* current(Kind kind) {
    return slotOf(kind).window;
}

QString currentGroup(Kind kind) {
    Slot& slot = slotOf(kind);
    // The group's text outlives a window that closed itself, so it counts only while the window
    // exists.
    return slot.window ? slot.group : QString();
}

void closeAll() {
    for (int kind = 0; kind < int(Kind::Count); ++kind) {
        dropWindow(slotOf(Kind(kind)));
    }
}

void hideAll() {
    for (int kind = 0; kind < int(Kind::Count); ++kind) {
        Slot& slot = slotOf(Kind(kind));
        // A window that was already hidden gets no mark and stays hidden at the unlock.
        if (slot.window && slot.window->isVisible()) {
            slot.window->hide();
            slot.hiddenByLock = true;
        }
    }
}

void showHidden() {
    for (int kind = 0; kind < int(Kind::Count); ++kind) {
        Slot& slot = slotOf(Kind(kind));
        if (slot.hiddenByLock && slot.window) {
            slot.window->show();
        }
        // The mark goes even when the window is gone, so each lock starts with none left over.
        slot.hiddenByLock = false;
    }
}

}  // namespace StandaloneWindows
