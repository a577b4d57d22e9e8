#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

namespace Xmpp {
class Message;
}

// One run of the session from password sign-in to sign-out: one line per
// progress step and per message received, each input line sent to the
// peer (end to end when secure), and the exit code once the input has
// ended and every sent message is confirmed (0), or after the first
// failure, told in one line on standard error (1). Never prints a key, a
// password or a token.
class ReceivedFiles;

class SessionProbe : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QString user;
        QString password;
        QString peer;
        bool secure = false;
        int signInTimeoutMs = 120000;
        // Through dropped connections and past the end of the input, with
        // each received message's number, until the process is stopped.
        bool stay = false;
        // Where the files of received messages are saved; none when empty.
        QString saveFilesDir;
    };

    explicit SessionProbe(Options options);
    // Signs in; input is read from then on and sent once online.
    void start();

signals:
    void finished(int exitCode);

private:
    void onProgress();
    void onLoginSucceed();
    void onReceived(Xmpp::Message *message);
    void onBundleQueried(bool ok, const QString &name);
    void readInput();
    void sendWaiting();
    void send(const QString &line);
    void onSendResult(const QString &id, int code);
    void finishIfDone();
    void fail(const QString &reason);
    void finish(int code);

    Options m_options;
    ReceivedFiles *m_files = nullptr;
    QSocketNotifier m_input;
    QByteArray m_partialLine;
    QStringList m_waiting;
    QSet<QString> m_unconfirmed;
    QSet<QString> m_printed;
    QTimer m_signInTimeout;
    int m_lastProgress = -1;
    int m_sent = 0;
    bool m_online = false;
    bool m_inputEnded = false;
    bool m_bundleAsked = false;
    bool m_done = false;
};
