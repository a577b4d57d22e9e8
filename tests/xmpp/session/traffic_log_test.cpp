// What the traffic log keeps of the organisation's answers when payloads are
// logged for debugging: answers built as the server sends them, through the
// logger the session attaches.
#include "core/working_folder.h"
#include "kxmpp/kxmpplogger.h"
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/model/addressing.h"
#include "xmpp/session/trafficlog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each half of each key gets its own filler byte, repeated 32 times, so both the public and the
// private parts reach the serialized answer. A half left unset would be absent from it, and the
// tests could say nothing about that half.
void fillPrivateBundle(E2EKeysPrivateBundle *bundle)
{
    bundle->mutable_identitykey()->set_publickey(std::string(32, 'I'));
    bundle->mutable_identitykey()->set_privatekey(std::string(32, '\x11'));
    bundle->mutable_signedkey()->set_publickey(std::string(32, 'S'));
    bundle->mutable_signedkey()->set_privatekey(std::string(32, '\x22'));
    E2EOneTimeKey *oneTime = bundle->add_onetimeprekeys();
    oneTime->set_publickey(std::string(32, 'O'));
    oneTime->set_privatekey(std::string(32, '\x33'));
}

// The three answers share this group at different depths: the account sync puts it straight into
// its list of added groups, the other two wrap it in a search entry.
void fillGroup(MucRoomInfo *room)
{
    room->set_mucroommname("g1");
    room->set_versioncode(3);
    room->set_subject("team");
    room->set_owner("u1");
    fillPrivateBundle(room->mutable_privatekeybundle());
}

QByteArray accountSyncAnswer()
{
    AllSyncResponse answer;
    answer.mutable_result()->set_return_code(0);
    answer.mutable_result()->set_description("ok");
    MucRoomSyncResponse *groups = answer.mutable_mucroomsyncresponse();
    groups->set_versioncode(3);
    fillGroup(groups->add_addmucrooms());
    return Protobuf::serializeToBytes(answer);
}

QByteArray publicGroupsAnswer()
{
    PublicMucGetResponse answer;
    answer.mutable_result()->set_return_code(0);
    answer.mutable_result()->set_description("ok");
    answer.set_totalcount(1);
    MucroomBasicSearchInfo *found = answer.add_publicmuclist();
    fillGroup(found->mutable_mucroom());
    found->set_ismember(true);
    found->mutable_owner()->set_username("u1");
    return Protobuf::serializeToBytes(answer);
}

QByteArray groupSearchAnswer()
{
    MucroomBasicGetResponse answer;
    answer.mutable_result()->set_return_code(0);
    answer.mutable_result()->set_description("ok");
    MucroomBasicSearchInfo *found = answer.add_mucrooms();
    fillGroup(found->mutable_mucroom());
    found->set_ismember(true);
    found->mutable_owner()->set_username("u1");
    return Protobuf::serializeToBytes(answer);
}

// The organisation's answer: the request's element in its namespace, the
// protobuf answer in base64 in its "result" child.
QString answerStanza(const QString &element, const QByteArray &answer)
{
    // The element name fills %1 in three places, the id and both tags, and ends the namespace as
    // well. The values go into one arg call, which replaces them in a single pass, and base64 has
    // no character that needs escaping in XML text.
    return QStringLiteral("<iq type='result' id='a-%1' from='d' to='u1@d/desktop'><%1 xmlns='%2'><result>%3</result>"
                          "</%1></iq>")
        .arg(element, Xmpp::customNamespace(QStringLiteral("/protocol/xmpp/iq/") + element),
             QString::fromLatin1(answer.toBase64()));
}

// Every piece of the base64 text that stands for the same bytes wherever it
// is found.
bool holdsAnyPiece(const QString &text, const QString &base64)
{
    // Sixteen characters stand for 12 bytes, and steps of 4 follow the groups of 3 bytes that
    // base64 encodes together. A leftover run of 19 characters is found wherever it was cut, since
    // at most 3 of them come before the next step. A text of 24 characters gives the pieces at 0,
    // 4 and 8; one shorter than 16 gives none, and the result is false.
    constexpr int kPiece = 16;
    for (int at = 0; at + kPiece <= base64.size(); at += 4) {
        if (text.contains(base64.mid(at, kPiece)))
            return true;
    }
    return false;
}

class TrafficLogPayloads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        previous = workingFolder();
        // The slash is part of the setting; written() joins the same folder, a slash and the log's
        // relative path to find the file.
        setWorkingFolder(folder.path() + QLatin1Char('/'));
    }
    // Puts the former folder back, as the setting outlives the fixture.
    void TearDown() override { setWorkingFolder(previous); }

    // Logs the stanzas in order as received ones and returns the file's text, or an empty string
    // when the file can't be opened. The fixed start gives the logger and the reader the same
    // path.
    QString written(const QStringList &received)
    {
        const QDateTime start(QDate(2025, 3, 3), QTime(9, 5));
        {
            // The logger has a scope of its own, so it is destroyed before the file is read.
            KXmppLogger logger;
            Xmpp::attachTrafficLog(logger, start, true);
            for (const QString &stanza : received)
                logger.log(KXmppLogger::ReceivedMessage, stanza);
        }
        QFile file(folder.path() + QLatin1Char('/') + Xmpp::trafficLogPath(start));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QString text = QString::fromUtf8(file.readAll());
        // The next call uses the same start and so the same path; without the removal an earlier
        // answer's text could still be there and decide the checks.
        file.remove();
        return text;
    }

    QTemporaryDir folder;
    QString previous;
};

// The account sync and the group directory's pages and search carry the
// private key bundles of the account's groups: none of their bytes may be
// kept, while what the setting is for (bodies, other payloads) stays.
TEST_F(TrafficLogPayloads, AnswersCarryingGroupsPrivateBundlesKeepNoneOfThem)
{
    const struct {
        const char *element;
        QByteArray answer;
    } answers[] = {
        {"allinfosync", accountSyncAnswer()},
        {"publicmuc", publicGroupsAnswer()},
        {"mucroombasic", groupSearchAnswer()},
    };
    // This is base64 already: it is decoded for answerStanza, which encodes it again, so the log
    // must show these very characters.
    const QString ordinary = QStringLiteral("aGVsbG8gZnJvbSB0aGUgY2hhbm5lbA==");
    for (const auto &a : answers) {
        const QString element = QString::fromLatin1(a.element);
        // The answer with the bundle comes first and two ordinary stanzas follow, so leaving out
        // its payload must not touch what is logged after it.
        const QString text = written({answerStanza(element, a.answer),
                                      "<message from='p1@d/x' to='u1@d/desktop' type='chat' id='m1'>"
                                      "<body>see you at noon</body></message>",
                                      answerStanza(QStringLiteral("channelarticlehistory"),
                                                   QByteArray::fromBase64(ordinary.toLatin1()))});
        // Has to come before the search for pieces, which an empty text would pass.
        ASSERT_FALSE(text.isEmpty()) << a.element;
        const QString base64 = QString::fromLatin1(a.answer.toBase64());
        EXPECT_FALSE(holdsAnyPiece(text, base64)) << a.element << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral(" RECEIVED <iq type='result' id='a-") + element)) << a.element;
        EXPECT_TRUE(text.contains("<" + element + " xmlns=")) << a.element;
        EXPECT_TRUE(text.contains(QStringLiteral("<body>see you at noon</body>"))) << a.element;
        EXPECT_TRUE(text.contains("<result>" + ordinary + "</result>")) << a.element;
    }
}

// A presence the server pushes, one property of that name holding the
// base64 text.
QString propertyPush(const QString &property, const QByteArray &payload)
{
    return QStringLiteral("<presence from='d' to='u1@d/desktop'>"
                          "<properties xmlns='http://www.jivesoftware.com/xmlns/xmpp/properties'><property>"
                          "<name>%1</name><value type='string'>%2</value></property></properties></presence>")
        .arg(property, QString::fromLatin1(payload.toBase64()));
}

// The push of the account's private settings carries the secret pattern of
// the app lock; a friend's public update is an ordinary payload.
TEST_F(TrafficLogPayloads, PrivateSettingsPushKeepsNoneOfItsValue)
{
    UserPrivateSyncResponse settings;
    settings.set_username("u1");
    settings.set_versioncode(4);
    settings.set_applock(PATTERN_LOCK);
    settings.set_applockpattern("1-5-9-6-3-2");
    const QByteArray privateBytes = Protobuf::serializeToBytes(settings);
    UserPublicPresenceMessage update;
    update.set_username("p1");
    update.set_userversioncode(2);
    update.set_friendsversioncode(1);
    const QByteArray publicBytes = Protobuf::serializeToBytes(update);

    // The two pushes are built alike and differ in the property name and the value, so the name
    // has to decide which value is kept.
    const QString text = written({propertyPush(QStringLiteral("presence.privateprop.update.info"), privateBytes),
                                  propertyPush(QStringLiteral("presence.prop.update.info"), publicBytes)});
    ASSERT_FALSE(text.isEmpty());
    EXPECT_FALSE(holdsAnyPiece(text, QString::fromLatin1(privateBytes.toBase64()))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("<name>presence.privateprop.update.info</name>"))) << text.toStdString();
    EXPECT_TRUE(text.contains("<value type='string'>" + QString::fromLatin1(publicBytes.toBase64()) + "</value>"))
        << text.toStdString();
}

}  // namespace
