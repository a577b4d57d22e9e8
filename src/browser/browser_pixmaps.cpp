/*
 * Keeps the program's pictures in numbered slots, each filled from a resource fitted to the screen
 * or replaced through a setter. Getters read a slot and load it if empty. Every picture goes into
 * one growing list, and the slots merely point into it.
 */
#include "browser/browser_pixmaps.h"

#include <cmath>
#include <mutex>

#include "browser/browser_style.h"

namespace {

// Indexed by slot number, so the order must match Slot from Logo to Remove.
const char* const kWindowPictures[] = {"channel_webbroswer_logo", "minimize", "maximize", "restore", "close",
                                       "main", "webfileempty", "x"};

// Indexed by FileIconKind, so both orders must change together.
const char* const kFileKindNames[] = {"ppt", "word", "xls", "pdf", "rar", "music", "video", "picture", "docu", "other"};

}  // namespace

QPixmap adaptPixmapToScreen(QPixmap pixmap) {
    if (BrowserStyle::retina()) {
        pixmap.setDevicePixelRatio(BrowserStyle::retinaFactor());
    } else if (BrowserStyle::interfaceScale() != 1 && !pixmap.isNull()) {
        pixmap = pixmap.scaledToWidth(BrowserStyle::scaled(pixmap.width()), Qt::SmoothTransformation);
    }
    return pixmap;
}

BrowserPixmaps& BrowserPixmaps::instance() {
    static std::once_flag once;
    static BrowserPixmaps* store = nullptr;
    // The store is never deleted, so none of its pixmaps is destroyed after the application
    // object. The first call loads pictures, so it needs that object and the final style values.
    std::call_once(once, [] { store = new BrowserPixmaps(); });
    return *store;
}

BrowserPixmaps::BrowserPixmaps() {
    for (int index = Logo; index <= Main; ++index) {
        slot(index);
    }
}

QString BrowserPixmaps::pathOf(int index) const {
    const QString suffix = BrowserStyle::retina() ? QStringLiteral("@2x.png") : QStringLiteral(".png");
    if (index >= FirstFileIcon) {
        // Each kind has two slots, normal then grey. Slot 15 is 7 past the first icon at 8: kind
        // 3, "pdf", and odd, so grey.
        const int kind = (index - FirstFileIcon) / 2;
        const bool gray = (index - FirstFileIcon) % 2 == 1;
        return QStringLiteral(":/art/%1%2")
            .arg(QStringLiteral("overview_icon_file_") + QLatin1String(kFileKindNames[kind]) +
                     (gray ? QStringLiteral("_gray") : QString()),
                 suffix);
    }
    return QStringLiteral(":/gui/icons/") + QLatin1String(kWindowPictures[index]) + suffix;
}

const QPixmap& BrowserPixmaps::slot(int index) {
    if (!filled[index]) {
        // Counts attempts: a missing resource leaves a null pixmap in the slot and is not tried
        // again.
        ++loads;
        put(index, adaptPixmapToScreen(QPixmap(pathOf(index))));
    }
    return *filled[index];
}

const QPixmap& BrowserPixmaps::windowSlot(int index) {
    if (!filled[index]) {
        QPixmap blank(16, 16);
        blank.fill(Qt::white);
        put(index, blank);
    }
    return *filled[index];
}

void BrowserPixmaps::put(int index, const QPixmap& pixmap) {
    // Growing a deque at its end leaves existing elements in place, so earlier pointers and
    // references hold. Replaced pictures stay, so each replacement uses more memory.
    kept.push_back(pixmap);
    filled[index] = &kept.back();
}

const QPixmap& BrowserPixmaps::titleLogo() { return windowSlot(Logo); }
const QPixmap& BrowserPixmaps::titleMinimize() { return windowSlot(Minimize); }
const QPixmap& BrowserPixmaps::titleMaximize() { return windowSlot(Maximize); }
const QPixmap& BrowserPixmaps::titleRestore() { return windowSlot(Restore); }
const QPixmap& BrowserPixmaps::titleClose() { return windowSlot(Close); }
const QPixmap& BrowserPixmaps::mainIcon() { return windowSlot(Main); }
const QPixmap& BrowserPixmaps::webFileEmpty() { return slot(Empty); }
const QPixmap& BrowserPixmaps::removeIcon() { return slot(Remove); }

const QPixmap& BrowserPixmaps::fileIcon(FileIconKind kind, bool gray) {
    return slot(FirstFileIcon + int(kind) * 2 + (gray ? 1 : 0));
}

// The setters only repoint the slot and notify nobody; a widget holding its own copy keeps the old
// picture.
void BrowserPixmaps::setTitleLogo(const QPixmap& pixmap) { put(Logo, pixmap); }
void BrowserPixmaps::setTitleMinimize(const QPixmap& pixmap) { put(Minimize, pixmap); }
void BrowserPixmaps::setTitleMaximize(const QPixmap& pixmap) { put(Maximize, pixmap); }
void BrowserPixmaps::setTitleRestore(const QPixmap& pixmap) { put(Restore, pixmap); }
void BrowserPixmaps::setTitleClose(const QPixmap& pixmap) { put(Close, pixmap); }
void BrowserPixmaps::setMainIcon(const QPixmap& pixmap) { put(Main, pixmap); }
