#pragma once

#include <QMap>
#include <QPair>
#include <QString>
#include <QVector>
#include <QtGlobal>

// The values the settings file and the user-settings file carry, with their
// defaults. The application reads and changes them on the GUI thread and
// asks for a write after a change.
namespace Local {

using RecentEmojiList = QVector<QPair<quint64, quint16>>;
using EmojiVariants = QMap<quint32, quint64>;
using RecentStickerList = QVector<QPair<QString, quint16>>;

struct WindowPosition {
    qint32 x = 0, y = 0, width = 0, height = 0;
    qint32 monitor = 0;  // CRC-32 of the monitor's device name
    qint32 maximized = 0;
    bool operator==(const WindowPosition& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && monitor == o.monitor &&
               maximized == o.maximized;
    }
};

struct WindowSize {
    qint32 width = 0, height = 0;
    bool set = false;
    bool operator==(const WindowSize& o) const { return width == o.width && height == o.height && set == o.set; }
};

struct WindowGeometry {
    qint32 x = 0, y = 0, width = 0, height = 0;
    bool set = false, maximized = false;
    bool operator==(const WindowGeometry& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height && set == o.set &&
               maximized == o.maximized;
    }
};

struct SettingsValues {
    // Machine-wide (the settings file).
    bool autoStart = false;
    bool sendToMenu = false;
    bool seenTrayTooltip = false;
    bool autoUpdate = true;
    qint32 updateCheckTime = 0;
    qint32 configScale = 0;
    qint32 interfaceScale = 0;
    qint32 languageId = -2;
    QString languageFile;
    bool newMessageSound = true;
    QString updateSerial = QStringLiteral("Release");
    WindowPosition windowPosition;
    WindowSize voteWindowSize;
    WindowSize reviewWindowSize;
    WindowGeometry topArticleWindowGeometry;
    WindowGeometry browserWindowGeometry;
    WindowGeometry workspaceWindowGeometry;

    // Per user (the user-settings file).
    bool tileBackground = false;
    qint32 autoLock = 3600;
    bool replaceEmoji = true;
    qint32 defaultAttach = 0;
    bool soundNotify = true;
    bool desktopNotify = true;
    qint32 notifyView = 0;
    bool nativeNotifications = true;
    bool customNotify = true;
    bool askDownloadPath = false;
    bool compressPastedImage = true;
    double songVolume = 0.9;
    bool securityMode = true;
    qint32 screenshotMode = 0;
    QString downloadPath;
    QString dialogLastPath;
    RecentEmojiList recentEmojiPreload;
    EmojiVariants emojiVariants;
    RecentStickerList recentStickerPreload;

    // Set by the application before the settings are read.
    bool retina = false;
    bool systemNotificationsReady = false;
};

SettingsValues& settings();

}  // namespace Local
