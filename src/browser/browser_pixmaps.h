#pragma once

#include <QPixmap>
#include <QString>

#include <array>
#include <deque>

// The kinds of files the download history shows an icon for.
enum class FileIconKind { Ppt, Word, Xls, Pdf, Rar, Music, Video, Picture, Docu, Other };

// A picture fitted to the screen: in retina mode it carries the retina factor
// as its pixel ratio; otherwise, away from 100 %, it is smoothly scaled.
QPixmap adaptPixmapToScreen(QPixmap pixmap);

// The program's pictures, loaded from its resources on first use (the six
// title-bar and window pictures at once when the store is made). The store
// keeps every picture it has handed out until the program ends, so a
// returned reference stays valid after its slot is replaced. GUI thread only.
class BrowserPixmaps
{
public:
    // The program's one store.
    static BrowserPixmaps& instance();
    // A store of its own, for the current style values (tests compare modes).
    BrowserPixmaps();

    const QPixmap& titleLogo();
    const QPixmap& titleMinimize();
    const QPixmap& titleMaximize();
    const QPixmap& titleRestore();
    const QPixmap& titleClose();
    const QPixmap& mainIcon();
    const QPixmap& webFileEmpty();
    const QPixmap& removeIcon();
    // The normal or grey icon of a file kind.
    const QPixmap& fileIcon(FileIconKind kind, bool gray);

    // Each takes a picture already passed through adaptPixmapToScreen.
    void setTitleLogo(const QPixmap& pixmap);
    void setTitleMinimize(const QPixmap& pixmap);
    void setTitleMaximize(const QPixmap& pixmap);
    void setTitleRestore(const QPixmap& pixmap);
    void setTitleClose(const QPixmap& pixmap);
    void setMainIcon(const QPixmap& pixmap);

    // How many resource files the store has read so far.
    int loadCount() const { return loads; }

private:
    // The six window pictures first, then the empty history, the remove
    // cross, and a normal and a grey slot per file kind.
    enum Slot { Logo, Minimize, Maximize, Restore, Close, Main, Empty, Remove, FirstFileIcon,
                SlotCount = FirstFileIcon + 20 };

    // Loads the slot's resource when the slot is empty.
    const QPixmap& slot(int index);
    // A window picture; an empty slot gets a white 16 x 16 picture.
    const QPixmap& windowSlot(int index);
    void put(int index, const QPixmap& pixmap);
    QString pathOf(int index) const;

    std::deque<QPixmap> kept;
    std::array<const QPixmap*, SlotCount> filled{};
    int loads = 0;
};
