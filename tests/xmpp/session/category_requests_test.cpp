// The cloud notes' categories against the local organisation server:
// create, list, rename, delete, filing notebook messages and paging through
// them, the name rule, and what the server refuses another account.

#include "org_session.h"

#include "support/log_capture.h"
#include "xmpp/store/messagestore.h"

#include "lang/langfill.h"

#include "protobuf/velkchat.pb.h"

#include <QJsonArray>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Xmpp::XmppManager;

// One shape for the answers of all the category signals, so that a test can wait for any of them
// in the same way. A field its signal does not carry keeps its default. The handlers fill it by
// position, as in Outcome{ok, id, info, seqNos, fromId}, so the order of the fields matters and a
// new one belongs at the end.
struct Outcome
{
    bool ok = false;
    qulonglong id = 0;
    QString info;
    QVector<Xmpp::SeqNo> seqNos;
    qulonglong fromId = 0;
    QVector<PeltoDirectory> categories;
    QStringList messageIds;
    qulonglong total = 0;
};

// Turns the manager's asynchronous signals into return values: each handler stores what it was
// told in outcome, and answer() waits for that and takes it out. There is one slot for all
// signals, so a test must have one request under way at a time; a second signal would overwrite
// the first.
class Categories : public OrgSession
{
protected:
    void SetUp() override
    {
        OrgSession::SetUp();
        auto take = [this](Outcome o) { outcome = o; };
        connect(&XmppManager::createVelkCloudCategoryResult, take);
        connect(&XmppManager::deleteVelkCloudCategoryResult, take);
        connect(&XmppManager::modifyVelkCloudCategoryResult, take);
        // The signals from here on have argument lists of their own, which the connect() helper
        // below cannot take.
        QObject::connect(manager, &XmppManager::queryVelkCloudCategoryResult, &scope,
                         [this](bool ok, const QVector<PeltoDirectory *> &records, const QString &info) {
                             Outcome o{ok, 0, info};
                             // The records arrive as bare pointers and this handler frees them, so
                             // each is copied into the outcome first. Another receiver of the
                             // signal could not use them after this one.
                             for (PeltoDirectory *record : records) {
                                 o.categories << *record;
                                 delete record;
                             }
                             outcome = o;
                         });
        QObject::connect(manager, &XmppManager::setVelkCloudCategoryMsgResult, &scope,
                         [this](bool ok, qulonglong id, const QVector<Xmpp::SeqNo> &seqNos, qulonglong fromId,
                                const QString &info) { outcome = Outcome{ok, id, info, seqNos, fromId}; });
        QObject::connect(manager, &XmppManager::queryVelkCloudCategoryMsgResult, &scope,
                         [this](bool ok, qulonglong id, QVector<Xmpp::Message *> &messages, qulonglong total,
                                const QString &info) {
                             Outcome o{ok, id, info};
                             // Unlike the category records, the messages are not freed here: the
                             // paging test looks them up in the message storage afterwards.
                             for (Xmpp::Message *message : messages)
                                 o.messageIds << message->uniqueId();
                             o.total = total;
                             outcome = o;
                         });
    }

    // Serves the signals that carry just a flag, an id and a text. Inside the fixture this name
    // hides other functions called connect, which is why the calls to Qt's own are written with
    // QObject:: in front.
    template <typename Signal>
    void connect(Signal signal, const std::function<void(Outcome)> &take)
    {
        QObject::connect(manager, signal, &scope,
                         [take](bool ok, qulonglong id, const QString &info) { take(Outcome{ok, id, info}); });
    }

    // Waits for the one signal of a sent request.
    Outcome answer(const QString &requestId)
    {
        // An empty id means that the request was not sent. The check does not end the function, so
        // the wait below still runs and a default Outcome comes back, with ok false and id 0.
        EXPECT_FALSE(requestId.isEmpty());
        EXPECT_TRUE(waitUntil([&] { return outcome.has_value(); }, 30000));
        Outcome o = outcome.value_or(Outcome{});
        // Emptied on the way out, not on the way in: the request is sent while the caller's
        // argument is evaluated, so its signal may already be stored when this function starts.
        // Left in place, it would pass for the answer to the next request.
        outcome.reset();
        return o;
    }

    // The context object of the connections: when it goes with the fixture, they end, and no
    // handler writes to a fixture that is gone.
    QObject scope;
    std::optional<Outcome> outcome;
};

TEST_F(Categories, NamesOfOneToFortyFiveCharactersAreSent)
{
    struct Case
    {
        int length;
        bool sent;
    };
    // Both limits from both sides: 0 and 46 characters must be stopped before sending, 1 and 45
    // must go through.
    for (const Case c : {Case{0, false}, Case{1, true}, Case{45, true}, Case{46, false}}) {
        SCOPED_TRACE(c.length);
        const QString name(c.length, QLatin1Char('n'));
        LogCapture log;
        const QString created = manager->createVelkCloudCategory(name, 0);
        EXPECT_EQ(!created.isEmpty(), c.sent);
        if (c.sent) {
            const Outcome o = answer(created);
            EXPECT_TRUE(o.ok);
            EXPECT_GT(o.id, 0u);
            // On success the text of the signal is the id of the request.
            EXPECT_EQ(o.info, created);
            const Outcome renamed = answer(manager->modifyVelkCloudCategory(o.id, name));
            EXPECT_TRUE(renamed.ok);
            EXPECT_EQ(renamed.id, o.id);
        } else {
            // The category 1 need not exist, since the name is turned down before anything is
            // sent.
            EXPECT_TRUE(manager->modifyVelkCloudCategory(1, name).isEmpty());
            // One line from the create and one from the rename; the capture is new in each round,
            // so nothing is counted from earlier lengths.
            EXPECT_EQ(log.text().count(QStringLiteral("a category name has 1 to 45 characters")), 2);
        }
    }
}

TEST_F(Categories, ListRenameDeleteAndTheirFailures)
{
    const qulonglong top = answer(manager->createVelkCloudCategory(QStringLiteral("Receipts"), 0)).id;
    const qulonglong child = answer(manager->createVelkCloudCategory(QStringLiteral("Taxi"), top)).id;
    ASSERT_TRUE(top && child);
    ASSERT_TRUE(answer(manager->modifyVelkCloudCategory(child, QStringLiteral("Cabs"))).ok);

    const Outcome listed = answer(manager->queryVelkCloudCategories());
    ASSERT_TRUE(listed.ok);
    const PeltoDirectory *found = nullptr;
    const PeltoDirectory *parent = nullptr;
    // Taken by reference, because found and parent keep pointing into listed.categories after the
    // loop.
    for (const PeltoDirectory &record : listed.categories) {
        if (record.directoryid() == child)
            found = &record;
        if (record.directoryid() == top)
            parent = &record;
    }
    ASSERT_TRUE(found && parent);
    EXPECT_EQ(found->name(), "Cabs");
    EXPECT_EQ(found->parentdirectoryid(), top);
    // A top-level category has no parent in the reply: 0, marked present.
    EXPECT_TRUE(parent->has_parentdirectoryid());
    EXPECT_EQ(parent->parentdirectoryid(), 0u);

    // Failures: the create slot prefers the error's own text, the others do
    // not; a time-out keeps the category id.
    const QString createPath = QStringLiteral("/protocol/xmpp/iq/peltodirectorycreate");
    const QString deletePath = QStringLiteral("/protocol/xmpp/iq/peltodirectorydelete");
    const QString full = QStringLiteral("category store full");
    ASSERT_TRUE(server->setIqFault(faults::error(createPath, full)));
    Outcome o = answer(manager->createVelkCloudCategory(QStringLiteral("x"), 0));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.id, 0u);
    EXPECT_EQ(o.info, QStringLiteral("category store full"));
    ASSERT_TRUE(server->setIqFault(faults::error(deletePath, full)));
    o = answer(manager->deleteVelkCloudCategory(child));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.id, child);
    EXPECT_EQ(o.info, serverErrorText(-1, -1));

    // An answer that arrives without the new category's id counts as a failure too, with id 0 and
    // the general error text.
    ASSERT_TRUE(server->setIqFault(faults::clearing(createPath, {QStringLiteral("directoryId")})));
    {
        LogCapture log;
        o = answer(manager->createVelkCloudCategory(QStringLiteral("y"), 0));
        EXPECT_FALSE(o.ok);
        EXPECT_EQ(o.id, 0u);
        EXPECT_EQ(o.info, serverErrorText(-1, -1));
        EXPECT_TRUE(log.contains(QStringLiteral("create velk cloud category failed. Not response ID")));
    }

    // With no answer at all the request ends by its time-out, told apart by code -2 instead of -1.
    // That has to happen within the 30 seconds answer() waits.
    ASSERT_TRUE(server->setIqFault(faults::silence(deletePath)));
    o = answer(manager->deleteVelkCloudCategory(child));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.id, child);
    EXPECT_EQ(o.info, serverErrorText(-2, -1));
    ASSERT_TRUE(server->clearFaults());

    // This succeeds only if the two failed deletes above left the category in place.
    o = answer(manager->deleteVelkCloudCategory(child));
    EXPECT_TRUE(o.ok);
    EXPECT_EQ(o.id, child);
    // Gone: a second delete is refused.
    EXPECT_FALSE(answer(manager->deleteVelkCloudCategory(child)).ok);
}

TEST_F(Categories, FiledNotebookMessagesComeBackAsPages)
{
    // Three notes of the user to himself, from his phone.
    OrgRig phone(*server, account(), password(), QStringLiteral("phone"));
    ASSERT_TRUE(phone.signedIn());
    QStringList noteIds;
    for (const char *text : {"first note", "second note", "third note"}) {
        noteIds << phone.sendText(QStringLiteral("single"), account(), QString::fromLatin1(text));
        // Waiting for each receipt keeps the notes in the order they were sent.
        ASSERT_FALSE(phone.waitForReceipt(noteIds.last()).isNull());
    }
    QVector<Xmpp::SeqNo> seqNos;
    // The numbers are collected in the order of the rows, while the checks below pair seqNos and
    // noteIds by index, so the rows have to come in sending order.
    for (const QJsonValue &row : server->rows(QStringLiteral("messages")))
        if (noteIds.contains(row.toObject().value("id").toString()))
            seqNos << Xmpp::SeqNo(row.toObject().value("seq").toInt());
    ASSERT_EQ(seqNos.size(), 3);

    const qulonglong category = answer(manager->createVelkCloudCategory(QStringLiteral("Notes"), 0)).id;
    // Zero and negative numbers stay out of the request, not out of the signal.
    const QVector<Xmpp::SeqNo> filed{seqNos[0], 0, -3, seqNos[2]};
    // The largest 64-bit value, which would come back changed if it were narrowed anywhere on the
    // way to the signal.
    const qulonglong fromChat = ~0ull;
    Outcome o = answer(manager->setVelkCloudCategoryMessages(category, filed, fromChat));
    ASSERT_TRUE(o.ok) << qPrintable(o.info);
    EXPECT_EQ(o.id, category);
    // All four entries return in the signal, though only two were filed, as the count of 2 below
    // shows.
    EXPECT_EQ(o.seqNos, filed);
    EXPECT_EQ(o.fromId, fromChat);

    o = answer(manager->queryVelkCloudCategories());
    for (const PeltoDirectory &record : o.categories)
        if (record.directoryid() == category)
            EXPECT_EQ(record.count(), 2u);

    // One message already held is handed out as the held object.
    auto *held = new Xmpp::Message(noteIds[0]);
    // Put in before the query, so that the page meets an id the storage already has; the pointer
    // comparison below would fail if the object were replaced.
    Xmpp::XmppMessageStorage::instance()->insert(noteIds[0], held);
    o = answer(manager->queryVelkCloudCategoryMessages(category, 0));
    ASSERT_TRUE(o.ok);
    EXPECT_EQ(o.id, category);
    EXPECT_EQ(o.total, 2u);
    // Newest first: the third note, then the first. The second was never filed.
    EXPECT_EQ(o.messageIds, (QStringList{noteIds[2], noteIds[0]}));
    EXPECT_EQ(Xmpp::XmppMessageStorage::instance()->message(noteIds[0]), held);
    Xmpp::Message *parsed = Xmpp::XmppMessageStorage::instance()->message(noteIds[2]);
    ASSERT_TRUE(parsed);
    // A note written on the phone still counts as sent, since it comes from the same account.
    EXPECT_EQ(parsed->dir(), Xmpp::Message::Send);
    EXPECT_EQ(parsed->state(), Xmpp::Message::Success);

    // The start is counted in messages, not in pages: 1 skips the third note and leaves the first.
    o = answer(manager->queryVelkCloudCategoryMessages(category, 1));
    EXPECT_EQ(o.messageIds, QStringList{noteIds[0]});

    // A number the notebook does not hold is refused whole.
    o = answer(manager->setVelkCloudCategoryMessages(category, {seqNos[1], 99999}, 0));
    EXPECT_FALSE(o.ok);
    EXPECT_EQ(o.id, category);
}

TEST_F(Categories, AnotherAccountCannotTouchTheCategories)
{
    const qulonglong category = answer(manager->createVelkCloudCategory(QStringLiteral("Private"), 0)).id;
    ASSERT_GT(category, 0u);
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("nosy"));
    ASSERT_TRUE(bruno.signedIn());
    const QString ns = server->namespaceBase();
    // Sends a hand-built request over the other account's connection, as the manager is signed in
    // as the owner. The element's name also ends its namespace, so %1 stands in several places.
    // Only a reply of type error counts as refused.
    auto refused = [&](const QString &element, const google::protobuf::MessageLite &request) {
        const QString id = bruno.sendIq(QStringLiteral("set"), QStringLiteral("<%1 xmlns='%2/protocol/xmpp/iq/%1'>"
                                                                              "<req>%3</req></%1>")
                                                                   .arg(element, ns, requestText(request)));
        return bruno.waitForIq(id).attribute(QStringLiteral("type")) == QLatin1String("error");
    };
    // The three requests name a category that exists, so a refusal cannot be put down to an
    // unknown id.
    PeltoDirectoryModifyRequest rename;
    rename.set_directoryid(category);
    rename.set_name("mine now");
    EXPECT_TRUE(refused(QStringLiteral("peltodirectorymodify"), rename));
    PeltoDirectoryDeleteRequest remove;
    remove.set_directoryid(category);
    EXPECT_TRUE(refused(QStringLiteral("peltodirectorydelete"), remove));
    PeltoMessageDirectoryQueryRequest page;
    page.set_directoryid(category);
    page.set_index(0);
    page.set_len(24);
    EXPECT_TRUE(refused(QStringLiteral("peltomessagedirectoryquery"), page));
    // Still there, under its name.
    const Outcome listed = answer(manager->queryVelkCloudCategories());
    // Error replies alone would not show that nothing was changed; the owner's list does, as it
    // must still hold this id under its old name.
    bool kept = false;
    for (const PeltoDirectory &record : listed.categories)
        kept |= record.directoryid() == category && record.name() == "Private";
    EXPECT_TRUE(kept);
}

}  // namespace
