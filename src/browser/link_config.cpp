/*
 * Applies settings that arrive as a name and raw bytes to the browser's shared style and pictures.
 * Tables pair each name with a setter, one table per kind of value, and the kind decides how the
 * bytes are read and which values are refused. applyLinkConfig searches the tables in turn and
 * leaves settings made of several numbers to applyList; a name found nowhere changes nothing.
 * On/off events come separately through applyLinkFlag, which reports whether it knew the name.
 */
#include "browser/link_config.h"

#include <QPixmap>
#include <QString>
#include <QVector>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "webbroswer/link/link_names.h"

namespace {

using TextSetter = void (*)(const QString&);
using PictureSetter = void (BrowserPixmaps::*)(const QPixmap&);

// The first matching row wins, so a name should stand in one table only. A new text setting needs
// just a row here, provided its setter takes a const QString&.
const std::pair<const char*, TextSetter> kTexts[] = {
    {BrowserLink::Config::Title, BrowserStyle::setWindowTitle},
    {BrowserLink::Config::RefreshText, BrowserStyle::setRefreshText},
    {BrowserLink::Config::CollectText, BrowserStyle::setCollectText},
    {BrowserLink::Config::ShareText, BrowserStyle::setShareText},
    {BrowserLink::Config::ChannelText, BrowserStyle::setChannelText},
    {BrowserLink::Config::OpenOutsideText, BrowserStyle::setOpenoutsideText},
    {BrowserLink::Config::WebFileText, BrowserStyle::setWebFileText},
    {BrowserLink::Config::WebFileEmptyText, BrowserStyle::setWebFileEmptyText},
    {BrowserLink::Config::WebFileFailedText, BrowserStyle::setWebFileFailedText},
    {BrowserLink::Config::WebFileOpenInFolderText, BrowserStyle::setWebFileOpenInFolderText},
    {BrowserLink::Config::WebFileBackText, BrowserStyle::setWebFileBackText},
    {BrowserLink::Config::WebFileRedownloadText, BrowserStyle::setWebFileRedownloadText},
    {BrowserLink::Config::WebFileMissedText, BrowserStyle::setWebFileMissedText},
    {BrowserLink::Config::WebFileRemoveAllText, BrowserStyle::setWebFileRemoveAllText},
    {BrowserLink::Config::WebFileRemoveTipsText, BrowserStyle::setWebFileRemoveTipsText},
    {BrowserLink::Config::WebFileRemoveAllTipsText, BrowserStyle::setWebFileRemoveAllTipsText},
    {BrowserLink::Config::InfoBoxOk, BrowserStyle::setInfoBoxOk},
    {BrowserLink::Config::InfoBoxCancel, BrowserStyle::setInfoBoxCancel},
    {BrowserLink::Config::InfoBoxDelete, BrowserStyle::setInfoBoxDelete},
    {BrowserLink::Config::InfoBoxClean, BrowserStyle::setInfoBoxClean},
};

// Settings that take every value, the empty one included.
const std::pair<const char*, TextSetter> kClearableTexts[] = {
    {BrowserLink::Config::AppServerOrigin, BrowserStyle::setAppServerOrigin},
    {BrowserLink::Config::AccessToken, BrowserStyle::setAccessToken},
};

// Whole numbers above zero; applyLinkConfig drops the rest before the setter is called.
const std::pair<const char*, void (*)(const int&)> kLengths[] = {
    {BrowserLink::Config::TitleHeight, BrowserStyle::setTitleHeight},
    {BrowserLink::Config::TitleLeft, BrowserStyle::setTitleLeft},
    {BrowserLink::Config::TitleRight, BrowserStyle::setTitleRight},
    {BrowserLink::Config::TitleSkip, BrowserStyle::setTitleSkip},
    {BrowserLink::Config::MiniWidth, BrowserStyle::setMiniWidth},
};

// These are member functions, unlike the setters in the other tables, because the pictures live in
// the BrowserPixmaps instance.
const std::pair<const char*, PictureSetter> kPictures[] = {
    {BrowserLink::Config::Icon, &BrowserPixmaps::setMainIcon},
    {BrowserLink::Config::TitleLogoData, &BrowserPixmaps::setTitleLogo},
    {BrowserLink::Config::TitleMinisizeIconData, &BrowserPixmaps::setTitleMinimize},
    {BrowserLink::Config::TitleMaxsizeIconData, &BrowserPixmaps::setTitleMaximize},
    {BrowserLink::Config::TitleRestoreIconData, &BrowserPixmaps::setTitleRestore},
    {BrowserLink::Config::TitleCloseIconData, &BrowserPixmaps::setTitleClose},
};

// Searched by applyLinkFlag alone; the same names sent to applyLinkConfig have no effect.
const std::pair<const char*, void (*)(const bool&)> kFlags[] = {
    {BrowserLink::Event::UpdateOpenOutside, BrowserStyle::setOpenOutsideButtonVisible},
    {BrowserLink::Event::UpdateCheckChannel, BrowserStyle::setChannelButtonVisible},
    {BrowserLink::Event::UpdateStoreToVelk, BrowserStyle::setStoreButtonVisible},
    {BrowserLink::Event::UpdateShareToFriend, BrowserStyle::setShareButtonVisible},
};

// Each part of a ","-separated list as a decimal integer (0 when not one).
QVector<int> readList(const QString& text) {
    // Empty parts are kept, so later numbers hold their positions: "10,,x" gives 10, 0, 0. Empty
    // text gives a single 0, not an empty list.
    QVector<int> numbers;
    for (const QString& part : text.split(QLatin1Char(','))) {
        numbers.append(part.toInt());
    }
    return numbers;
}

// The order is red, green, blue, alpha, so "108,165,209,255" is an opaque blue. Callers must make
// sure there are at least four parts, as nothing is checked here.
QColor readColor(const QVector<int>& parts) {
    return QColor(parts[0], parts[1], parts[2], parts[3]);
}

// The settings read from a list of numbers; true when the name was one.
bool applyList(const QByteArray& name, const QString& text) {
    // A list that is too short leaves its setting as it was, but the name still counts as found.
    // Extra numbers are ignored.
    const QVector<int> parts = readList(text);
    if (name == BrowserLink::Config::TitleBackgroundColor) {
        if (parts.size() >= 4) {
            BrowserStyle::setTitleBackground(QBrush(readColor(parts)));
        }
    } else if (name == BrowserLink::Config::ShadowColor) {
        if (parts.size() >= 4) {
            BrowserStyle::setShadowColor(readColor(parts));
        }
    } else if (name == BrowserLink::Config::WindowsRect) {
        if (parts.size() >= 4) {
            // Left, top, width and height, then an optional maximized mark: "100,50,800,600,1"
            // sets the rectangle and the mark. Any other fifth number leaves the maximized state
            // alone and does not clear it.
            BrowserStyle::setWindowsRect(QRect(parts[0], parts[1], parts[2], parts[3]));
            if (parts.size() >= 5 && parts[4] == 1) {
                BrowserStyle::setWindowMaximized(true);
            }
        }
    } else if (name == BrowserLink::Config::InfoBoxSize) {
        if (parts.size() >= 2) {
            BrowserStyle::setInfoBoxSize(QSize(parts[0], parts[1]));
        }
    } else if (name == BrowserLink::Config::InfoBoxMargin) {
        if (parts.size() >= 4) {
            // QMargins takes left, top, right, bottom, so the list must be in that order.
            BrowserStyle::setInfoBoxMargin(QMargins(parts[0], parts[1], parts[2], parts[3]));
        }
    } else {
        return false;
    }
    return true;
}

}  // namespace

void applyLinkConfig(const QByteArray& name, const QByteArray& payload) {
    // Pictures first: their megabytes are never read as text.
    for (const auto& entry : kPictures) {
        if (name == entry.first) {
            QPixmap picture;
            // The picture format is detected from the bytes. If they cannot be decoded the picture
            // stays null, and it is passed on all the same.
            picture.loadFromData(payload);
            (BrowserPixmaps::instance().*entry.second)(adaptPixmapToScreen(picture));
            return;
        }
    }
    const QString text = QString::fromUtf8(payload);
    for (const auto& entry : kTexts) {
        if (name == entry.first) {
            // An empty text is skipped, so the text set earlier stays in use.
            if (!text.isEmpty()) {
                entry.second(text);
            }
            return;
        }
    }
    for (const auto& entry : kClearableTexts) {
        if (name == entry.first) {
            entry.second(text);
            return;
        }
    }
    for (const auto& entry : kLengths) {
        if (name == entry.first) {
            // toInt gives 0 for text that is not a plain number, such as "12px", so the check
            // below refuses it along with zero and negative lengths.
            const int value = text.toInt();
            if (value > 0) {
                entry.second(value);
            }
            return;
        }
    }
    // The result is not needed here, as this is the last place a name is looked up.
    applyList(name, text);
}

// True means the name was known, whatever the flag's value, so switching a button off also returns
// true.
bool applyLinkFlag(const QByteArray& name, bool flag) {
    for (const auto& entry : kFlags) {
        if (name == entry.first) {
            entry.second(flag);
            return true;
        }
    }
    return false;
}
