#include "store_fixture.h"

#include "lang/langkeys.h"
#include "lang/langtext.h"
#include "xmpp/model/channel.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <memory>

using Xmpp::XmppPeerStorage;

namespace {

XmppPeerStorage *store() { return XmppPeerStorage::instance(); }

class PeerSearchTest : public StoreTest
{
protected:
    Xmpp::User *contact(const QString &id, const QString &nick, const QString &alias = QString(), float sortNumber = 0,
                        Xmpp::Peer::Switch showPhone = Xmpp::Peer::Off)
    {
        Xmpp::User record(id);
        record.setNickname(nick);
        if (!alias.isEmpty())
            record.setAlias(alias);
        record.setSortNumber(sortNumber);
        record.setShowPhone(showPhone);
        Xmpp::User *user = store()->addUser(record, false);
        // updateFrom may keep fields a record leaves empty; set them plainly.
        user->setAlias(alias);
        user->setSortNumber(sortNumber);
        user->setShowPhone(showPhone);
        store()->addContactId(id, false);
        return user;
    }
    static QStringList describe(const QList<Xmpp::PeerSearchResultPtr> &results)
    {
        QStringList out;
        for (const auto &result : results)
            for (const auto &match : result->matches)
                out << QStringLiteral("%1:%2:%3-%4").arg(result->name, match->label).arg(match->start).arg(match->end);
        return out;
    }
};

TEST_F(PeerSearchTest, SearchMatchesFieldsCaseSensitivelyInListOrder)
{
    contact(QStringLiteral("u2"), QStringLiteral("Anna"), QStringLiteral("Annie"));
    contact(QStringLiteral("u3"), QStringLiteral("Bob"), QString(), 0, Xmpp::Peer::Off);
    contact(QStringLiteral("u13800001111"), QStringLiteral("Carl"), QString(), 0, Xmpp::Peer::On);
    Xmpp::Group group(QStringLiteral("u2_1"));
    group.setNickname(QStringLiteral("Annual team"));
    group.setOwner(QStringLiteral("u3"));
    group.setMembers({QStringLiteral("u1001"), QStringLiteral("u3")});
    store()->addGroup(group, false);
    Xmpp::Channel channel(QStringLiteral("weather"));
    channel.setNickname(QStringLiteral("Ann weather"));
    store()->addChannel(channel, false);
    store()->addChannelId(QStringLiteral("weather"), false);

    EXPECT_TRUE(store()->search(QString()).isEmpty());
    const QString nick = langText(lng_profile_nickname), alias = langText(lng_profile_alias);
    EXPECT_EQ(describe(store()->search(QStringLiteral("Ann"))),
              (QStringList{QStringLiteral("u2:%1:0-3").arg(nick), QStringLiteral("u2:%1:0-3").arg(alias),
                           QStringLiteral("u2_1:%1:0-3").arg(langText(lng_profile_groupname)),
                           QStringLiteral("weather:%1:0-3").arg(langText(lng_channel_nickname))}));
    // The pinyin forms are lower case, so only a lower-case keyword meets them.
    EXPECT_TRUE(store()->search(QStringLiteral("ANNA")).isEmpty());
    EXPECT_EQ(describe(store()->search(QStringLiteral("anna"))).value(0), QStringLiteral("u2:%1:0-0").arg(nick));
    // The owner's names find the group.
    EXPECT_EQ(describe(store()->search(QStringLiteral("ob"))),
              (QStringList{QStringLiteral("u3:%1:1-3").arg(nick), QStringLiteral("u2_1:%1:1-3").arg(nick)}));
    // Phone numbers only of users who show theirs.
    EXPECT_EQ(store()->search(QStringLiteral("1380000")).size(), 1);
    store()->user(QStringLiteral("u13800001111"))->setShowPhone(Xmpp::Peer::Off);
    EXPECT_TRUE(store()->search(QStringLiteral("1380000")).isEmpty());
}

TEST_F(PeerSearchTest, UsersSortByNumberThenByText)
{
    contact(QStringLiteral("u10"), QStringLiteral("zed"), QString(), 0);
    contact(QStringLiteral("u11"), QStringLiteral("two"), QString(), 2.0f);
    contact(QStringLiteral("u12"), QStringLiteral("one"), QString(), 1.0f);
    contact(QStringLiteral("u13"), QStringLiteral("Alpha"), QString(), 0);
    EXPECT_EQ(store()->sortUserIds({QStringLiteral("u10"), QStringLiteral("u11"), QStringLiteral("u404"),
                                    QStringLiteral("u12"), QStringLiteral("u13")}),
              (QStringList{QStringLiteral("u12"), QStringLiteral("u11"), QStringLiteral("u13"), QStringLiteral("u10")}));
}

TEST_F(PeerSearchTest, MemberNamesPreferAliasThenGroupNicknameThenNickname)
{
    contact(QStringLiteral("u2"), QStringLiteral("Anna"), QStringLiteral("Annie"));
    contact(QStringLiteral("u3"), QStringLiteral("Bob"));
    contact(QStringLiteral("u4"), QStringLiteral("Cid"));
    Xmpp::Group group(QStringLiteral("u2_1"));
    group.setNickname(QStringLiteral("team"));
    group.setMembers({QStringLiteral("u1001"), QStringLiteral("u2"), QStringLiteral("u3")});
    group.setMemberNicks({{QStringLiteral("u2"), QStringLiteral("A in team")}, {QStringLiteral("u3"), QStringLiteral("B in team")}});
    store()->addGroup(group, false);

    EXPECT_EQ(store()->memberName(QStringLiteral("u2_1"), QStringLiteral("u2")), QStringLiteral("Annie"));
    EXPECT_EQ(store()->memberName(QStringLiteral("u2_1"), QStringLiteral("u3")), QStringLiteral("B in team"));
    EXPECT_EQ(store()->memberName(QStringLiteral("u2_1"), QStringLiteral("u4")), QStringLiteral("Cid"));
    EXPECT_EQ(store()->memberDisplayName(QStringLiteral("u2_1"), QStringLiteral("u3")), QStringLiteral("B in team"));
    EXPECT_TRUE(store()->memberName(QStringLiteral("u9_9"), QStringLiteral("u2")).isEmpty());
    EXPECT_TRUE(store()->memberSortText(QStringLiteral("u2_1"), QStringLiteral("u4")).isEmpty());
    EXPECT_FALSE(store()->memberSortText(QStringLiteral("u2_1"), QStringLiteral("u3")).isEmpty());
}

}  // namespace
