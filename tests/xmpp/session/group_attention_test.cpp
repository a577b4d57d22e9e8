// A group's attention and pinned messages and the workspace list against the
// local organisation server: the requests as sent, the replies, the notices
// the server sends every device of the account, and what the manager does
// when the presence manager reports them.

#include "answered_iq.h"
#include "channel_session.h"

#include "xmpp/iq/customiqs.h"
#include "support/stored_message_view.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonObject>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <memory>

namespace {

using Xmpp::XmppMessageStorage;

const QString kGroup = QStringLiteral("u1001_1");

// A stored group message: its number and the stanza the server keeps.
struct Sent
{
    quint64 seq = 0;
    QString id;
    QString content;
};

class GroupAttention : public ChannelSession
{
protected:
    static void SetUpTestSuite()
    {
        ChannelSession::SetUpTestSuite();
        // Three messages of another member, numbered by the server.
        OrgRig member(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("m"));
        ASSERT_TRUE(member.signedIn());
        QStringList ids;
        for (int i = 0; i < 3; ++i) {
            ids << member.sendText(QStringLiteral("group"), kGroup, QStringLiteral("note %1").arg(i));
            ASSERT_FALSE(member.waitForReceipt(ids.last()).isNull());
        }
        for (const QJsonValue &row : server->rows(QStringLiteral("messages"))) {
            const QJsonObject message = row.toObject();
            if (ids.contains(message.value("id").toString()))
                sent << Sent{quint64(message.value("seq").toInt()), message.value("id").toString(),
                             message.value("content").toString()};
        }
        ASSERT_EQ(sent.size(), 3);
        ASSERT_TRUE(server->seed(QJsonObject{
            {"attention", QJsonObject{{"u1001", QJsonObject{{kGroup, QJsonArray{qint64(sent[0].seq),
                                                                                qint64(sent[2].seq)}}}}}},
            {"pinned", QJsonObject{{kGroup, QJsonArray{qint64(sent[0].seq),
                                                       QJsonObject{{"seq", qint64(sent[1].seq)}, {"is_top", false}}}}}}}));
    }

    void SetUp() override
    {
        ChannelSession::SetUp();
        Xmpp::Group group(kGroup);
        group.persist = false;
        group.setOwner(QStringLiteral("u1001"));
        group.setMembers({QStringLiteral("u1001"), QStringLiteral("u1002"), QStringLiteral("u1003")});
        Xmpp::XmppPeerStorage::instance()->addGroup(group, false);
        Xmpp::XmppPeerStorage::instance()->setGroupIds({kGroup}, false);
    }

    // An attention page as the server could send it, fed to the result slot;
    // the entries' numbers when given.
    static void feedAttentionPage(int pageSize, const QStringList &contents, const QList<quint64> &seqs = {})
    {
        GroupAttentionMessageGetResponse reply;
        reply.mutable_result()->set_return_code(0);
        for (int i = 0; i < contents.size(); ++i) {
            IMMessage *entry = reply.add_msgs();
            entry->set_content(contents.at(i).toStdString());
            if (i < seqs.size())
                entry->set_seqno(seqs.at(i));
        }
        Xmpp::GroupAttentionMsgsGetIQ iq(kGroup, pageSize);
        answerIq(iq, Xmpp::XmppResultSuccess, base64Of(reply));
        ASSERT_TRUE(deliverResult("onGetGroupAttentionMsgsResult", Xmpp::XmppResultSuccess, &iq));
    }

    // The sent messages in the local store, as an attention page brings them.
    static void storeSentMessages()
    {
        feedAttentionPage(20, {sent[0].content, sent[1].content, sent[2].content});
    }

    static QVector<Sent> sent;
};

QVector<Sent> GroupAttention::sent;

// The undecoded reply a "<signal> <id> <base64>" line carries; empty when
// the line is another.
QByteArray receivedPayload(const QString &line, const QString &signal, const QString &id)
{
    if (!line.startsWith(QStringLiteral("%1 %2 ").arg(signal, id)))
        return QByteArray();
    return QByteArray::fromBase64(line.section(' ', 2).toLatin1());
}

// The content of a stored message under another id.
QString renamed(const Sent &message, int n)
{
    QString content = message.content;
    return content.replace(message.id, QStringLiteral("%1-copy-%2").arg(message.id).arg(n));
}

TEST_F(GroupAttention, PagesGoOutWithTheSessionIdAndANegativeLength)
{
    SessionSignals seen(manager);
    ASSERT_FALSE(manager->getGroupAttentionMessages(kGroup, 500, 20).isEmpty());
    ASSERT_TRUE(seen.waitFor("getGroupAttentionMsgs"));
    GroupAttentionMessageGetRequest request;
    ASSERT_TRUE(lastRequest("sessiongroupattentionmessage", &request));
    EXPECT_EQ(request.sessionid(), "u1001_u1001_1");
    EXPECT_EQ(request.messageseqno(), 500u);
    EXPECT_EQ(request.len(), -20);
    // The account's marks, oldest first; fewer than asked for: all there.
    EXPECT_EQ(seen.first("getGroupAttentionMsgs"),
              QStringLiteral("getGroupAttentionMsgsReceived u1001_1 [%1,%2] all").arg(sent[0].id, sent[2].id));
    Xmpp::Message *stored = XmppMessageStorage::instance()->message(sent[2].id);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->seqNo(), sent[2].seq);
    EXPECT_EQ(stored->dir(), Xmpp::Message::Recv);
    // Its stanza does not say so, but the page holds only attention messages.
    EXPECT_TRUE(stored->attention());

    // The pinned page: a 64-bit start and four at most.
    seen.lines.clear();
    const quint64 beyond32Bits = (quint64(1) << 33) + 5;
    ASSERT_FALSE(manager->getGroupTopMessages(kGroup, beyond32Bits, 4).isEmpty());
    ASSERT_TRUE(seen.waitFor("getGroupTopMsgs"));
    GroupUnconfirmedTopMessageGetRequest pinned;
    ASSERT_TRUE(lastRequest("sessiongrouptopmessagequery", &pinned));
    EXPECT_EQ(pinned.sessionid(), "u1001_u1001_1");
    EXPECT_EQ(pinned.messageseqno(), beyond32Bits);
    EXPECT_EQ(pinned.len(), -4);
}

TEST_F(GroupAttention, APageIsCompleteWhenShorterThanAskedFor)
{
    struct Case
    {
        int entries;
        const char *flag;
    };
    for (const Case &c : {Case{20, "more"}, Case{7, "all"}}) {
        SCOPED_TRACE(c.entries);
        QStringList contents;
        QStringList ids;
        for (int i = 0; i < c.entries; ++i) {
            contents << renamed(sent[i % 3], c.entries * 100 + i);
            ids << QStringLiteral("%1-copy-%2").arg(sent[i % 3].id).arg(c.entries * 100 + i);
        }
        SessionSignals seen(manager);
        feedAttentionPage(20, contents);
        EXPECT_EQ(seen.first("getGroupAttentionMsgs"),
                  QStringLiteral("getGroupAttentionMsgsReceived u1001_1 [%1] %2").arg(ids.join(','), c.flag));
    }
    // A message already held is reported as it is, not made again; entries
    // that do not read, or belong to another chat, are skipped but counted.
    auto held = new Xmpp::Message(sent[1].id);
    held->setContent(QStringLiteral("held before"));
    XmppMessageStorage::instance()->insert(sent[1].id, held);
    QString otherChat = renamed(sent[0], 1);
    otherChat.replace(kGroup + QLatin1Char('@'), QStringLiteral("u1001_2@"));
    SessionSignals seen(manager);
    feedAttentionPage(4, {sent[1].content, QStringLiteral("<message"), otherChat, sent[2].content});
    EXPECT_EQ(seen.first("getGroupAttentionMsgs"),
              QStringLiteral("getGroupAttentionMsgsReceived u1001_1 [%1,%2] more").arg(sent[1].id, sent[2].id));
    EXPECT_EQ(XmppMessageStorage::instance()->message(sent[1].id), held);
    EXPECT_EQ(held->content(), "held before");
    // The skipped one is not kept to come back as the message of its id.
    const QString otherId = sent[0].id + QStringLiteral("-copy-1");
    EXPECT_FALSE(Xmpp::Message(otherId).loadFromDatabase());
    EXPECT_FALSE(XmppMessageStorage::instance()->message(otherId));
}

// A member's message sent under the id of another message of the group is
// numbered apart by the server: its mark does not mark the held message.
TEST_F(GroupAttention, AMarkOfAnotherNumberUnderAHeldIdMarksNothing)
{
    storeSentMessages();
    Xmpp::Message *held = XmppMessageStorage::instance()->message(sent[1].id);
    ASSERT_TRUE(held);
    ASSERT_EQ(held->seqNo(), sent[1].seq);
    XmppMessageStorage::instance()->clearAttention(sent[1].id);
    ASSERT_FALSE(held->attention());

    SessionSignals seen(manager);
    feedAttentionPage(20, {sent[1].content, sent[2].content}, {sent[1].seq + 1000, sent[2].seq});
    EXPECT_EQ(seen.first("getGroupAttentionMsgs"),
              QStringLiteral("getGroupAttentionMsgsReceived u1001_1 [%1] all").arg(sent[2].id));
    EXPECT_FALSE(held->attention());

    // Under its own number the held message is marked.
    seen.lines.clear();
    feedAttentionPage(20, {sent[1].content}, {sent[1].seq});
    EXPECT_EQ(seen.first("getGroupAttentionMsgs"),
              QStringLiteral("getGroupAttentionMsgsReceived u1001_1 [%1] all").arg(sent[1].id));
    EXPECT_TRUE(held->attention());
}

TEST_F(GroupAttention, MarksChangeLocallyOnlyWhenThePresenceComes)
{
    storeSentMessages();
    OrgRig second(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("second"));
    ASSERT_TRUE(second.signedIn());
    const QString noticeNs = server->namespaceBase() + QStringLiteral("/protocol/xmpp/presence/attentionmessagemanagement");

    struct Case
    {
        quint64 seq;
        bool attention;
    };
    // The page stored the second as an attention message of this device.
    for (const Case &c : {Case{sent[1].seq, false}, Case{sent[1].seq, true}}) {
        SCOPED_TRACE(c.attention);
        second.elements.clear();
        Xmpp::Message *message = XmppMessageStorage::instance()->messageBySeq(kGroup, c.seq);
        ASSERT_TRUE(message);
        ASSERT_NE(message->attention(), c.attention);
        SessionSignals seen(manager);
        ASSERT_FALSE(manager->setGroupAttentionMessage(kGroup, c.seq, c.attention).isEmpty());
        EXPECT_NE(message->attention(), c.attention) << "before the presence";
        // Every device of the account hears of it, this one too.
        const QDomElement notice = second.waitFor([&](const QDomElement &element) {
            return element.tagName() == "presence" && !element.firstChildElement("x").isNull()
                   && element.firstChildElement("x").namespaceURI() == noticeNs;
        });
        ASSERT_FALSE(notice.isNull());
        EXPECT_EQ(notice.attribute("from"), server->domain());
        AttentionMessageManagementPresence presence;
        const QByteArray bytes = QByteArray::fromBase64(notice.firstChildElement("x").text().toLatin1());
        ASSERT_TRUE(presence.ParseFromArray(bytes.constData(), bytes.size()));
        EXPECT_EQ(presence.sessionid(), "u1001_u1001_1");
        ASSERT_EQ(presence.seqnos_size(), 1);
        EXPECT_EQ(presence.seqnos(0), c.seq);
        EXPECT_EQ(presence.cancel(), !c.attention);

        ASSERT_TRUE(waitUntil([&] { return message->attention() == c.attention; }, 10000));
        EXPECT_EQ(seen.lines.filter(QStringLiteral("msgAttentionChanged")),
                  QStringList{QStringLiteral("msgAttentionChanged u1001_1 %1").arg(sent[1].id)});
        EXPECT_EQ(message->attentioner(), c.attention ? QStringLiteral("u1002@") + server->domain() : QString());
    }
    // Marking 42 off sends it alone with cancel set; a number the group's
    // history lacks gets no notice.
    ASSERT_FALSE(manager->setGroupAttentionMessage(kGroup, 42, false).isEmpty());
    waitUntil([&] {
        AttentionMessageManagementRequest request;
        return lastRequest("attentionmessagemanagement", &request) && request.seqnos_size() == 1
               && request.seqnos(0) == 42;
    });
    AttentionMessageManagementRequest request;
    ASSERT_TRUE(lastRequest("attentionmessagemanagement", &request));
    EXPECT_EQ(request.seqnos_size(), 1);
    EXPECT_TRUE(request.cancel());
    // Nothing the presence manager reports for no group or no number changes anything.
    SessionSignals seen(manager);
    emit manager->groupAttentionMsgsSetByPresence(QString(), {sent[1].seq}, true);
    emit manager->groupAttentionMsgsSetByPresence(kGroup, {}, true);
    EXPECT_TRUE(seen.lines.isEmpty());
}

TEST_F(GroupAttention, ConfirmationsAndThePinnedPage)
{
    storeSentMessages();
    OrgRig second(*server, QStringLiteral("u1001"), QStringLiteral("demo-1001"), QStringLiteral("second"));
    ASSERT_TRUE(second.signedIn());
    const QString noticeNs =
        server->namespaceBase() + QStringLiteral("/protocol/xmpp/presence/sessiongrouptopmessageconfirm");
    ASSERT_FALSE(manager->confirmGroupTopMessage(kGroup, {sent[0].seq}).isEmpty());
    const QDomElement notice = second.waitFor([&](const QDomElement &element) {
        return element.tagName() == "presence" && element.firstChildElement("x").namespaceURI() == noticeNs;
    });
    ASSERT_FALSE(notice.isNull());

    // The page goes on undecoded: the confirmed one has its status, the
    // one no longer pinned says so.
    SessionSignals seen(manager);
    const QString id = manager->getGroupTopMessages(kGroup, sent[2].seq, 4);
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(seen.waitFor("getGroupTopMsgs"));
    const QByteArray bytes = receivedPayload(seen.first("getGroupTopMsgs"), "getGroupTopMsgsReceived", id);
    GroupUnconfirmedTopMessageGetResponse page;
    ASSERT_TRUE(page.ParseFromArray(bytes.constData(), bytes.size()));
    ASSERT_EQ(page.msgs_size(), 2);
    EXPECT_EQ(page.msgs(0).seqno(), sent[0].seq);
    EXPECT_EQ(page.msgs(0).status(), Confirmed);
    EXPECT_TRUE(page.msgs(0).has_istop() && page.msgs(0).istop());
    EXPECT_EQ(page.msgs(1).seqno(), sent[1].seq);
    EXPECT_TRUE(page.msgs(1).has_istop() && !page.msgs(1).istop());

    // A refused page still goes on as it came; a failed one is a failure.
    const QString path = QStringLiteral("/protocol/xmpp/iq/sessiongrouptopmessagequery");
    struct Case
    {
        const char *name;
        DevServer::IqFault fault;
        const char *signal;
    };
    for (const Case &c : {Case{"return code", faults::returnCode(path, 5, "no"), "getGroupTopMsgsReceived"},
                          Case{"error", faults::error(path), "getGroupTopMsgsFailed"}}) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        ASSERT_TRUE(server->setIqFault(c.fault));
        SessionSignals again(manager);
        ASSERT_FALSE(manager->getGroupTopMessages(kGroup, sent[2].seq, 4).isEmpty());
        ASSERT_TRUE(again.waitFor(c.signal));
    }
    server->clearFaults();

    // The confirmation presence marks the stored ones, once per notice.
    SessionSignals marks(manager);
    emit manager->groupTopMsgsConfrimByPresence(kGroup, {999999});
    EXPECT_TRUE(marks.lines.isEmpty());
    emit manager->groupTopMsgsConfrimByPresence(kGroup, {sent[0].seq, 999999, sent[2].seq});
    EXPECT_EQ(marks.lines, QStringList{"groupTopConfirmed u1001_1"});
    EXPECT_TRUE(XmppMessageStorage::instance()->messageBySeq(kGroup, sent[0].seq)->topIsRead());
    EXPECT_FALSE(XmppMessageStorage::instance()->messageBySeq(kGroup, sent[1].seq)->topIsRead());
}

TEST_F(GroupAttention, ThePinnedManagerAsksThroughTheSessionAndStopsAfterAShortPage)
{
    storeSentMessages();
    StoredMessageView view;
    Xmpp::setMessageStore(&view);
    const auto uninstall = qScopeGuard([] { Xmpp::setMessageStore(nullptr); });
    const int before = requestCount("sessiongrouptopmessagequery");
    GroupTopManager *pinned = GroupTopManager::instance();
    QStringList requested;
    QObject scope;
    QObject::connect(pinned, &GroupTopManager::groupTopRequested, &scope,
                     [&](const QString &group) { requested << group; });
    pinned->preloadTopMsg(kGroup, sent[2].id);
    ASSERT_TRUE(waitUntil([&] { return !requested.isEmpty(); }, 30000));
    EXPECT_EQ(requestCount("sessiongrouptopmessagequery"), before + 1);
    // Two records: fewer than four, so the group has nothing more to fetch.
    pinned->preloadTopMsg(kGroup, sent[2].id);
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(requestCount("sessiongrouptopmessagequery"), before + 1);
}

TEST_F(GroupAttention, TheWorkspaceListsTheDesktopsApplications)
{
    SessionSignals seen(manager);
    const QString id = manager->requestWorkspace();
    ASSERT_FALSE(id.isEmpty());
    ASSERT_TRUE(seen.waitFor("requestWorkspace"));
    const QByteArray bytes = receivedPayload(seen.first("requestWorkspace"), "requestWorkspaceReceived", id);
    ExternalApplicationsResponse reply;
    ASSERT_TRUE(reply.ParseFromArray(bytes.constData(), bytes.size()));
    QStringList names;
    for (const ExternalAppTypeWithApps &kind : reply.externalapptypewithapps())
        for (const ExternalApplication &application : kind.externalapplications())
            names << QString::fromStdString(kind.name() + "/" + application.name());
    EXPECT_EQ(names, (QStringList{"Office/Room booking", "Office/Expenses"}));
    ExternalApplicationsRequest request;
    ASSERT_TRUE(lastRequest("externalapplications", &request));
    EXPECT_EQ(request.app_plt(), Windows);

    ASSERT_TRUE(server->setIqFault(faults::error(QStringLiteral("/protocol/xmpp/iq/externalapplications"))));
    seen.lines.clear();
    const QString failing = manager->requestWorkspace();
    ASSERT_TRUE(seen.waitFor("requestWorkspace"));
    EXPECT_EQ(seen.first("requestWorkspace"), QStringLiteral("requestWorkspaceFailed %1").arg(failing));
}

TEST_F(GroupAttention, NothingGoesOutUnsignedOrWithoutAGroup)
{
    const auto sentCount = [] {
        return requestCount("sessiongroupattentionmessage") + requestCount("attentionmessagemanagement")
               + requestCount("sessiongrouptopmessageconfirm") + requestCount("sessiongrouptopmessagequery")
               + requestCount("externalapplications");
    };
    const int before = sentCount();
    const auto everyRequest = [&](const QString &group) {
        return QStringList{manager->getGroupAttentionMessages(group, 1, 20),
                           manager->setGroupAttentionMessage(group, 1, true),
                           manager->confirmGroupTopMessage(group, {1}), manager->getGroupTopMessages(group, 1, 4)}
            .join(QString());
    };
    EXPECT_TRUE(everyRequest(QString()).isEmpty());
    Xmpp::setSignedInUser(QString());
    EXPECT_TRUE(everyRequest(kGroup).isEmpty());
    EXPECT_TRUE(manager->requestWorkspace().isEmpty());
    Xmpp::setSignedInUser(account());
    signOut();
    EXPECT_TRUE(everyRequest(kGroup).isEmpty());
    EXPECT_TRUE(manager->requestWorkspace().isEmpty());
    ASSERT_TRUE(signIn());
    EXPECT_EQ(sentCount(), before);
}

}  // namespace
