// Every custom IQ class on the wire: its IQ type, its element and its
// namespace made from the deployment's namespace base, checked against the
// organisation's exchange table; and the values the classes keep for their
// result slots.
#include "customiqmakers.h"

#include "xmpp/model/addressing.h"

#include <QXmlStreamWriter>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace {

// One row of the table: the IQ type, the name of the child element and the path that follows the
// namespace base. Element and path are both null for an IQ that goes out without a child.
struct Exchange
{
    const char *type;
    const char *element;
    const char *path;
};

// The organisation's exchanges, by class (and operation kind).
const std::map<std::string, Exchange> &exchanges()
{
    // The keys must match the names in the list of makers letter for letter, with the operation
    // kind after two colons where one class has several. The type follows the exchange and not the
    // sense of the name: DeleteSessionIq, for example, is a get. Several classes may share one
    // element and differ by the part of the path after the hash sign, as the vote classes do, and
    // a few, such as SetUserPublic and SetDepartment, share the whole row.
    static const std::map<std::string, Exchange> table = {
        {"SyncConfigIQ", {"get", "allinfosync", "/protocol/xmpp/iq/allinfosync"}},
        {"ChangedMessageSync", {"get", "changedmessagesync", "/protocol/xmpp/iq/changedmessagesync"}},
        {"MyKeyBundleQuery", {"get", "keysbundlequery", "/protocol/xmpp/iq/keysbundlequery"}},
        {"FriendKeyBundleQuery", {"get", "friendkeysbundlequery", "/protocol/xmpp/iq/friendkeysbundlequery"}},
        {"MucroomKeyBundleQuery", {"get", "mucroomkeysbundlequery", "/protocol/xmpp/iq/mucroomkeysbundlequery"}},
        {"SyncAllBotsInfo", {"get", "allbotsinfosync", "/protocol/xmpp/iq/allbotsinfosync"}},
        {"MucVideoInvite", {"set", "mcuinviterequest", "/protocol/xmpp/iq/mcuinviterequest"}},
        {"CreateGroupVote", {"set", "mucvote", "/protocol/xmpp/iq/mucvote#create"}},
        {"QueryGroupVote", {"get", "mucvote", "/protocol/xmpp/iq/mucvote#query"}},
        {"QueryGroupVoteList", {"get", "mucvote", "/protocol/xmpp/iq/mucvote#list"}},
        {"PollerGroupVote", {"set", "mucvote", "/protocol/xmpp/iq/mucvote#vote"}},
        {"CloseGroupVote", {"set", "mucvote", "/protocol/xmpp/iq/mucvote#close"}},
        {"DeleteGroupVote", {"set", "mucvote", "/protocol/xmpp/iq/mucvote#delete"}},
        {"CreateGroupReview", {"set", "mucreview", "/protocol/xmpp/iq/mucreview#create"}},
        {"QueryGroupReviewList", {"get", "mucreview", "/protocol/xmpp/iq/mucreview#list"}},
        {"QueryGroupReview", {"get", "mucreview", "/protocol/xmpp/iq/mucreview#query"}},
        {"SubmitGroupReview", {"set", "mucreview", "/protocol/xmpp/iq/mucreview#review"}},
        {"CloseGroupReview", {"set", "mucreview", "/protocol/xmpp/iq/mucreview#close"}},
        {"DeleteGroupReview", {"set", "mucreview", "/protocol/xmpp/iq/mucreview#delete"}},
        {"SearchChannelByKey", {"get", "querychannel", "/protocol/xmpp/iq/querychannel"}},
        {"SubscribeChannel", {"set", "subscribechannel", "/protocol/xmpp/iq/subscribechannel"}},
        {"UnsubscribeChannel", {"set", "unsubscribechannel", "/protocol/xmpp/iq/unsubscribechannel"}},
        {"SearchBotByKey", {"get", "querybot", "/protocol/xmpp/iq/querybot"}},
        {"SubscribeBot", {"set", "subscribebot", "/protocol/xmpp/iq/subscribebot"}},
        {"UnsubscribeBot", {"set", "unsubscribebot", "/protocol/xmpp/iq/unsubscribebot"}},
        {"ChannelHistoryQuery", {"get", "channelarticlehistory", "/protocol/xmpp/iq/channelarticlehistory"}},
        {"ChannelTopArticleQuery", {"get", "toparticle", "/protocol/xmpp/iq/toparticle"}},
        {"PublicPeerQuery::PublicUsers", {"get", "publicuser", "/protocol/xmpp/iq/publicuser"}},
        {"PublicPeerQuery::PublicGroups", {"get", "publicmuc", "/protocol/xmpp/iq/publicmuc"}},
        {"PublicPeerQuery::SessionFiles", {"get", "messagemanagement", "/protocol/xmpp/iq/messagemanagement"}},
        {"CloudFileQuery", {"get", "capacitymanagement", "/protocol/xmpp/iq/capacitymanagement"}},
        {"SetUserPublic", {"set", "userpublicinfo", "/protocol/xmpp/iq/userpublicinfo"}},
        {"VelkIDSetMessage", {"set", "userpublicinfo", "/protocol/xmpp/iq/userpublicinfo"}},
        {"GroupPropertySetMessage", {"set", "mucroom", "/protocol/xmpp/iq/mucroom#updatenew"}},
        {"GroupVelkIDSetMessage", {"set", "mucroom", "/protocol/xmpp/iq/mucroom#updatenew"}},
        {"AutoAddUser", {"set", "addfriend", "/protocol/xmpp/iq/addfriend"}},
        {"SetDepartment", {"set", "userpublicinfo", "/protocol/xmpp/iq/userpublicinfo"}},
        {"SetDepartmentGroup", {"set", "userpublicinfo", "/protocol/xmpp/iq/userpublicinfo"}},
        {"operateVskeyIq::Create", {"get", "createvskeydata", "/protocol/xmpp/iq/createvskeydata"}},
        {"operateVskeyIq::Remove", {"get", "removevskeydata", "/protocol/xmpp/iq/removevskeydata"}},
        {"operateVskeyIq::Update", {"get", "updatevskeydata", "/protocol/xmpp/iq/updatevskeydata"}},
        {"operateVskeyIq::Query", {"get", "queryvskeydata", "/protocol/xmpp/iq/queryvskeydata"}},
        {"operateVskeyIq::NoOperation", {"get", nullptr, nullptr}},
        {"VelkCloudCreateCategory", {"set", "peltodirectorycreate", "/protocol/xmpp/iq/peltodirectorycreate"}},
        {"VelkCloudQueryCategory", {"get", "peltodirectoryquery", "/protocol/xmpp/iq/peltodirectoryquery"}},
        {"VelkCloudDeleteCategory", {"set", "peltodirectorydelete", "/protocol/xmpp/iq/peltodirectorydelete"}},
        {"VelkCloudModifyCategory", {"set", "peltodirectorymodify", "/protocol/xmpp/iq/peltodirectorymodify"}},
        {"VelkCloudSetCategoryMsg", {"set", "peltomessageset", "/protocol/xmpp/iq/peltomessageset"}},
        {"VelkCloudQueryCategoryMsg",
         {"get", "peltomessagedirectoryquery", "/protocol/xmpp/iq/peltomessagedirectoryquery"}},
        {"DepartmentPublicPeerQuery", {"get", "publicuserdepartment", "/protocol/xmpp/iq/publicuserdepartment"}},
        {"SeaweedfsSessionCapacityQuery", {"get", "seaweedfscapacity", "/protocol/xmpp/iq/seaweedfscapacity"}},
        {"SeaweedfsUploadTokenRequest",
         {"get", "seaweedfschunksuploadtoken", "/protocol/xmpp/iq/seaweedfschunksuploadtoken"}},
        {"requestUploadTokenIq", {"get", "uploadtoken", "/protocol/xmpp/iq/uploadtoken"}},
        {"GroupAttentionMsgsGetIQ",
         {"get", "sessiongroupattentionmessage", "/protocol/xmpp/iq/sessiongroupattentionmessage"}},
        {"GroupAttentionMsgSetIQ",
         {"set", "attentionmessagemanagement", "/protocol/xmpp/iq/attentionmessagemanagement"}},
        {"GroupTopMsgConfirmIQ",
         {"set", "sessiongrouptopmessageconfirm", "/protocol/xmpp/iq/sessiongrouptopmessageconfirm"}},
        {"GroupTopMsgsGetIQ", {"get", "sessiongrouptopmessagequery", "/protocol/xmpp/iq/sessiongrouptopmessagequery"}},
        {"RequestWorkspaceIQ", {"get", "externalapplications", "/protocol/xmpp/iq/externalapplications"}},
        {"ChatMsgReqeustIq", {"get", "sessionmessage", "/protocol/xmpp/iq/sessionmessage"}},
        {"ChatMsgStatusReqeustIq", {"get", "sessionmessagestatus", "/protocol/xmpp/iq/sessionmessagestatus"}},
        {"DeleteSessionIq", {"get", "session", "/protocol/xmpp/iq/session#delete"}},
        {"CleanSessionUnreadIq", {"get", "session", "/protocol/xmpp/iq/session#cleanunread"}},
        {"DeleteSessionMsgsIq", {"get", "singlechatmessage", "/protocol/xmpp/iq/singlechatmessage#delete"}},
    };
    return table;
}

// Returns the stanza as it is written, so the tests compare exact text: the order of the
// attributes, an empty element and the absence of extra whitespace all count.
QString xmlOf(const KXmppStanza &stanza)
{
    QString text;
    QXmlStreamWriter writer(&text);
    stanza.toXml(&writer);
    return text;
}

// The namespace base is a setting for the whole process, not for one object, which is why the
// tests that change it need a common fixture.
class CustomIqClasses : public ::testing::Test
{
protected:
    // Runs after every test of the fixture, also after one that a failed ASSERT cut short, so a
    // base set by one test does not reach the tests that follow.
    void TearDown() override { Xmpp::setCustomNamespaceBase(QStringLiteral("http://im.tarnovelix.com")); }
};

TEST_F(CustomIqClasses, EveryClassWritesItsExchangeUnderTheNamespaceBaseOfTheSetting)
{
    // Differs from the base that TearDown sets, so a class with a fixed namespace of its own would
    // be noticed.
    Xmpp::setCustomNamespaceBase(QStringLiteral("https://chat.example.org"));
    // A copy from which each class found is removed. Whatever is left at the end is an exchange
    // that no maker covers, so the list and the table are checked against each other in both
    // directions.
    std::map<std::string, Exchange> unseen = exchanges();
    for (const CustomIqMaker &maker : customIqMakers) {
        SCOPED_TRACE(maker.name);
        const auto row = unseen.find(maker.name);
        // Also fails when the list names a class twice, because its row was removed the first
        // time. The ASSERT ends the test here, since the iterator must not be used when nothing
        // was found.
        ASSERT_NE(row, unseen.end()) << "a class the exchange table does not know";
        // Copied before the erase below, which makes the iterator invalid.
        const Exchange exchange = row->second;
        unseen.erase(row);

        std::unique_ptr<Xmpp::ProtoBufBaseIQ> iq(maker.make());
        // A fixed id and request text are set from outside, so the expected text does not depend
        // on what the individual constructors fill in.
        iq->setId(QStringLiteral("q7"));
        iq->setRequestText(QStringLiteral("CAE="));
        QString expected = QStringLiteral("<iq id=\"q7\" type=\"%1\"").arg(QLatin1String(exchange.type));
        // An IQ without an operation closes at once, and the request text set above does not
        // appear in the output.
        if (exchange.element == nullptr) {
            expected += QStringLiteral("/>");
        } else {
            // The first placeholder occurs twice, for the opening and the closing name.
            // SyncConfigIQ, for example, gives the element allinfosync, whose namespace is the
            // base followed by /protocol/xmpp/iq/allinfosync.
            expected += QStringLiteral("><%1 xmlns=\"https://chat.example.org%2\"><req>CAE=</req></%1></iq>")
                            .arg(QLatin1String(exchange.element), QLatin1String(exchange.path));
        }
        EXPECT_EQ(xmlOf(*iq), expected);
    }
    // Reports all the rows that are left, not just the first, because ADD_FAILURE lets the loop go
    // on.
    for (const auto &row : unseen)
        ADD_FAILURE() << "no class for " << row.first;
}

TEST_F(CustomIqClasses, TheNamespaceFollowsABaseChangedLaterAndAnEmptyRequestIsAnEmptyReq)
{
    Xmpp::setCustomNamespaceBase(QStringLiteral("http://a.test"));
    // Built before the base changes and looked at afterwards: its namespace has to remain the one
    // from the time of its construction, while the second object takes the new base.
    const Xmpp::MyKeyBundleQuery first(0);
    Xmpp::setCustomNamespaceBase(QStringLiteral("http://b.test"));
    Xmpp::MyKeyBundleQuery second(1);
    second.setId(QStringLiteral("k"));
    EXPECT_EQ(first.elementNamespace(), QStringLiteral("http://a.test/protocol/xmpp/iq/keysbundlequery"));
    // The own key bundle query carries no request: its "req" goes out empty.
    EXPECT_EQ(xmlOf(second), QStringLiteral("<iq id=\"k\" type=\"get\"><keysbundlequery "
                                            "xmlns=\"http://b.test/protocol/xmpp/iq/keysbundlequery\">"
                                            "<req></req></keysbundlequery></iq>"));
}

TEST_F(CustomIqClasses, VoteAndReviewIdsKeepAllSixtyFourBits)
{
    // Bit 40 lies outside 32 bits, so an id that passes through a 32-bit integer anywhere would
    // come out as 5. The cast is needed because shifting a plain int that far is undefined.
    const quint64 id = (quint64(1) << 40) + 5;
    const QString group = QStringLiteral("u1001_1700000000");
    // Every class that carries an id is built as a temporary, and its id is copied into the array
    // before the temporary is gone.
    const quint64 kept[] = {
        Xmpp::QueryGroupVote(group, id).voteId(),     Xmpp::PollerGroupVote(group, id).voteId(),
        Xmpp::CloseGroupVote(group, id).voteId(),     Xmpp::DeleteGroupVote(group, id).voteId(),
        Xmpp::QueryGroupReview(group, id).reviewId(), Xmpp::SubmitGroupReview(group, id).reviewId(),
        Xmpp::CloseGroupReview(group, id).reviewId(), Xmpp::DeleteGroupReview(group, id).reviewId(),
    };
    for (quint64 value : kept)
        EXPECT_EQ(value, id);
    EXPECT_EQ(Xmpp::CloseGroupVote(group, id).groupName(), group);
}

TEST_F(CustomIqClasses, TheCloudNotesClassesKeepWhatTheResultSignalsCarryBack)
{
    // A vector exactly as passed, entries that are not sent included, and the
    // all-bits-set "from a chat" id.
    const QVector<qint32> seqNos = {5, 0, -3, 9};
    // All 64 bits are set, so a narrower field on the way would change this value.
    const quint64 fromChat = ~quint64(0);
    const Xmpp::VelkCloudSetCategoryMsg filing(77, seqNos, fromChat);
    EXPECT_EQ(filing.categoryId(), 77u);
    EXPECT_EQ(filing.seqNos(), seqNos);
    EXPECT_EQ(filing.fromId(), fromChat);
    const Xmpp::VelkCloudQueryCategoryMsg page(77, 48);
    EXPECT_EQ(page.index(), 48u);
    // Pins the page length, so a change to it has to be made here as well.
    EXPECT_EQ(Xmpp::VelkCloudQueryCategoryMsg::pageLength, 24);
}

TEST_F(CustomIqClasses, TheUploadTokenIqCallsItsOwnCopyOfTheCallback)
{
    // Declared outside the inner block, because the callback writes to it by reference after that
    // block has ended.
    QStringList calls;
    // Also outlives the block, which is the point of the test: the local callback is destroyed at
    // the closing brace, and the IQ is called after that.
    std::unique_ptr<Xmpp::requestUploadTokenIq> iq;
    {
        Xmpp::UploadTokenCallback callback = [&calls](bool success, const QString &token, int code,
                                                      const QString &text) {
            calls << QStringLiteral("%1 %2 %3 %4").arg(success).arg(token).arg(code).arg(text);
        };
        // The callback is passed by name and not moved. An IQ that kept a reference to it would be
        // left with a dangling one once the block ends.
        iq = std::make_unique<Xmpp::requestUploadTokenIq>(QStringLiteral("u1002"), callback);
    }
    (*iq)(false, QString(), -2, QStringLiteral("timed out"));
    // False is written as 0, and the empty token leaves two spaces in a row. Comparing the whole
    // list also shows that the callback ran exactly once.
    EXPECT_EQ(calls, QStringList{QStringLiteral("0  -2 timed out")});
    EXPECT_EQ(iq->receiver(), QStringLiteral("u1002"));
    // Without a callback the call does nothing.
    Xmpp::requestUploadTokenIq bare(QStringLiteral("u1002"), Xmpp::UploadTokenCallback());
    bare(true, QStringLiteral("t"), 0, QString());
}

}  // namespace
