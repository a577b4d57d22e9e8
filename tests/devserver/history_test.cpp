// A long stretch of large messages: each history answer is the stretch asked
// for cut short, small enough for a client and for prosody's link to the
// organisation program, and pulled on from where each answer reached, in
// either direction every message arrives once. Messages a reader deleted
// stay out of that reader's history only.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

constexpr int messageCount = 75;
constexpr int bodyBytes = 240 * 1000;
// What the client's stream parser takes in one stanza.
constexpr int clientStanzaLimit = 4 * 1024 * 1024;

class History : public DemoServerSuite
{
protected:
    static void SetUpTestSuite()
    {
        startServer({{"u4001", "bulk-pw"}, {"u4002", "reader-pw"}, {"u4003", "writer-pw"}, {"u4004", "deleter-pw"}});
    }
};

// The numbers of the messages a whole history answer holds, oldest first.
QList<quint64> heldNumbers(OrgRig &rig, const QString &sessionId)
{
    ChatSessionMessageGetResponse response;
    if (!readResult(rig.waitForIq(rig.requestHistory(sessionId, 0, 1000), 30000), &response))
        return {};
    QList<quint64> numbers;
    for (const IMMessage &message : response.msgs())
        numbers << message.seqno();
    return numbers;
}

QString deleteMessages(OrgRig &rig, const QString &namespaceBase, const QString &sessionId,
                       const QList<quint64> &numbers)
{
    ChatMessageDeleteRequest request;
    request.set_sessionid(sessionId.toStdString());
    for (const quint64 number : numbers)
        request.add_seqnos(number);
    const QString ns = namespaceBase + QStringLiteral("/protocol/xmpp/iq/singlechatmessage#delete");
    const QString payload = QStringLiteral("<singlechatmessage xmlns='%1'><req>%2</req></singlechatmessage>");
    return rig.sendIq(QStringLiteral("get"), payload.arg(ns, requestText(request)));
}

struct Pull
{
    qint64 length;
    const char *direction;
};

TEST_F(History, ALongStretchOfLargeMessagesComesInSeveralAnswersEachMessageOnce)
{
    {
        OrgRig sender(*server, "u4001", "bulk-pw", "bulk");
        ASSERT_TRUE(sender.signedIn());
        QString last;
        for (int n = 1; n <= messageCount; ++n)
            last = sender.sendText("single", "u4002", QString(bodyBytes, QLatin1Char('a' + n % 26)));
        ASSERT_FALSE(sender.waitForReceipt(last, 60000).isNull());
    }
    OrgRig reader(*server, "u4002", "reader-pw", "read");
    ASSERT_TRUE(reader.signedIn());

    // Older from the newest, and newer from before the first, as the
    // client's catch-up and gap fill ask.
    for (const Pull &pull : {Pull{-1000, "older"}, Pull{1000, "newer"}}) {
        QMap<quint64, int> arrived;
        quint64 from = pull.length < 0 ? messageCount : 0;
        int answers = 0;
        while (answers < 2 * messageCount) {
            const QDomElement answer = reader.waitForIq(reader.requestHistory("u4002_u4001", from, pull.length), 30000);
            ChatSessionMessageGetResponse response;
            ASSERT_TRUE(readResult(answer, &response)) << pull.direction << " answer " << answers;
            ++answers;
            EXPECT_LT(answer.firstChildElement().firstChildElement("result").text().size(), clientStanzaLimit);
            quint64 reached = from;
            for (const IMMessage &message : response.msgs()) {
                EXPECT_TRUE(QString::fromStdString(message.content())
                                .contains(QString(bodyBytes, QLatin1Char('a' + message.seqno() % 26))))
                    << "message " << message.seqno();
                // A stretch newer from a number holds that number again.
                if (pull.length > 0 && message.seqno() == from && from > 0)
                    continue;
                ++arrived[message.seqno()];
                reached = pull.length < 0 ? std::min(reached, quint64(message.seqno()))
                                          : std::max(reached, quint64(message.seqno()));
            }
            if (reached == (pull.length < 0 ? 1u : quint64(messageCount)))
                break;
            ASSERT_NE(reached, from) << pull.direction << ": an answer that reached nothing further";
            from = pull.length < 0 ? reached - 1 : reached;
        }
        EXPECT_GT(answers, 3) << pull.direction;
        ASSERT_EQ(arrived.size(), messageCount) << pull.direction;
        for (auto it = arrived.cbegin(); it != arrived.cend(); ++it)
            EXPECT_EQ(it.value(), 1) << pull.direction << " message " << it.key();
        EXPECT_EQ(arrived.firstKey(), 1u);
        EXPECT_EQ(arrived.lastKey(), quint64(messageCount));
    }
}

TEST_F(History, AMessageTheReaderDeletedStaysOutOfTheReadersHistoryOnly)
{
    OrgRig writer(*server, "u4003", "writer-pw", "write");
    ASSERT_TRUE(writer.signedIn());
    QString last;
    for (int n = 1; n <= 3; ++n)
        last = writer.sendText("single", "u4004", QStringLiteral("line %1").arg(n));
    ASSERT_FALSE(writer.waitForReceipt(last, 30000).isNull());
    OrgRig deleter(*server, "u4004", "deleter-pw", "delete");
    ASSERT_TRUE(deleter.signedIn());
    ASSERT_EQ(heldNumbers(deleter, "u4004_u4003"), (QList<quint64>{1, 2, 3}));

    // Another account's session is refused and deletes nothing.
    const QString base = server->namespaceBase();
    EXPECT_EQ(deleter.waitForIq(deleteMessages(deleter, base, "u4003_u4004", {1}), 30000).attribute("type"), "error");
    const QDomElement answer = deleter.waitForIq(deleteMessages(deleter, base, "u4004_u4003", {2}), 30000);
    ChatMessageDeleteResponse response;
    ASSERT_TRUE(readResult(answer, &response));
    EXPECT_EQ(response.result().return_code(), 0);

    // A later pull, as at the next sign-in, leaves it out; the writer keeps it.
    EXPECT_EQ(heldNumbers(deleter, "u4004_u4003"), (QList<quint64>{1, 3}));
    EXPECT_EQ(heldNumbers(writer, "u4003_u4004"), (QList<quint64>{1, 2, 3}));
}

}  // namespace
