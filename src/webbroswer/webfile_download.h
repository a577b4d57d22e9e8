#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;

// One file a page asked for, fetched from its http or https address into
// the save path. The file's bytes appear there only once it arrived whole
// (until then they are written beside it under a temporary name, and an
// empty file holds the name, so that a later download given a free name
// does not take this one; a download that ends without its file gives the
// name back), and it is marked as downloaded from its address. Sizes are
// 64-bit. HTTPS verifies the chain and the host as every request of the
// messenger does. A failed attempt is tried again up to three times; a
// cancelled download reports nothing more. GUI thread.
class WebFileDownload : public QObject {
    Q_OBJECT

public:
    WebFileDownload(const QUrl& url, const QString& savePath, QObject* parent = nullptr);
    ~WebFileDownload() override;

    // Whether an address is one a page may have downloaded: http or https
    // with a host.
    static bool isWebAddress(const QUrl& url);

    // Begins; an address that is no web address, or an empty save path,
    // fails at once (queued, never from inside start).
    void start();
    void cancel();

    QString savePath() const { return savePath_; }

signals:
    void progress(qint64 received, qint64 total);
    void finished(const QString& path);
    void failed();

private:
    void attempt();
    void onReadyRead();
    void onFinished();
    void failLater();
    // An empty file at a save path that is free now, so that the name stays
    // this download's; removed again while it is that empty file.
    void holdName();
    void releaseName();

    QUrl url_;
    QString savePath_;
    int attemptsLeft_;
    std::unique_ptr<QSaveFile> file_;
    QPointer<QNetworkReply> reply_;
    bool cancelled_ = false;
    // The held name's file (device and inode), while held.
    bool nameHeld_ = false;
    quint64 heldDevice_ = 0;
    quint64 heldInode_ = 0;
};
