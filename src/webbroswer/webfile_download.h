#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>

class QNetworkReply;
class QSaveFile;

// One file a page asked for, fetched from its http or https address into
// the save path. The file appears there only once it arrived whole (until
// then it is written beside it under a temporary name), and it is marked as
// downloaded from its address. Sizes are 64-bit. HTTPS verifies the chain
// and the host as every request of the messenger does. A failed attempt is
// tried again up to three times; a cancelled download reports nothing more.
// GUI thread.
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

    QUrl url_;
    QString savePath_;
    int attemptsLeft_;
    std::unique_ptr<QSaveFile> file_;
    QPointer<QNetworkReply> reply_;
    bool cancelled_ = false;
};
