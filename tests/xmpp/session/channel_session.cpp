/*
 * Gives the channel and bot tests a seeded server, a local database per test and a readable record
 * of what the manager signals. The suite set-up seeds the server once; each test then opens a
 * database in a subfolder of its own and starts with cleared peer and message stores. Requests are
 * checked from the server's side, by reading its table of received stanzas and decoding the
 * payload. SessionSignals writes each signal as a text line in order of arrival, so it must exist
 * before the answer it is meant to catch. The lines begin with the signal's name, which the
 * waiting and counting methods match as a prefix.
 */
#include "channel_session.h"

#include "storage/localdatabase.h"
#include "storage/storagepaths.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/usersettings.h"

#include <QDir>
#include <QJsonObject>

// Owned by the suite: made in its set-up, deleted in its tear-down and shared by the tests in
// between, each in a subfolder.
QTemporaryDir *ChannelSession::folder = nullptr;
// Keeps the outcome of the seeding, which runs before any test, until SetUp can report it for each
// test.
bool ChannelSession::seeded = false;

namespace {

QJsonObject article(const char *title, qint64 updateTime, const QJsonValue &forwarding, bool top)
{
    QJsonObject object{{"title", title}, {"digest", QStringLiteral("%1 in short").arg(title)}, {"top", top}};
    // A negative time leaves the field out, as the -1 of r1 does; 0 would be written as a time.
    if (updateTime >= 0)
        object.insert("update_time", updateTime);
    if (!forwarding.isUndefined())
        object.insert("allow_forwarding", forwarding);
    return object;
}

}  // namespace

void ChannelSession::SetUpTestSuite()
{
    // The base comes first, as the server seeded below has to be there already.
    OrgSession::SetUpTestSuite();
    folder = new QTemporaryDir;
    // The tests repeat these values word for word. Two names with "Research" give the search by
    // part its two hits, the times 20 and 10 and the missing one give the history its order r2,
    // r3, r1, and bot_closed is the bot that neither a name search nor a subscription may reach.
    seeded = server->seed(QJsonObject{
        {"channels",
         QJsonObject{{"c3", QJsonObject{{"name", "Research notes"},
                                        {"articles", QJsonObject{{"r1", article("Lenses", -1, QJsonValue(), true)},
                                                                 {"r2", article("Mirrors", 20, false, false)},
                                                                 {"r3", article("Prisms", 10, true, true)}}}}},
                     {"c4", QJsonObject{{"name", "Research archive"}}}}},
        {"bots",
         QJsonObject{{"bot_menu", QJsonObject{{"name", "Menu bot"}, {"bot_id", "menu"}, {"versioncode", 5},
                                              {"menu", QJsonArray{QJsonObject{{"name", "Site"}, {"type", 0},
                                                                              {"content", "https://menu.test"}},
                                                                  QJsonObject{{"name", "Ping"}, {"type", 1},
                                                                              {"content", "ping"}}}}}},
                     {"bot_closed", QJsonObject{{"name", "Closed bot"}, {"public", false}}}}}});
}

void ChannelSession::TearDownTestSuite()
{
    delete folder;
    // Reset so that the next suite built on this fixture starts without a pointer to a deleted
    // folder.
    folder = nullptr;
    OrgSession::TearDownTestSuite();
}

void ChannelSession::SetUp()
{
    OrgSession::SetUp();
    // A failed seeding or a missing folder ends the test here with its cause, before it shows up
    // as an odd search result.
    ASSERT_TRUE(seeded);
    ASSERT_TRUE(folder->isValid());
    XmppServerInfo::instance()->xmppDomain = server->domain();
    // A folder of its own per test: stored messages and lists start empty.
    const QString name = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ASSERT_TRUE(QDir(folder->path()).mkpath(name));
    // Set before the database is opened, so that it is made in the folder of this test.
    Local::setWorkingDir(folder->path() + QLatin1Char('/') + name + QLatin1Char('/'));
    // The database belongs to the signed-in user and opens with a fixed key of 32 bytes, so a base
    // set-up that gives a current user has to come before it.
    ASSERT_TRUE(Local::openDb(Xmpp::currentUserJid(), QByteArray(32, '\x5a')));
    // Both stores are single instances that outlive a test and would otherwise still hold the
    // peers and messages of the one before.
    Xmpp::XmppPeerStorage::instance()->clear();
    Xmpp::XmppMessageStorage::instance()->clear();
}

void ChannelSession::TearDown()
{
    // Undoes SetUp in reverse: the stores are emptied while the database is still open, and the
    // base goes last.
    Xmpp::XmppMessageStorage::instance()->clear();
    Xmpp::XmppPeerStorage::instance()->clear();
    Local::closeDb();
    OrgSession::TearDown();
}

namespace {

// The stanzas of the received table whose payload element has the name.
QVector<QDomElement> received(DevServer &server, const QString &element)
{
    QVector<QDomElement> found;
    const QJsonArray rows = server.rows(QStringLiteral("received"));
    // The blank after the name keeps longer element names out: "<querybot " doesn't match
    // "<querybotlist ". It also means that the element must carry an attribute, such as its
    // namespace, to be found.
    const QString opening = QLatin1Char('<') + element + QLatin1Char(' ');
    for (const QJsonValue &row : rows) {
        const QString stanza = row.toObject().value("stanza").toString();
        if (!stanza.contains(opening))
            continue;
        QDomDocument document;
        // A stanza that can't be parsed is left out, so the result can be shorter than the number
        // of rows that match.
        if (document.setContent(stanza, true))
            found << document.documentElement();
    }
    return found;
}

}  // namespace

// Fills the request from the newest stanza with this element by decoding the base64 text in its
// "req" child. Returns false if there is no such stanza or the bytes don't parse; in the first
// case the request is left untouched.
bool ChannelSession::lastRequest(const QString &element, google::protobuf::MessageLite *request)
{
    const QVector<QDomElement> found = received(*server, element);
    if (found.isEmpty())
        return false;
    const QDomElement payload = found.last().firstChildElement(element);
    const QByteArray bytes = QByteArray::fromBase64(payload.firstChildElement("req").text().toLatin1());
    return request->ParseFromArray(bytes.constData(), bytes.size());
}

// Counts what the server's table holds, whoever sent it, so a test compares it with a count taken
// earlier.
int ChannelSession::requestCount(const QString &element) { return received(*server, element).size(); }

// Each small factory below makes a slot for one form of signal and puts the signal's name in front
// of the line. The recorder is the context of all connections, so they end with it, and one made
// inside a loop gets nothing from later rows.
SessionSignals::SessionSignals(Xmpp::XmppManager *manager)
{
    using M = Xmpp::XmppManager;
    auto record = [this](const QString &line) { lines << line; };
    // Leaves out the request id, which differs from call to call and would make the line
    // impossible to compare. The key "fed" with one bot found twice gives "searchBotResult fed
    // [bot_fed,bot_fed] 0 ".
    const auto search = [record](const char *name) {
        return [record, name](const QString &, const QString &key, const QStringList &ids, int code,
                              const QString &info) {
            record(QStringLiteral("%1 %2 [%3] %4 %5").arg(QLatin1String(name), key, ids.join(','), QString::number(code), info));
        };
    };
    const auto change = [record](const char *name) {
        return [record, name](const QString &id, int code, const QString &info) {
            record(QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(name), id, QString::number(code), info));
        };
    };
    // Takes the first argument alone; Qt lets a slot have fewer arguments than its signal and
    // drops the rest.
    const auto named = [record](const char *name) {
        return [record, name](const QString &id) { record(QStringLiteral("%1 %2").arg(QLatin1String(name), id)); };
    };
    const auto plain = [record](const char *name) { return [record, name] { record(QLatin1String(name)); }; };
    connect(manager, &M::searchChannelResult, this, search("searchChannelResult"));
    connect(manager, &M::searchBotResult, this, search("searchBotResult"));
    connect(manager, &M::subscribeChannelResult, this, change("subscribeChannelResult"));
    connect(manager, &M::unsubscribeChannelResult, this, change("unsubscribeChannelResult"));
    connect(manager, &M::subscribeBotResult, this, change("subscribeBotResult"));
    connect(manager, &M::unsubscribeBotResult, this, change("unsubscribeBotResult"));
    connect(manager, &M::peersChannelsAdded, this, named("peersChannelsAdded"));
    connect(manager, &M::peersChannelsUpdated, this, named("peersChannelsUpdated"));
    connect(manager, &M::peersBotsAdded, this, named("peersBotsAdded"));
    connect(manager, &M::peersBotsUpdated, this, named("peersBotsUpdated"));
    connect(manager, &M::peersSubscribedChannelsUpdated, this, plain("peersSubscribedChannelsUpdated"));
    connect(manager, &M::peersSubscribedBotsUpdated, this, plain("peersSubscribedBotsUpdated"));
    connect(manager, &M::peersSubscribedBotsAdded, this, named("peersSubscribedBotsAdded"));
    connect(manager, &M::peersSubscribedBotsRemoved, this, named("peersSubscribedBotsRemoved"));
    connect(manager, &M::fetchAllBotInfoResult, this, [record](const QString &, int code, const QString &) {
        record(QStringLiteral("fetchAllBotInfoResult %1").arg(code));
    });
    // The article texts are too long for a line, so they are kept aside and the line gives their
    // number. They are stored before the line is added, so they are there once a wait has seen it.
    connect(manager, &M::queryChannelArticleHistoryResult, this,
            [this, record](const QString &, const QString &channel, const QStringList &articles, qulonglong total,
                           int code, const QString &info) {
                historyArticles = articles;
                record(QStringLiteral("queryChannelArticleHistoryResult %1 %2 %3 %4 %5")
                           .arg(channel).arg(articles.size()).arg(total).arg(code).arg(info));
            });
    connect(manager, &M::queryChannelTopArticleResult, this,
            [this, record](const QString &, const QString &json, qulonglong total, int code, const QString &info) {
                topArticles = json;
                record(QStringLiteral("queryChannelTopArticleResult %1 %2 %3").arg(total).arg(code).arg(info));
            });
    connect(manager, &M::getGroupAttentionMsgsFailed, this, named("getGroupAttentionMsgsFailed"));
    // The last word is "all" or "more", after the flag of the signal.
    connect(manager, &M::getGroupAttentionMsgsReceived, this,
            [record](const QString &, const QString &group, const QStringList &uids, bool all) {
                record(QStringLiteral("getGroupAttentionMsgsReceived %1 [%2] %3")
                           .arg(group, uids.join(','), all ? "all" : "more"));
            });
    connect(manager, &M::msgAttentionChanged, this, [record](const QString &group, const QString &uid) {
        record(QStringLiteral("msgAttentionChanged %1 %2").arg(group, uid));
    });
    connect(manager, &M::groupTopConfirmed, this, named("groupTopConfirmed"));
    connect(manager, &M::getGroupTopMsgsFailed, this, named("getGroupTopMsgsFailed"));
    // Latin-1 turns each byte into one character, so the content can be compared as text without
    // loss.
    connect(manager, &M::getGroupTopMsgsReceived, this, [record](const QString &id, const QByteArray &content) {
        record(QStringLiteral("getGroupTopMsgsReceived %1 %2").arg(id, QString::fromLatin1(content)));
    });
    connect(manager, &M::requestWorkspaceFailed, this, named("requestWorkspaceFailed"));
    connect(manager, &M::requestWorkspaceReceived, this, [record](const QString &id, const QByteArray &content) {
        record(QStringLiteral("requestWorkspaceReceived %1 %2").arg(id, QString::fromLatin1(content)));
    });
}

// Returns at once if a matching line is already there, and false when the time runs out. To wait
// for a second answer of the same name, clear the lines or use a new recorder.
bool SessionSignals::waitFor(const QString &prefix, int timeoutMs) const
{
    return waitUntil([&] { return count(prefix) > 0; }, timeoutMs);
}

// Matches the start of a line, so "peersBotsUpdated" counts the signals for all bots and
// "peersBotsUpdated bot_fed" those for one, along with ids that merely begin like it.
int SessionSignals::count(const QString &prefix) const
{
    int found = 0;
    for (const QString &line : lines)
        found += line.startsWith(prefix) ? 1 : 0;
    return found;
}

// Without a match the result is an empty string, so a comparison fails with a readable message
// instead of a crash.
QString SessionSignals::first(const QString &prefix) const
{
    for (const QString &line : lines)
        if (line.startsWith(prefix))
            return line;
    return QString();
}

// Google Test finds this by the type of the argument and uses it in failure messages, which then
// show the text itself and not its single characters.
void PrintTo(const QString &text, std::ostream *out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QStringList &texts, std::ostream *out) { *out << '[' << texts.join(", ").toStdString() << ']'; }
