#include "storage/settingsblocks.h"

#include "core/logs.h"

#include "storage/filereaddescriptor.h"
#include "storage/settingsvalues.h"
#include "storage/storagehooks.h"
#include "storage/usermap.h"

#include <QByteArray>
#include <cmath>

namespace Local {
namespace {

enum BlockId : quint32 {
    dbiKey = 0,
    dbiAutoStart = 6,
    dbiSoundNotify = 8,
    dbiSeenTrayTooltip = 10,
    dbiDesktopNotify = 11,
    dbiAutoUpdate = 12,
    dbiLastUpdateCheck = 13,
    dbiWindowPosition = 14,
    dbiDefaultAttach = 17,
    dbiObsolete18 = 18,
    dbiReplaceEmoji = 19,
    dbiAskDownloadPath = 20,
    dbiDownloadPath = 21,
    dbiScale = 22,
    dbiObsolete23 = 23,
    dbiOldRecentEmoji = 24,
    dbiNotifyView = 28,
    dbiSendToMenu = 29,
    dbiCompressPastedImage = 30,
    dbiLangId = 31,
    dbiLangFile = 32,
    dbiTileBackground = 33,
    dbiAutoLock = 34,
    dbiDialogLastPath = 35,
    dbiRecentEmoji = 36,
    dbiEmojiVariants = 37,
    dbiRecentStickers = 38,
    dbiSongVolume = 41,
    dbiNativeNotifications = 48,
    dbiSecurityMode = 66,
    dbiUpdateSerial = 67,
    dbiNewMessageSound = 68,
    dbiScreenshotMode = 69,
    dbiVoteWindowSize = 70,
    dbiReviewWindowSize = 71,
    dbiTopArticleWindow = 72,
    dbiBrowserWindow = 73,
    dbiWorkspaceWindow = 80,
};

constexpr qint32 kTileBackgroundVersion = 8005;

// Reads one int32; stores it through apply only when the stream is good.
template <typename Apply>
bool readInt(QDataStream& stream, Apply apply) {
    qint32 value = 0;
    stream >> value;
    if (!checkStreamStatus(stream)) {
        return false;
    }
    apply(value);
    return true;
}

bool readBool(QDataStream& stream, bool* target) {
    return readInt(stream, [target](qint32 v) { *target = (v == 1); });
}

template <typename T>
bool readValue(QDataStream& stream, T* target) {
    T value{};
    stream >> value;
    if (!checkStreamStatus(stream)) {
        return false;
    }
    *target = value;
    return true;
}

// A list of pairs in QDataStream's container form, read without trusting its
// count for an allocation up front.
template <typename First, typename Second>
bool readPairList(QDataStream& stream, QVector<QPair<First, Second>>* target) {
    quint32 count = 0;
    stream >> count;
    QVector<QPair<First, Second>> list;
    for (quint32 i = 0; i < count && stream.status() == QDataStream::Ok; ++i) {
        QPair<First, Second> entry;
        stream >> entry.first >> entry.second;
        list.append(entry);
    }
    if (!checkStreamStatus(stream)) {
        return false;
    }
    *target = list;
    return true;
}

bool readSize(QDataStream& stream, WindowSize* target) {
    WindowSize value;
    stream >> value.width >> value.height >> value.set;
    if (!checkStreamStatus(stream)) {
        return false;
    }
    *target = value;
    return true;
}

bool readGeometry(QDataStream& stream, WindowGeometry* target) {
    WindowGeometry value;
    stream >> value.x >> value.y >> value.width >> value.height >> value.set >> value.maximized;
    if (!checkStreamStatus(stream)) {
        return false;
    }
    *target = value;
    return true;
}

void writeSize(QDataStream& stream, quint32 id, const WindowSize& size) {
    stream << id << size.width << size.height << size.set;
}

void writeGeometry(QDataStream& stream, quint32 id, const WindowGeometry& g) {
    stream << id << g.x << g.y << g.width << g.height << g.set << g.maximized;
}

void writeInt(QDataStream& stream, quint32 id, qint32 value) {
    stream << id << value;
}

}  // namespace

quint64 convertOldEmojiCode(quint32 code) {
    // A single regional-indicator letter stood for the flag it starts.
    static const QMap<quint32, quint64> flags = {
        {0xD83CDDE8u, 0xD83CDDE8D83CDDF3ull},  // C -> CN
        {0xD83CDDE9u, 0xD83CDDE9D83CDDEAull},  // D -> DE
        {0xD83CDDEAu, 0xD83CDDEAD83CDDF8ull},  // E -> ES
        {0xD83CDDEBu, 0xD83CDDEBD83CDDF7ull},  // F -> FR
        {0xD83CDDECu, 0xD83CDDECD83CDDE7ull},  // G -> GB
        {0xD83CDDEEu, 0xD83CDDEED83CDDF9ull},  // I -> IT
        {0xD83CDDEFu, 0xD83CDDEFD83CDDF5ull},  // J -> JP
        {0xD83CDDF0u, 0xD83CDDF0D83CDDF7ull},  // K -> KR
        {0xD83CDDF7u, 0xD83CDDF7D83CDDFAull},  // R -> RU
        {0xD83CDDFAu, 0xD83CDDFAD83CDDF8ull},  // U -> US
    };
    return flags.value(code, quint64(code));
}

bool readSettingBlock(quint32 blockId, QDataStream& stream, qint32 fileVersion) {
    LOG_INFO(QStringLiteral("QNP Info: read settings block id %1").arg(blockId));
    SettingsValues& s = settings();
    switch (blockId) {
    case dbiKey: {
        qint32 dc = 0;
        QByteArray key(256, Qt::Uninitialized);
        stream >> dc;
        if (stream.readRawData(key.data(), key.size()) != key.size()) {
            stream.setStatus(QDataStream::ReadPastEnd);
        }
        if (!checkStreamStatus(stream)) {
            return false;
        }
        LOG_INFO(QStringLiteral("QNP Info: key found, dc %1").arg(dc));
        return true;
    }
    case dbiAutoStart: return readBool(stream, &s.autoStart);
    case dbiSoundNotify: return readBool(stream, &s.soundNotify);
    case dbiSeenTrayTooltip: return readBool(stream, &s.seenTrayTooltip);
    case dbiDesktopNotify:
        return readInt(stream, [&s](qint32 v) {
            s.desktopNotify = (v == 1);
            const StorageHooks& h = hooks();
            if (h.desktopNotifyRead && h.mainWindowExists && h.mainWindowExists()) {
                h.desktopNotifyRead();
            }
        });
    case dbiAutoUpdate: return readBool(stream, &s.autoUpdate);
    case dbiLastUpdateCheck: return readValue(stream, &s.updateCheckTime);
    case dbiWindowPosition: {
        WindowPosition p;
        stream >> p.x >> p.y >> p.width >> p.height >> p.monitor >> p.maximized;
        if (!checkStreamStatus(stream)) {
            return false;
        }
        s.windowPosition = p;
        return true;
    }
    case dbiDefaultAttach: return readInt(stream, [&s](qint32 v) { s.defaultAttach = (v == 1) ? 1 : 0; });
    case dbiObsolete18:
    case dbiObsolete23: return readInt(stream, [](qint32) {});
    case dbiReplaceEmoji: return readBool(stream, &s.replaceEmoji);
    case dbiAskDownloadPath: return readBool(stream, &s.askDownloadPath);
    case dbiDownloadPath: return readValue(stream, &s.downloadPath);
    case dbiScale:
        return readInt(stream, [&s](qint32 v) {
            if (s.retina) {
                v = 1;
            }
            s.configScale = v;
            if (v >= 0 && v <= 4) {
                s.interfaceScale = v;
            }
        });
    case dbiOldRecentEmoji: {
        QVector<QPair<quint32, quint16>> old;
        if (!readPairList(stream, &old)) {
            return false;
        }
        if (!old.isEmpty()) {
            RecentEmojiList converted;
            converted.reserve(old.size());
            for (const auto& entry : old) {
                converted.append({convertOldEmojiCode(entry.first), entry.second});
            }
            s.recentEmojiPreload = converted;
        }
        return true;
    }
    case dbiNotifyView:
        return readInt(stream, [&s](qint32 v) { s.notifyView = (v >= 0 && v <= 2) ? v : 0; });
    case dbiSendToMenu: return readBool(stream, &s.sendToMenu);
    case dbiCompressPastedImage: return readBool(stream, &s.compressPastedImage);
    case dbiLangId:
        return readInt(stream, [&s](qint32 v) {
            if (v >= -1 && v <= 1) {
                s.languageId = v;
            }
        });
    case dbiLangFile: return readValue(stream, &s.languageFile);
    case dbiTileBackground:
        return readInt(stream, [&s, fileVersion](qint32 v) {
            s.tileBackground = (v == 1);
            if (fileVersion < kTileBackgroundVersion && !userMap().backgroundKey) {
                s.tileBackground = false;
            }
        });
    case dbiAutoLock: return readValue(stream, &s.autoLock);
    case dbiDialogLastPath: return readValue(stream, &s.dialogLastPath);
    case dbiRecentEmoji: return readPairList(stream, &s.recentEmojiPreload);
    case dbiEmojiVariants: return readValue(stream, &s.emojiVariants);
    case dbiRecentStickers: return readPairList(stream, &s.recentStickerPreload);
    case dbiSongVolume:
        return readInt(stream, [&s](qint32 v) { s.songVolume = qBound(0.0, v / 1000000.0, 1.0); });
    case dbiNativeNotifications:
        return readInt(stream, [&s](qint32 v) {
            s.nativeNotifications = (v == 1);
            const bool windowExists = hooks().mainWindowExists && hooks().mainWindowExists();
            s.customNotify = !(windowExists && s.systemNotificationsReady && v == 1);
        });
    case dbiSecurityMode: return readBool(stream, &s.securityMode);
    case dbiUpdateSerial: {
        QString serial;
        if (!readValue(stream, &serial)) {
            return false;
        }
        if (!serial.isEmpty()) {
            s.updateSerial = serial;
        }
        return true;
    }
    case dbiNewMessageSound: return readBool(stream, &s.newMessageSound);
    case dbiScreenshotMode:
        return readInt(stream, [&s](qint32 v) { s.screenshotMode = (v >= 0 && v <= 2) ? v : 0; });
    case dbiVoteWindowSize: return readSize(stream, &s.voteWindowSize);
    case dbiReviewWindowSize: return readSize(stream, &s.reviewWindowSize);
    case dbiTopArticleWindow: return readGeometry(stream, &s.topArticleWindowGeometry);
    case dbiBrowserWindow: return readGeometry(stream, &s.browserWindowGeometry);
    case dbiWorkspaceWindow: return readGeometry(stream, &s.workspaceWindowGeometry);
    }
    LOG_WARNING(QStringLiteral("App Error: unknown blockId in _readSetting: %1").arg(blockId));
    return false;
}

void writeMachineSettingBlocks(QDataStream& stream) {
    SettingsValues& s = settings();
    if (s.updateSerial.isEmpty()) {
        s.updateSerial = QStringLiteral("Release");
    }
    writeInt(stream, dbiAutoStart, s.autoStart ? 1 : 0);
    writeInt(stream, dbiSendToMenu, s.sendToMenu ? 1 : 0);
    writeInt(stream, dbiSeenTrayTooltip, s.seenTrayTooltip ? 1 : 0);
    writeInt(stream, dbiAutoUpdate, s.autoUpdate ? 1 : 0);
    writeInt(stream, dbiLastUpdateCheck, s.updateCheckTime);
    writeInt(stream, dbiScale, s.configScale);
    writeInt(stream, dbiLangId, s.languageId);
    writeInt(stream, dbiNewMessageSound, s.newMessageSound ? 1 : 0);
    stream << quint32(dbiLangFile) << s.languageFile;
    stream << quint32(dbiUpdateSerial) << s.updateSerial;
    const WindowPosition& p = s.windowPosition;
    stream << quint32(dbiWindowPosition) << p.x << p.y << p.width << p.height << p.monitor << p.maximized;
    writeSize(stream, dbiVoteWindowSize, s.voteWindowSize);
    writeSize(stream, dbiReviewWindowSize, s.reviewWindowSize);
    writeGeometry(stream, dbiTopArticleWindow, s.topArticleWindowGeometry);
    writeGeometry(stream, dbiBrowserWindow, s.browserWindowGeometry);
    writeGeometry(stream, dbiWorkspaceWindow, s.workspaceWindowGeometry);
}

void writeUserSettingBlocks(QDataStream& stream) {
    const SettingsValues& s = settings();
    writeInt(stream, dbiTileBackground, s.tileBackground ? 1 : 0);
    writeInt(stream, dbiAutoLock, s.autoLock);
    writeInt(stream, dbiReplaceEmoji, s.replaceEmoji ? 1 : 0);
    writeInt(stream, dbiDefaultAttach, s.defaultAttach);
    writeInt(stream, dbiSoundNotify, s.soundNotify ? 1 : 0);
    writeInt(stream, dbiDesktopNotify, s.desktopNotify ? 1 : 0);
    writeInt(stream, dbiNotifyView, s.notifyView);
    writeInt(stream, dbiNativeNotifications, s.nativeNotifications ? 1 : 0);
    writeInt(stream, dbiAskDownloadPath, s.askDownloadPath ? 1 : 0);
    writeInt(stream, dbiCompressPastedImage, s.compressPastedImage ? 1 : 0);
    writeInt(stream, dbiSongVolume, qint32(std::lround(s.songVolume * 1000000.0)));
    writeInt(stream, dbiSecurityMode, s.securityMode ? 1 : 0);
    writeInt(stream, dbiScreenshotMode, s.screenshotMode);
    stream << quint32(dbiDownloadPath) << (s.askDownloadPath ? QString() : s.downloadPath);
    stream << quint32(dbiDialogLastPath) << s.dialogLastPath;
    const StorageHooks& h = hooks();
    RecentEmojiList emoji = s.recentEmojiPreload;
    if (emoji.isEmpty() && h.buildRecentEmoji) {
        emoji = h.buildRecentEmoji();
    }
    stream << quint32(dbiRecentEmoji) << emoji;
    stream << quint32(dbiEmojiVariants) << s.emojiVariants;
    RecentStickerList stickers = s.recentStickerPreload;
    if (stickers.isEmpty() && h.recentStickers) {
        stickers = h.recentStickers();
    }
    stream << quint32(dbiRecentStickers) << stickers;
}

}  // namespace Local
