#pragma once

#include <QString>

#include <functional>

class VelkCloudFileDownloader;

// Where the records' downloads report: the main widget's download slots,
// which finish the record, act on its open-after-download request and
// repaint what shows it. The messenger fills them at start-up; a hook left
// empty drops its report. The loader passed is alive for the call.
struct MediaLoadHooks {
    std::function<void(VelkCloudFileDownloader* loader)> videoProgress;
    // started: the download got under way before it failed.
    std::function<void(VelkCloudFileDownloader* loader, bool started)> videoFailed;
    std::function<void(VelkCloudFileDownloader* loader)> documentProgress;
    std::function<void(VelkCloudFileDownloader* loader, bool started)> documentFailed;
    // Each with the record id.
    std::function<void(const QString& id)> audioSucceeded;
    std::function<void(const QString& id, quint64 done, quint64 total)> audioProgress;
    std::function<void(const QString& id)> audioFailed;
};

MediaLoadHooks& mediaLoadHooks();
