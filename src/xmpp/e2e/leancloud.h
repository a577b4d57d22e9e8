#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace Xmpp {

// The security-key check: asks the server for the account's key data and
// compares the typed passcode with the digest it holds. One object per
// process, on the GUI thread. The session wires it: the request sender
// sends the key-data query for a bare JID and returns the IQ's id (empty
// when nothing was sent), and its reply signal goes to
// onVskeyOperateReceived. The typed text is kept only while its request is
// pending and is never logged.
class LeanCloud : public QObject {
    Q_OBJECT

public:
    using RequestSender = std::function<QString(const QString &bareJid)>;

    // A reply that never comes fails the request after the query's whole
    // budget (30 s for each of four sends).
    static constexpr int kAnswerTimeoutMs = 4 * 30 * 1000;
    static constexpr int kRepeatWindowMs = 1000;
    static constexpr int kQueryKind = 3;

    static void ensureCreated();
    static LeanCloud *instance();

    explicit LeanCloud(QObject *parent = nullptr);

    void setRequestSender(RequestSender sender);

    // The id of the request for this JID and text: the pending one when the
    // same was asked less than a second ago, else a new one. An empty id
    // (nothing sent) has already been answered with authFailed("", 1).
    QString requestKeyData(const QString &bareJid, const QString &passcode);

public slots:
    // response: base64 text of the key-data response.
    void onVskeyOperateReceived(int result, const QString &requestId, int kind, const QString &response);

signals:
    void authSucceed(const QString &id);
    // code 0: wrong passcode; 1: no valid answer.
    void authFailed(const QString &id, int code);

private:
    void finish();

    RequestSender m_sender;
    QString m_jid;
    QString m_passcode;
    QString m_pendingId;
    QElapsedTimer m_askedAt;
    QTimer m_answerTimeout;
};

}  // namespace Xmpp
