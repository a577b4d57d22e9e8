#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QSemaphore>
#include <QString>
#include <QUrl>

#include <functional>

// The object pages reach through the web channel as "jsbridge". It answers
// and forwards only for a page of the application server's origin
// ("appServerOrigin"): any other page gets an empty text and nothing is sent.
class VelkJsBridge : public QObject
{
    Q_OBJECT

public:
    explicit VelkJsBridge(QObject* parent = nullptr);

    // The address of the page whose calls arrive; it decides whether a call
    // is answered. Unset, no call is.
    void setPageAddress(std::function<QUrl()> address);

    // The messenger's answer {"key", "info"}; wakes the waiting call when the
    // key is its own, else it is dropped.
    void setCurrentUserInfo(const QByteArray& json);

    // Whether a call is waiting for the messenger's answer.
    bool isWaiting() const;

signals:
    void receiveLog(const QString& log);
    // For pages to listen to; nothing sends it.
    void receiveMessage(const QString& msg);
    void getWebMessage(const QString& msg);
    void currentUserInfo(const QString& requestID);
    // A waiting getCurrentUserInfo is about to return.
    void waitEnded();

public slots:
    void postLog(const QString& log);
    bool postMessage(const QString& msg);
    // Asks the messenger who the user is and waits for the answer, about
    // three seconds at most, handling events meanwhile; empty when no answer
    // came, when another call already waits, or for a page of another origin.
    QString getCurrentUserInfo();

private:
    bool pageIsAppServer() const;

    std::function<QUrl()> pageAddress;
    QSemaphore reply;
    mutable QMutex bridgeLock;
    QString pendingRequestId;
    QString userInfoReply;
};
