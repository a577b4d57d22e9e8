/*
 * Drives one run of the session manager from its signals: signing in, opening the databases, then
 * sending input lines once online. A line moves from m_partialLine to m_waiting and, through
 * send(), its message id into m_unconfirmed until the result arrives. finishIfDone() ends the run
 * with 0 when input has ended and both collections are empty, unless the run is to stay. Failures
 * meet in fail(), which reports only the first, and finish() logs out and lets queued work drain
 * before it emits finished.
 */
#include "session_probe.h"

#include "received_files.h"

#include "storage/localdatabase.h"
#include "xmpp/e2e/keystoredatabase.h"
#include "xmpp/e2e/smkeysstore.h"
#include "xmpp/messaging/xmppmessagemanager.h"
#include "xmpp/model/chatmessage.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagefactory.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/resulthandlers.h"
#include "xmpp/store/usersettings.h"

#include <QTextStream>

#include <functional>
#include <memory>
#include <unistd.h>

namespace {

using Xmpp::XmppManager;

void say(const QString &line)
{
    // Qt::endl flushes, so a reader on a pipe sees each line at once.
    QTextStream(stdout) << line << Qt::endl;
}

QString progressName(int progress)
{
    switch (progress) {
    case XmppManager::ProgressStopped: return QStringLiteral("stopped");
    case XmppManager::ProgressServerExchange: return QStringLiteral("signing in");
    case XmppManager::ProgressServerAnswered: return QStringLiteral("signed in, fetching the own key bundle");
    case XmppManager::ProgressReconnecting: return QStringLiteral("reconnecting");
    case XmppManager::ProgressUpgradingDatabase: return QStringLiteral("opening the databases");
    case XmppManager::ProgressDatabaseReady: return QStringLiteral("databases ready");
    case XmppManager::ProgressFetchingData: return QStringLiteral("fetching contacts, groups and account data");
    case XmppManager::ProgressSessionsFetched: return QStringLiteral("changed sessions fetched");
    case XmppManager::ProgressOnline: return QStringLiteral("online");
    default: return QStringLiteral("state %1").arg(progress);
    }
}

QString chatTypeName(Xmpp::Message::ChatType type)
{
    switch (type) {
    case Xmpp::Message::SingleChat: return QStringLiteral("single");
    case Xmpp::Message::GroupChat: return QStringLiteral("group");
    case Xmpp::Message::ChannelChat: return QStringLiteral("channel");
    case Xmpp::Message::BotChat: return QStringLiteral("bot");
    }
    // Reached only for a value outside the listed kinds; the printed line then has an empty kind.
    return QString();
}

// What reading the message found, as a reader would be told.
QString securityName(const Xmpp::Message &message)
{
    // The order decides the answer: an unreadable message is told as such even if it was sent
    // secure, and "secure older" has to be tested before the general security flag would claim it.
    if (message.unreadable())
        return QStringLiteral("unreadable");
    if (message.secureOutcome() == Xmpp::SecureOutcome::VerifiedUnbound)
        return QStringLiteral("secure older");
    return message.security() ? QStringLiteral("secure") : QStringLiteral("plain");
}

// The message manager's report of one sent message.
class SendResult : public Xmpp::XmppAbstractResultHandler
{
public:
    // Passes on only the code of a message result; the other two reports are left empty because a
    // sent line needs neither.
    explicit SendResult(std::function<void(int)> report) : m_report(std::move(report)) {}
    void iqResult(int, const KXmppIq &) override {}
    void messageResult(int code, const QString &) override { m_report(code); }
    void controlResult(int, const QString &, const QString &) override {}

private:
    std::function<void(int)> m_report;
};

}  // namespace

SessionProbe::SessionProbe(Options options)
    : m_options(std::move(options)), m_input(STDIN_FILENO, QSocketNotifier::Read)
{
    // The probe is the parent, so it deletes this object. Without a folder m_files stays null and
    // onReceived() skips the download.
    if (!m_options.saveFilesDir.isEmpty())
        m_files = new ReceivedFiles(m_options.saveFilesDir, this);
    // A socket notifier starts out enabled; it is held off until start() so that no input is read
    // before sign-in begins.
    m_input.setEnabled(false);
    connect(&m_input, &QSocketNotifier::activated, this, &SessionProbe::readInput);
    m_signInTimeout.setSingleShot(true);
    m_signInTimeout.setInterval(m_options.signInTimeoutMs);
    connect(&m_signInTimeout, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("not online within %1 s").arg(m_options.signInTimeoutMs / 1000));
    });

    XmppManager *session = XmppManager::instance();
    const bool secure = m_options.secure;
    // The flag is captured by value, so the source does not reach back into the probe. This and
    // the waiting listener below are not signal connections, and the disconnect in finish() does
    // not remove them.
    session->setSecurityModeSource([secure] { return secure; });
    connect(session, &XmppManager::velkConnectStateChanged, this, &SessionProbe::onProgress);
    connect(session, &XmppManager::loginSucceed, this, &SessionProbe::onLoginSucceed);
    connect(session, &XmppManager::reloginSucceed, this, [] { say(QStringLiteral("signed in again")); });
    connect(session, &XmppManager::allSyncFetched, this, [] { say(QStringLiteral("account sync applied")); });
    session->setSignInWaitingListener([](const QString &step, int attempt, int seconds) {
        say(QStringLiteral("waiting for the %1: try %2 in %3 s").arg(step).arg(attempt).arg(seconds));
    });
    connect(session, &XmppManager::peersContactsFetched, this, [] { say(QStringLiteral("contacts fetched")); });
    connect(session, &XmppManager::peersGroupsFetched, this, [] { say(QStringLiteral("groups fetched")); });
    connect(session, &XmppManager::loginFailed, this, [this](Xmpp::XmppAuthFailCode code, const QString &text) {
        // A refusal the stream carries comes as a connection failure with
        // the server's text.
        if (code == Xmpp::AuthFailBadPassword)
            fail(QStringLiteral("sign-in refused: wrong user name or password"));
        else if (!text.isEmpty())
            fail(QStringLiteral("sign-in failed (%1): %2").arg(int(code)).arg(text));
        else if (code == Xmpp::AuthFailConnection)
            fail(QStringLiteral("no connection to the server"));
        else
            fail(QStringLiteral("sign-in refused (%1)").arg(int(code)));
    });
    connect(session, &XmppManager::xmppStreamError, this, [this](Xmpp::XmppStreamError code, const QString &text) {
        fail(QStringLiteral("the server ended the stream (%1)%2")
                 .arg(int(code))
                 .arg(text.isEmpty() ? QString() : ": " + text));
    });
    connect(session, &XmppManager::sslFatalError, this,
            [this] { fail(QStringLiteral("the server certificate does not verify")); });
    connect(session, &XmppManager::queryMyKeyBundleFiled, this,
            [this] { fail(QStringLiteral("the server gave no key bundle of the account")); });
    // Both signals lead to one slot; m_printed there keeps a message announced by both from being
    // printed twice.
    connect(session, &XmppManager::newMessageReceived, this, &SessionProbe::onReceived);
    connect(session, &XmppManager::onlineNewMessageReceived, this, &SessionProbe::onReceived);
    connect(session, &XmppManager::peerBundleKeyQueried, this, &SessionProbe::onBundleQueried);
}

// The time limit counts from here. Input is read at once too, but its lines stay in m_waiting
// until onProgress() sees the session online.
void SessionProbe::start()
{
    m_signInTimeout.start();
    m_input.setEnabled(true);
    XmppManager::instance()->passwordLogin(m_options.user, m_options.password, QStringLiteral("probe"), false);
}

void SessionProbe::onProgress()
{
    XmppManager *session = XmppManager::instance();
    const int progress = session->connectProgress;
    // The signal brings no value, so the state is read from the session, and a repeat of the last
    // one is dropped.
    if (progress == m_lastProgress)
        return;
    m_lastProgress = progress;
    say(QStringLiteral("progress %1: %2").arg(progress).arg(progressName(progress)));
    // m_online is set once and not cleared, so this branch runs a single time. In a staying run,
    // lines read after a dropped connection go straight to sendWaiting().
    if (progress == XmppManager::ProgressOnline && !m_online) {
        m_online = true;
        m_signInTimeout.stop();
        sendWaiting();
    } else if (progress == XmppManager::ProgressStopped && !m_done) {
        // The reason follows the stop; this line is only for a stop without one.
        QTimer::singleShot(500, this, [this] { fail(QStringLiteral("the session stopped")); });
    } else if (m_online && progress == XmppManager::ProgressReconnecting && !m_options.stay) {
        // A run that lost its stream cannot vouch for what it sent.
        fail(QStringLiteral("the connection dropped"));
    }
}

void SessionProbe::onLoginSucceed()
{
    // What the main window does on this signal: the account's databases,
    // keyed by its own identity, then the key store's bookkeeping in them.
    SMKeysStore *keys = SMKeysStore::instance();
    const QString user = XmppManager::currentUsername();
    if (!Local::openDb(Xmpp::currentUserJid(), keys->headKey(user, user))) {
        fail(QStringLiteral("the account's databases do not open"));
        return;
    }
    attachKeyStoreToAccountDatabase(*keys);
    // Comes last, once the databases are open and the key store is attached to them.
    XmppManager::instance()->fetchAllData();
}

void SessionProbe::onReceived(Xmpp::Message *message)
{
    // Skips messages whose source is this account, which covers the copies of its own lines, and
    // those already printed.
    if (!message || message->src() == XmppManager::currentUsername() || m_printed.contains(message->uniqueId()))
        return;
    m_printed.insert(message->uniqueId());
    const QString place = message->chatType() == Xmpp::Message::SingleChat
                              ? QString()
                              : QStringLiteral(" in %1").arg(message->with());
    const QString number = m_options.stay ? QStringLiteral(" #%1").arg(message->seqNo()) : QString();
    // All six texts go into one arg() call, which fills the places in a single pass. With chained
    // calls, a "%1" inside a message's text could be taken for a place to fill.
    say(QStringLiteral("received from %1%2 %3 %4%5: %6")
            .arg(message->src(), place, chatTypeName(message->chatType()), securityName(*message), number,
                 message->content()));
    if (m_files)
        m_files->take(*message);
}

void SessionProbe::readInput()
{
    char buffer[4096];
    // One raw read per activation takes what is there without waiting for a full line. A buffered
    // reader could hold back lines for which the notifier would not fire again.
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count > 0) {
        m_partialLine.append(buffer, int(count));
        int end;
        // Bytes are decoded only as whole lines, so a UTF-8 character split between two reads
        // stays intact. Reading "hi\nyo" queues "hi" and keeps "yo" for the next read.
        while ((end = m_partialLine.indexOf('\n')) >= 0) {
            m_waiting << QString::fromUtf8(m_partialLine.left(end)).trimmed();
            m_partialLine.remove(0, end + 1);
        }
    } else {
        // Both end of input and a failed read land here. A descriptor at its end stays readable,
        // so a notifier left on would fire without pause. A last line without a newline still
        // counts.
        m_input.setEnabled(false);
        m_inputEnded = true;
        if (!m_partialLine.trimmed().isEmpty())
            m_waiting << QString::fromUtf8(m_partialLine).trimmed();
        m_partialLine.clear();
    }
    // Blank lines were trimmed to empty strings and are dropped here, so they are neither sent nor
    // counted.
    m_waiting.removeAll(QString());
    if (m_online)
        sendWaiting();
}

void SessionProbe::sendWaiting()
{
    XmppManager *session = XmppManager::instance();
    // With nothing waiting the key check is skipped, so a secure run without input can still
    // finish.
    if (m_options.secure && !m_waiting.isEmpty() && !session->hasPeerKeyBundle(m_options.peer)) {
        // As the chat view does: the lines wait for the peer's keys.
        if (!m_bundleAsked) {
            // Lines read in the meantime return here without asking again; onBundleQueried()
            // resumes the sending.
            m_bundleAsked = true;
            say(QStringLiteral("fetching the key bundle of %1").arg(m_options.peer));
            session->queryPeerKeyBundle(m_options.peer);
        }
        return;
    }
    // send() can fail and end the run, so m_done is checked before each line.
    while (!m_waiting.isEmpty() && !m_done)
        send(m_waiting.takeFirst());
    finishIfDone();
}

void SessionProbe::onBundleQueried(bool ok, const QString &name)
{
    // Answers about other peers, or to a query the probe did not make, are ignored.
    if (name != m_options.peer || !m_bundleAsked)
        return;
    // A good answer is not enough, the key must also be held. Otherwise sendWaiting() would return
    // with m_bundleAsked already set, and nothing would ask again.
    if (!ok || !XmppManager::instance()->hasPeerKeyBundle(name)) {
        fail(QStringLiteral("the server gave no key bundle of %1").arg(name));
        return;
    }
    say(QStringLiteral("key bundle of %1 at hand").arg(name));
    sendWaiting();
}

void SessionProbe::send(const QString &line)
{
    std::unique_ptr<Xmpp::MessageFactory> factory = Xmpp::factoryForType(Xmpp::Message::Text);
    factory->setWith(m_options.peer);
    factory->setContent(line);
    std::unique_ptr<Xmpp::Message> message(factory->create());
    std::unique_ptr<Xmpp::ChatMessage> stanza = message->dump();
    const QString id = message->uniqueId();
    // The probe keeps no history: the server's copy comes back as the
    // confirmation, not as a second message to store.
    message->removeAllProperties();
    if (!stanza) {
        fail(m_options.secure ? QStringLiteral("the line could not be encrypted for %1").arg(m_options.peer)
                              : QStringLiteral("the line could not be written for %1").arg(m_options.peer));
        return;
    }
    // Recorded before the hand-over, so that the result finds its id and finishIfDone() sees the
    // message as open.
    m_unconfirmed.insert(id);
    ++m_sent;
    // The report is queued to the probe's thread, so onSendResult() does not run inside
    // sendMessage() or in the middle of the loop in sendWaiting().
    auto result = Xmpp::ResultHandlerPtr(new SendResult([this, id](int code) {
        QMetaObject::invokeMethod(this, [this, id, code] { onSendResult(id, code); }, Qt::QueuedConnection);
    }));
    if (!XmppManager::instance()->sendMessage(m_options.peer, stanza.release(), result))
        fail(QStringLiteral("the message to %1 was refused before sending").arg(m_options.peer));
}

void SessionProbe::onSendResult(const QString &id, int code)
{
    // A second report for the same id finds nothing to remove and is ignored.
    if (!m_unconfirmed.remove(id))
        return;
    if (code != Xmpp::XmppMessageManager::Confirmed) {
        fail(code == Xmpp::XmppMessageManager::TimedOut
                 ? QStringLiteral("a message to %1 was not confirmed in time").arg(m_options.peer)
                 : QStringLiteral("a message to %1 could not be written").arg(m_options.peer));
        return;
    }
    say(QStringLiteral("confirmed %1").arg(id));
    finishIfDone();
}

// Called after each round of sending and each confirmation. With two lines sent, the first
// confirmation leaves one id in m_unconfirmed and returns; the second lets the run end.
void SessionProbe::finishIfDone()
{
    if (!m_online || !m_inputEnded || !m_waiting.isEmpty() || !m_unconfirmed.isEmpty() || m_done)
        return;
    if (m_options.stay) {
        say(QStringLiteral("input ended, %1 sent and confirmed; staying").arg(m_sent));
        return;
    }
    say(QStringLiteral("input ended, %1 sent and confirmed").arg(m_sent));
    finish(0);
}

void SessionProbe::fail(const QString &reason)
{
    // Later failures, such as the delayed "session stopped" after a reason was already given, stop
    // here, so one line reaches standard error.
    if (m_done)
        return;
    QTextStream(stderr) << "session-probe: " << reason << Qt::endl;
    finish(1);
}

// m_done is set and the signals are cut before logout(), so the stop that logging out causes is
// not taken for a failure.
void SessionProbe::finish(int code)
{
    m_done = true;
    m_input.setEnabled(false);
    m_signInTimeout.stop();
    XmppManager *session = XmppManager::instance();
    disconnect(session, nullptr, this, nullptr);
    session->logout();
    // Pulled pages and stanzas already queued for this thread are still
    // taken in before the process ends, with the stream down.
    auto *drain = new QTimer(this);
    auto waited = std::make_shared<int>(0);
    connect(drain, &QTimer::timeout, this, [this, session, drain, waited, code] {
        // Checks every 50 ms and gives up waiting at the 60th check, about 3 seconds, if the
        // stream is still up. The exit code follows 200 ms later, so a stream already down at the
        // first check ends after about 250 ms.
        if (session->connectState() != XmppManager::NotConnected && ++*waited < 60)
            return;
        drain->stop();
        QTimer::singleShot(200, this, [this, code] { emit finished(code); });
    });
    drain->start(50);
}
