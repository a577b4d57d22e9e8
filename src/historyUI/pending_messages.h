#pragma once

#include <QMap>
#include <QMutex>
#include <QObject>
#include <QStringList>

#include <functional>

// The chat page's messages that wait for their peer's end-to-end key
// bundle, by peer name. When the session reports the bundle query of a
// peer, every message of that peer goes on: sent when the bundle came,
// failed when it did not. Nothing waiting ever leaves in the clear. The
// list's lock is held only inside add and take. GUI thread.
class PendingMessages : public QObject {
    Q_OBJECT

public:
    // Listens to the session manager's bundle reports when one exists.
    explicit PendingMessages(QObject* parent = nullptr);

    void add(const QString& peerName, const QString& messageId);
    // The peer's waiting ids, oldest first; the peer has none afterwards.
    QStringList take(const QString& peerName);
    bool holds(const QString& peerName, const QString& messageId) const;
    // The way a waiting picture, video, file or voice message goes up once
    // its bundle came; without it they fail.
    void setUploadAgain(std::function<bool(const QString& messageId)> upload) { uploadAgain_ = std::move(upload); }

public slots:
    void onPeerKeyBundleQueried(bool result, const QString& peerName);

private:
    mutable QMutex mutex_;
    QMap<QString, QStringList> ids_;
    std::function<bool(const QString&)> uploadAgain_;
};
