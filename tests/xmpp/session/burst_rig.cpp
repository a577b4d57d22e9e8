/*
 * Runs a Python sender as a child process, works out from its output how much the server
 * confirmed, and lets a test find processes, cut the session's connections and page a chat back.
 * The sender's output is pulled only when asked for: each count adds what has arrived to one
 * growing text and scans all of it again. The remaining functions keep nothing between calls; they
 * read /proc, the ss tool, or the shared session manager and stores. Paging leans on the online
 * check to tell a cut connection, which it waits out, from a page that cannot be had.
 */
#include "burst_rig.h"

#include "support/test_environment.h"
#include "kxmpp/stream/client_rig.h"
#include "xmpp/model/message.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <algorithm>

BurstSender::BurstSender(DevServer &server, const QString &prefix, int count, double rate) : m_count(count)
{
    // Merged, so that a Python error lands in the same text as the counts and output() can show
    // it.
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"),
                    {TestEnvironment::sourceDir() + QStringLiteral("/tests/xmpp/session/slixmpp_burst.py"),
                     QStringLiteral("--host"), QStringLiteral("127.0.0.1"), QStringLiteral("--port"),
                     QString::number(server.port()), QStringLiteral("--jid"),
                     QStringLiteral("u1002@") + server.domain() + QStringLiteral("/burst"), QStringLiteral("--password"),
                     QStringLiteral("demo-1002"), QStringLiteral("--ca"), server.certificatePath(),
                     QStringLiteral("--peer"), QStringLiteral("u1001@") + server.domain(), QStringLiteral("--prefix"),
                     prefix, QStringLiteral("--count"), QString::number(count), QStringLiteral("--rate"),
                     QString::number(rate), QStringLiteral("--limit"), QStringLiteral("170")});
    m_process.waitForStarted(10000);
}

BurstSender::~BurstSender()
{
    // kill() returns before the child has ended, so the wait gives it up to 5 s to go before
    // m_process is destroyed.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

int BurstSender::confirmed()
{
    // The text is kept whole because a read can stop inside a line: "confirmed 12" may become
    // "confirmed 120" with the next one.
    m_out += QString::fromUtf8(m_process.readAll());
    static const QRegularExpression line(QStringLiteral("(?:confirmed|done) (\\d+)"));
    int count = 0;
    // The numbers are taken as running totals, so the largest counts, not the sum: 40, 80 and
    // "done 100" give 100.
    for (auto match = line.globalMatch(m_out); match.hasNext();)
        count = qMax(count, match.next().captured(1).toInt());
    return count;
}

bool BurstSender::done(int timeoutMs)
{
    return waitUntil([&] { return confirmed() >= m_count; }, timeoutMs);
}

QString BurstSender::output()
{
    // Called for its side effect, to pull in what the sender wrote since the last read.
    confirmed();
    return m_out;
}

pid_t processWith(const QList<QByteArray> &words)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(entry));
        if (!cmdline.open(QIODevice::ReadOnly))
            continue;
        // Arguments in cmdline end with a zero byte, so a word has to equal a whole argument:
        // "server.py" does not match "/srv/server.py".
        const QList<QByteArray> line = cmdline.readAll().split('\0');
        if (std::all_of(words.cbegin(), words.cend(), [&](const QByteArray &w) { return line.contains(w); }))
            return pid_t(entry.toInt());
    }
    return 0;
}

bool killOwnConnectionsTo(quint16 port)
{
    QProcess ss;
    ss.start(QStringLiteral("ss"), {QStringLiteral("-tnpH"), QStringLiteral("dport"), QStringLiteral("="),
                                    QStringLiteral(":%1").arg(port)});
    if (!ss.waitForFinished(5000))
        return false;
    // The comma ends the number, so that pid 12 does not match "pid=123,".
    const QString own = QStringLiteral("pid=%1,").arg(QCoreApplication::applicationPid());
    // The first address is the local end, whose port is captured to single out one connection; \b
    // keeps port 522 from matching 5222.
    const QRegularExpression local(QStringLiteral("127\\.0\\.0\\.1:(\\d+)\\s+127\\.0\\.0\\.1:%1\\b").arg(port));
    bool cut = false;
    for (const QString &line : QString::fromUtf8(ss.readAllStandardOutput()).split('\n')) {
        const QRegularExpressionMatch match = local.match(line);
        if (!line.contains(own) || !match.hasMatch())
            continue;
        // Its table of what it cut is read here, not printed.
        QProcess kill;
        kill.start(QStringLiteral("ss"), {QStringLiteral("-K"), QStringLiteral("-tn"), QStringLiteral("sport"),
                                          QStringLiteral("="), QStringLiteral(":%1").arg(match.captured(1))});
        // The wait stands before "|| cut" so that it runs for each connection, even after an
        // earlier one was cut.
        cut = (kill.waitForFinished(5000) && kill.exitStatus() == QProcess::NormalExit && kill.exitCode() == 0) || cut;
    }
    return cut;
}

bool sessionOnline()
{
    const Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    return manager->connectState() == Xmpp::XmppManager::Connected
           && manager->connectProgress == Xmpp::XmppManager::ProgressOnline;
}

QString pageHistoryDownTo(const QString &peerName, const QString &heldId)
{
    Xmpp::XmppMessageStorage *messages = Xmpp::XmppMessageStorage::instance();
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    for (int round = 0; round < 200; ++round) {
        // Looked up again in each round, since the waits below let the chat change or go.
        Xmpp::Peer *peer = Xmpp::XmppPeerStorage::instance()->peer(peerName);
        if (!peer)
            return QStringLiteral("the chat is gone");
        const QVector<QString> page = messages->loadMessages(peerName, peer->lastMessage(), 0, 1000000, true);
        if (page.isEmpty())
            return QStringLiteral("the chat holds no page");
        // The request below goes by number, and the last message of the page may have none, so the
        // nearest numbered one stands in.
        const Xmpp::Message *oldest = messages->nearestSequenced(page.last(), false);
        if (page.contains(heldId) || (heldId.isEmpty() && oldest && oldest->seqNo() <= 1))
            return QString();
        if (!oldest)
            return QStringLiteral("no numbered message below %1").arg(page.last());
        // A cut just before (or during) a page: the user would scroll again
        // once the session is back, and so does this.
        if (!sessionOnline()) {
            if (!waitUntil(sessionOnline, 60000))
                return QStringLiteral("the session did not come back (round %1)").arg(round);
            // Starts over from the newest message, as the held pages may have changed during the
            // wait; this uses up one of the 200 rounds.
            continue;
        }
        if (!manager->requestHistoryPage(peerName, int(oldest->seqNo()), 1000))
            return QStringLiteral("no page asked below %1 (round %2; %3, answered down to %4, first %5)")
                .arg(oldest->seqNo())
                .arg(round)
                .arg(peer->historyPending() ? "a page on its way" : "no page on its way")
                .arg(messages->answeredDownTo(peerName, oldest->seqNo()))
                .arg(peer->firstSeqNo());
        // Ended when the page is filed, and also when its request failed.
        if (!waitUntil([&] { return !peer->historyPending(); }, 30000))
            return QStringLiteral("no page came below %1 (round %2)").arg(oldest->seqNo()).arg(round);
    }
    return QStringLiteral("still not through after 200 pages");
}
