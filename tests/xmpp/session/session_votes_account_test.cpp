// Group votes and reviews through the session manager against the local
// organisation server: the main road with a second member reading the
// announcement, every failure branch by a fault switch, the limits checked
// before anything is sent, and what the server itself refuses.

#include "session_fixture.h"

#include "support/log_capture.h"
#include "xmpp/model/contentforms.h"
#include "xmpp/model/message.h"
#include "xmpp/model/messagekinds.h"
#include "xmpp/model/user.h"
#include "xmpp/session/grouptasklimits.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/store/savedaccounts.h"

#include "lang/langfill.h"
#include "lang/langkeys.h"
#include "lang/langtext.h"

#include "protobuf/velkchat.pb.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Xmpp::XmppManager;

// Group used by the requests here. The tests treat u1001, u1002 and u1003 as its members and u2002
// as an outsider.
const QString kGroup = QStringLiteral("u1001_1");

// What one result signal carried.
struct Outcome
{
    // Raised by one with each recorded signal, so a waiter detects a new answer even when it
    // equals the previous one. The slots fill this struct by position, so the order of the fields
    // must stay as it is; fields left out of a braced list go back to their defaults.
    int count = 0;
    bool ok = false;
    QString group, createId, info, subject;
    quint64 id = 0;
    int code = 0;
    // For a single query 1 means a record came and 0 that the pointer was null. For a list it is
    // the length, and -1 stands for a null list. Signals that carry no record leave it at -1.
    int records = -1;
    // Length of the per-user result list in a queried record. It stays -1 when there was no
    // record, which tells a missing vote from a vote that nobody answered.
    int voters = -1;
};

// Records every vote and review result signal into the outcome of its kind.
class Listener
{
public:
    // Connects every outcome to its signal. The slots keep references into this object, so it must
    // neither be copied nor moved once built; the fixture therefore holds it through a pointer.
    explicit Listener(XmppManager *m)
    {
        // Makes a slot for one outcome. The inner lambda captures the referenced Outcome member
        // and not the parameter, so it stays valid after this call returns. The create signals are
        // the ones that hand back the request id, here as createId.
        auto created = [](Outcome &o) {
            return [&o](bool ok, const QString &group, const QString &createId, qulonglong id, const QString &info) {
                o = {o.count + 1, ok, group, createId, info, {}, id};
            };
        };
        auto byId = [](Outcome &o) {
            return [&o](bool ok, const QString &group, qulonglong id, const QString &info) {
                o = {o.count + 1, ok, group, {}, info, {}, id};
            };
        };
        // Submit signals add a code: 0 for success, a positive return code from the server, -1 for
        // an error answer and -2 for a timeout.
        auto submitted = [](Outcome &o) {
            return [&o](bool ok, const QString &group, qulonglong id, const QString &info, int code) {
                o = {o.count + 1, ok, group, {}, info, {}, id, code};
            };
        };
        // A direct connection runs the slot inside the emit, so an outcome is complete as soon as
        // the signal has been delivered, without another turn of the event loop.
        QObject::connect(m, &XmppManager::createVoteResult, &context, created(vote.create), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::createReviewResult, &context, created(review.create), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::closeGroupVoteResult, &context, byId(vote.close), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::closeGroupReviewResult, &context, byId(review.close), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::deleteGroupVoteResult, &context, byId(vote.remove), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::deleteGroupReviewResult, &context, byId(review.remove), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::submitGroupVoteResult, &context, submitted(vote.submit), Qt::DirectConnection);
        QObject::connect(m, &XmppManager::submitGroupReviewResult, &context, submitted(review.submit),
                         Qt::DirectConnection);
        QObject::connect(
            m, &XmppManager::queryGroupVoteResult, &context,
            [this](bool ok, const QString &group, void *record, const QString &info) {
                // The signal passes the record as an untyped pointer, so this cast has to name the
                // type the manager emits for votes. What the tests need is copied out here and the
                // pointer is not kept.
                auto *v = static_cast<MucVoteInfo *>(record);
                vote.query = {vote.query.count + 1, ok, group, {}, info,
                              v ? QString::fromStdString(v->subject()) : QString(), v ? v->muc_vote_id() : 0};
                // Set after the assignment above, which resets records and voters to -1.
                vote.query.records = v ? 1 : 0;
                vote.query.voters = v ? v->result().user_vote_result_list_size() : -1;
            },
            Qt::DirectConnection);
        QObject::connect(
            m, &XmppManager::queryGroupReviewResult, &context,
            [this](bool ok, const QString &group, void *record, const QString &info) {
                auto *r = static_cast<MucReviewInfo *>(record);
                review.query = {review.query.count + 1, ok, group, {}, info,
                                r ? QString::fromStdString(r->subject()) : QString(), r ? r->muc_review_id() : 0};
                review.query.records = r ? 1 : 0;
                review.query.voters = r ? r->result().user_review_result_list_size() : -1;
            },
            Qt::DirectConnection);
        QObject::connect(
            m, &XmppManager::queryGroupVoteListResult, &context,
            [this](bool ok, const QString &group, QList<MucVoteInfo *> *list, const QString &info) {
                // The list signal names no single vote, so id falls back to 0 and the length is
                // the one thing taken from the list.
                vote.list = {vote.list.count + 1, ok, group, {}, info, {}};
                vote.list.records = list ? list->size() : -1;
            },
            Qt::DirectConnection);
        QObject::connect(
            m, &XmppManager::queryGroupReviewListResult, &context,
            [this](bool ok, const QString &group, QList<MucReviewInfo *> *list, const QString &info) {
                review.list = {review.list.count + 1, ok, group, {}, info, {}};
                review.list.records = list ? list->size() : -1;
            },
            Qt::DirectConnection);
    }

    // Votes and reviews share this shape, so a pointer to member can pick the same operation in
    // either. Both are declared before the context object and so are destroyed after it: the
    // connections end while the outcomes still exist.
    struct Kind
    {
        Outcome create, query, list, submit, close, remove;
    } vote, review;

private:
    // Ends the connections with the listener.
    QObject context;
};

// The caller reads the count before sending and passes it as before. Read after sending, it could
// already include the answer, and the wait would run to its timeout and return false.
bool waitFor(const Outcome &outcome, int before, int timeoutMs = 15000)
{
    return waitUntil([&] { return outcome.count > before; }, timeoutMs);
}

// Lets the event loop run for a while.
void settle(int ms)
{
    // The condition is constantly false, so the wait lasts for the whole time given and its false
    // result carries no meaning.
    waitUntil([] { return false; }, ms);
}

// A log line as the program log writes it: level letter, empty tag and
// category, the text.
QString logged(char level, const QString &text)
{
    // With 'E' and " close group vote failed." this gives a blank, E, three blanks from the
    // pattern and then the blank that opens the text, four in all. The text is filled in last, so
    // a percent sign inside it is not taken for a place marker.
    return QStringLiteral(" %1   %2").arg(QLatin1Char(level)).arg(text);
}

// Signs in and attaches a new listener for each test, so outcome counts start at 0. The server has
// static storage and outlives a test: its received rows and votes pile up, which is why tests
// compare counts with an earlier reading instead of expecting absolute numbers.
class GroupTasks : public SessionCore
{
protected:
    void SetUp() override
    {
        SessionCore::SetUp();
        // A failed assertion here skips the test body, but TearDown still runs. The listener is
        // then null, and resetting a null pointer does nothing.
        ASSERT_TRUE(signIn());
        server->clearFaults();
        manager = XmppManager::instance();
        listener = std::make_unique<Listener>(manager);
    }
    void TearDown() override
    {
        // The listener goes first, so an answer that arrives late has no slot left to write into.
        listener.reset();
        server->clearFaults();
    }

    // How many stanzas the organisation received so far.
    int receivedCount() { return server->rows(QStringLiteral("received")).size(); }

    // Creates a vote allowing one choice per voter and returns the server's id for it. It returns
    // a value, so it can use EXPECT but not ASSERT: after a timeout it goes on and returns the
    // last recorded id, 0 if there was none. Visibility 0 hides voters from other members.
    quint64 createVote(const QStringList &options = {QStringLiteral("pizza"), QStringLiteral("soup")},
                       int visibility = 2)
    {
        const int before = listener->vote.create.count;
        // The blanks around the subject are deliberate: the tests later read back "lunch?", which
        // shows that it is trimmed on the way.
        const QString id = manager->createGroupVote(kGroup, QStringLiteral("  lunch?  "), options, 1, {}, visibility);
        // This id belongs to the request and exists before the server has answered. The create
        // signal must return it as createId, next to the 64 bit id of the new vote.
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(waitFor(listener->vote.create, before));
        EXPECT_TRUE(listener->vote.create.ok) << qPrintable(listener->vote.create.info);
        EXPECT_EQ(listener->vote.create.createId, id);
        return listener->vote.create.id;
    }

    quint64 createReview(int visibility = 2)
    {
        const int before = listener->review.create.count;
        // Two items with one range of each form, numbers at index 0 and letters at index 1;
        // submitted scores refer to them by index. The attachment has an empty name and one item
        // name has blanks around it, and both are accepted.
        const QString id = manager->createGroupReview(
            kGroup, QStringLiteral("q3 report"), {{QString(), QStringLiteral("files/k1")}}, visibility,
            {{QStringLiteral(" style "), QStringLiteral("0-10")}, {QStringLiteral("grade"), QStringLiteral("a-e")}});
        EXPECT_FALSE(id.isEmpty());
        EXPECT_TRUE(waitFor(listener->review.create, before));
        EXPECT_TRUE(listener->review.create.ok) << qPrintable(listener->review.create.info);
        return listener->review.create.id;
    }

    // Points to the shared instance and is not owned by the fixture.
    XmppManager *manager = nullptr;
    std::unique_ptr<Listener> listener;
};

TEST_F(GroupTasks, AVoteGoesFromCreationToDeletionAndReachesTheOtherMembers)
{
    // The second member signs in before the vote is created, so a live connection is there to
    // receive the announcement.
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("votes"));
    ASSERT_TRUE(bruno.signedIn());
    const quint64 id = createVote();
    // Ids are the server's whole 64 bits: its first is 2^32 + 5.
    EXPECT_GE(id, (quint64(1) << 32) + 5);

    // Other stanzas may reach this connection as well, so the filter looks at the control type and
    // not just at the tag name.
    const QDomElement announced = bruno.waitFor([](const QDomElement &e) {
        return e.tagName() == QLatin1String("message") && property(e, "message.prop.ctrl.msgtype") == "muc_vote";
    });
    ASSERT_FALSE(announced.isNull());
    // The history item the landed message reader makes of it.
    Xmpp::ChatMessage chat;
    chat.parse(announced);
    ASSERT_TRUE(chat.isContentMessage());
    EXPECT_EQ(Xmpp::kindType(chat.ctrlMsgType()), Xmpp::Message::GroupVote);
    const QJsonObject content = QJsonDocument::fromJson(Xmpp::voteContentFromBody(chat.body()).toUtf8()).object();
    // JSON numbers are read as doubles. An id such as 4294967301 is far below 2^53, so it comes
    // through exactly, while it would not fit into a 32 bit integer.
    EXPECT_EQ(quint64(content.value("vote_id").toDouble()), id);
    EXPECT_EQ(content.value("vote_subject").toString(), "lunch?");
    EXPECT_FALSE(property(announced, "message.prop.seqNo").isEmpty());

    auto &v = listener->vote;
    // Each step below follows the same order: read the count, send, wait for the count to rise,
    // then look at the outcome. The variable is reused, so it must be read again before the next
    // request.
    int before = v.submit.count;
    // Choices are indexes from 0, so 1 picks "soup". One choice keeps to the one per voter that
    // createVote allowed.
    ASSERT_FALSE(manager->submitGroupVote(kGroup, id, {1}, QStringLiteral("hot")).isEmpty());
    ASSERT_TRUE(waitFor(v.submit, before));
    EXPECT_TRUE(v.submit.ok);
    EXPECT_EQ(v.submit.id, id);
    EXPECT_EQ(v.submit.code, 0);

    before = v.query.count;
    ASSERT_FALSE(manager->queryGroupVote(kGroup, id).isEmpty());
    ASSERT_TRUE(waitFor(v.query, before));
    EXPECT_TRUE(v.query.ok);
    EXPECT_EQ(v.query.group, kGroup);
    EXPECT_EQ(v.query.id, id);
    EXPECT_EQ(v.query.subject, "lunch?");
    // One submission was accepted so far, so exactly one user result is expected.
    EXPECT_EQ(v.query.voters, 1);

    before = v.list.count;
    ASSERT_FALSE(manager->queryGroupVoteList(kGroup).isEmpty());
    ASSERT_TRUE(waitFor(v.list, before));
    EXPECT_TRUE(v.list.ok);
    // A lower bound, since votes that other tests left in the group on the shared server may be
    // listed too.
    EXPECT_GE(v.list.records, 1);

    before = v.close.count;
    ASSERT_FALSE(manager->closeGroupVote(kGroup, id).isEmpty());
    ASSERT_TRUE(waitFor(v.close, before));
    EXPECT_TRUE(v.close.ok);
    EXPECT_EQ(v.close.id, id);

    // No answers to a closed vote: the server's return code and description.
    LogCapture log;
    before = v.submit.count;
    // The manager does not know that the vote is closed and sends the request; the refusal comes
    // from the server as return code 4. With index 0 valid and no feedback, nothing else is wrong
    // with this answer.
    manager->submitGroupVote(kGroup, id, {0}, QString());
    ASSERT_TRUE(waitFor(v.submit, before));
    EXPECT_FALSE(v.submit.ok);
    EXPECT_EQ(v.submit.code, 4);
    EXPECT_EQ(v.submit.info, "the vote is closed");
    // The text starts with a blank of its own, as the manager's lines for return codes do.
    EXPECT_TRUE(log.contains(logged('E', " submit group vote failed, code:4 description:the vote is closed")))
        << qPrintable(log.text());

    before = v.remove.count;
    // A closed vote can still be deleted, so the delete has to come after the checks that need the
    // record.
    ASSERT_FALSE(manager->deleteGroupVote(kGroup, id).isEmpty());
    ASSERT_TRUE(waitFor(v.remove, before));
    EXPECT_TRUE(v.remove.ok);
    EXPECT_EQ(v.remove.id, id);
}

TEST_F(GroupTasks, AReviewGoesFromCreationToDeletionAndReachesTheOtherMembers)
{
    // A different member than in the vote test, so both accounts are seen to receive what u1001
    // announces.
    OrgRig chiara(*server, QStringLiteral("u1003"), QStringLiteral("demo-1003"), QStringLiteral("reviews"));
    ASSERT_TRUE(chiara.signedIn());
    const quint64 id = createReview();
    const QDomElement announced = chiara.waitFor([](const QDomElement &e) {
        return e.tagName() == QLatin1String("message") && property(e, "message.prop.ctrl.msgtype") == "muc_review";
    });
    ASSERT_FALSE(announced.isNull());
    Xmpp::ChatMessage chat;
    chat.parse(announced);
    ASSERT_TRUE(chat.isContentMessage());
    EXPECT_EQ(Xmpp::kindType(chat.ctrlMsgType()), Xmpp::Message::GroupReview);
    const QJsonObject content = QJsonDocument::fromJson(Xmpp::reviewContentFromBody(chat.body()).toUtf8()).object();
    EXPECT_EQ(quint64(content.value("review_id").toDouble()), id);
    EXPECT_EQ(content.value("review_subject").toString(), "q3 report");

    auto &r = listener->review;
    int before = r.submit.count;
    // Scores are pairs of item index and text: "7" lies within 0-10 and "c" within a-e. The
    // comment may stay empty because there are scores.
    ASSERT_FALSE(manager->submitGroupReview(kGroup, id, QString(), {{0, "7"}, {1, "c"}}).isEmpty());
    ASSERT_TRUE(waitFor(r.submit, before));
    EXPECT_TRUE(r.submit.ok) << qPrintable(r.submit.info);

    // A score outside its item's range is the server's to refuse.
    before = r.submit.count;
    // Item 0 takes 0-10, so "11" is one too high. The request carries no range, hence the manager
    // sends it and the server answers with code 3.
    manager->submitGroupReview(kGroup, id, QString(), {{0, "11"}, {1, "c"}});
    ASSERT_TRUE(waitFor(r.submit, before));
    EXPECT_FALSE(r.submit.ok);
    EXPECT_EQ(r.submit.code, 3);

    before = r.query.count;
    manager->queryGroupReview(kGroup, id);
    ASSERT_TRUE(waitFor(r.query, before));
    EXPECT_TRUE(r.query.ok);
    EXPECT_EQ(r.query.id, id);
    EXPECT_EQ(r.query.subject, "q3 report");
    // Both submissions came from one account and the second was refused, so one voter remains.
    EXPECT_EQ(r.query.voters, 1);

    before = r.list.count;
    manager->queryGroupReviewList(kGroup);
    ASSERT_TRUE(waitFor(r.list, before));
    EXPECT_TRUE(r.list.ok);
    EXPECT_GE(r.list.records, 1);

    // Close runs before delete, since the deleted review could no longer be closed. The first
    // entry spells out the pair type so that the second can be a plain braced list. The lambdas
    // refer to locals of this test, which outlive the loop.
    for (auto [send, outcome] : {std::pair<std::function<QString()>, Outcome *>{
                                     [&] { return manager->closeGroupReview(kGroup, id); }, &r.close},
                                 {[&] { return manager->deleteGroupReview(kGroup, id); }, &r.remove}}) {
        before = outcome->count;
        ASSERT_FALSE(send().isEmpty());
        ASSERT_TRUE(waitFor(*outcome, before));
        EXPECT_TRUE(outcome->ok);
        EXPECT_EQ(outcome->id, id);
    }
    // Gone: a query is declined.
    before = r.query.count;
    manager->queryGroupReview(kGroup, id);
    ASSERT_TRUE(waitFor(r.query, before));
    EXPECT_FALSE(r.query.ok);
    // 0 and not -1: the signal did arrive, but with a null record.
    EXPECT_EQ(r.query.records, 0);
}

// Every operation through the fault switch: an error answer with and
// without its text, and a non-zero return code.
TEST_F(GroupTasks, EachFailureEmitsItsSignalAndLine)
{
    const quint64 id = (quint64(1) << 32) + 5;  // a failed request never reaches a record
    struct Operation
    {
        // The path selects the request that the server makes fail, and the phrase is the wording
        // of the log line. The checks below also branch on how the phrase begins, so the two must
        // be kept in step when a row is added.
        const char *path, *phrase;
        std::function<QString()> send;
        // Names the operation without saying vote or review; the flag below chooses the listener's
        // side.
        Outcome Listener::Kind::*outcome;
        bool vote;
    };
    const QString subject = QStringLiteral("subject");
    // The arguments must pass the manager's own checks, or the request would return an empty id
    // and the fault would not be met. That is why a create has two different options and the
    // review submit has the comment "fine" in place of scores.
    const Operation operations[] = {
        {"mucvote#create", "create group vote",
         [&] { return manager->createGroupVote(kGroup, subject, {"a", "b"}, 1, {}, 0); }, &Listener::Kind::create, true},
        {"mucvote#query", "query group vote", [&] { return manager->queryGroupVote(kGroup, id); },
         &Listener::Kind::query, true},
        {"mucvote#list", "query group vote list", [&] { return manager->queryGroupVoteList(kGroup); },
         &Listener::Kind::list, true},
        {"mucvote#vote", "submit group vote", [&] { return manager->submitGroupVote(kGroup, id, {0}, {}); },
         &Listener::Kind::submit, true},
        {"mucvote#close", "close group vote", [&] { return manager->closeGroupVote(kGroup, id); },
         &Listener::Kind::close, true},
        {"mucvote#delete", "delete group vote", [&] { return manager->deleteGroupVote(kGroup, id); },
         &Listener::Kind::remove, true},
        {"mucreview#create", "create group review",
         [&] { return manager->createGroupReview(kGroup, subject, {}, 0, {}); }, &Listener::Kind::create, false},
        {"mucreview#list", "query group review list", [&] { return manager->queryGroupReviewList(kGroup); },
         &Listener::Kind::list, false},
        {"mucreview#query", "query group review", [&] { return manager->queryGroupReview(kGroup, id); },
         &Listener::Kind::query, false},
        {"mucreview#review", "submit group review",
         [&] { return manager->submitGroupReview(kGroup, id, "fine", {}); }, &Listener::Kind::submit, false},
        {"mucreview#close", "close group review", [&] { return manager->closeGroupReview(kGroup, id); },
         &Listener::Kind::close, false},
        {"mucreview#delete", "delete group review", [&] { return manager->deleteGroupReview(kGroup, id); },
         &Listener::Kind::remove, false},
    };
    // One way of failing, with the info and code the signal should then carry. An error answer
    // without text has to produce the general text for -1 instead of an empty info.
    struct Fault
    {
        const char *name;
        DevServer::FaultKind kind;
        QString text;
        QString info;
        int code;
    };
    const Fault faults[] = {
        {"error with text", DevServer::FaultKind::ErrorAnswer, "group busy", "group busy", -1},
        {"error without text", DevServer::FaultKind::ErrorAnswer, QString(), serverErrorText(-1, -1), -1},
        {"return code", DevServer::FaultKind::ReturnCode, "held back", "held back", 5},
    };
    // Twelve operations with three faults each make 36 runs, and the trace names the pair that
    // failed.
    for (const Operation &op : operations) {
        for (const Fault &f : faults) {
            SCOPED_TRACE(std::string(op.path) + ": " + f.name);
            DevServer::IqFault fault;
            // The path is the whole namespace part, for example /protocol/xmpp/iq/mucvote#close,
            // so the fault touches that one operation.
            fault.path = QStringLiteral("/protocol/xmpp/iq/") + op.path;
            fault.kind = f.kind;
            fault.text = f.text;
            fault.returnCode = f.code;
            // The same text goes into both fields, so one loop serves error answers as well as
            // return codes.
            fault.description = f.text;
            // One use per run, so the fault is spent before the next run sends its own request.
            fault.count = 1;
            ASSERT_TRUE(server->setIqFault(fault));
            // Picks the vote or review side and then the member the row names. The slots assign to
            // this object in place, so the reference sees the new outcome after the wait.
            Outcome &outcome = (op.vote ? listener->vote : listener->review).*op.outcome;
            const int before = outcome.count;
            // A new capture for each run keeps a line logged by an earlier one from satisfying the
            // check below.
            LogCapture log;
            const QString requestId = op.send();
            ASSERT_FALSE(requestId.isEmpty());
            ASSERT_TRUE(waitFor(outcome, before));
            EXPECT_FALSE(outcome.ok);
            EXPECT_EQ(outcome.group, kGroup);
            EXPECT_EQ(outcome.info, f.info);
            const QString phrase = QString::fromLatin1(op.phrase);
            if (phrase.startsWith("create")) {
                EXPECT_EQ(outcome.createId, requestId);
                // No record was created, so the id is the highest 64 bit value,
                // 18446744073709551615, and not 0.
                EXPECT_EQ(outcome.id, ~quint64(0));
            } else if (!phrase.startsWith("query")) {
                // Submit, close and delete return the id they were given, so a caller can tell
                // which record the failure belongs to.
                EXPECT_EQ(outcome.id, id);
            } else {
                // A failed list query passes a null list, giving -1 + 0 = -1. A failed single
                // query passes a null record, giving -1 + 1 = 0.
                EXPECT_EQ(outcome.records, -1 + (phrase.endsWith("list") ? 0 : 1));
            }
            if (phrase.startsWith("submit"))
                EXPECT_EQ(outcome.code, f.code);
            // Error answers are warnings that begin with the request id and end in failed(1).
            // Return codes are errors without the request id, and there the submits alone add code
            // and description. For a close with code 5 the text is " close group vote failed.".
            const QString line =
                f.code == -1 ? logged('W', QStringLiteral("%1 %2 failed(1)").arg(requestId, phrase))
                : phrase.startsWith("submit")
                    ? logged('E', QStringLiteral(" %1 failed, code:5 description:held back").arg(phrase))
                    : logged('E', QStringLiteral(" %1 failed.").arg(phrase));
            EXPECT_TRUE(log.contains(line)) << qPrintable(line) << "\n" << qPrintable(log.text());
        }
    }
}

// Both submits wait out their retries at once.
TEST_F(GroupTasks, ASilentServerTimesSubmitsOut)
{
    DevServer::IqFault fault;
    fault.kind = DevServer::FaultKind::NoAnswer;
    fault.path = QStringLiteral("/protocol/xmpp/iq/mucvote#vote");
    // Both faults are in force together, one for each path, and they must also swallow the
    // retries: a single answer would end the request with another code than the timeout's.
    ASSERT_TRUE(server->setIqFault(fault));
    fault.path = QStringLiteral("/protocol/xmpp/iq/mucreview#review");
    ASSERT_TRUE(server->setIqFault(fault));
    LogCapture log;
    // No record with this id is needed, as the request goes unanswered. It has to come back
    // unchanged in the signal.
    const quint64 id = 77;
    const QString voteRequest = manager->submitGroupVote(kGroup, id, {0}, {});
    const QString reviewRequest = manager->submitGroupReview(kGroup, id, "ok", {});
    ASSERT_FALSE(voteRequest.isEmpty());
    ASSERT_FALSE(reviewRequest.isEmpty());
    // The listener is new in this test, so 0 is the count before the request. The limit is 90
    // seconds because the signal comes after the retries have run out; both requests are already
    // under way, so the two waits overlap.
    ASSERT_TRUE(waitFor(listener->vote.submit, 0, 90000));
    ASSERT_TRUE(waitFor(listener->review.submit, 0, 90000));
    for (const Outcome *o : {&listener->vote.submit, &listener->review.submit}) {
        EXPECT_FALSE(o->ok);
        // A timeout reports -2, which keeps it apart from the -1 of an error answer.
        EXPECT_EQ(o->code, -2);
        EXPECT_EQ(o->info, serverErrorText(-2, -1));
        EXPECT_EQ(o->id, id);
    }
    EXPECT_TRUE(log.contains(logged('W', voteRequest + " submit group vote failed timeout(2)")));
    EXPECT_TRUE(log.contains(logged('W', reviewRequest + " submit group review failed timeout(2)")));
}

// Each limit at its bound goes out; one past it is refused before sending.
TEST_F(GroupTasks, LimitsAreCheckedBeforeSending)
{
    const QString at2 = QStringLiteral("ab"), at1000(1000, 'x'), past1000(1001, 'x');
    QStringList fifteen, sixteen;
    for (int i = 0; i < 16; ++i)
        (i < 15 ? fifteen : sixteen) << QString::number(i);
    // The fifteen are "0" to "14", and this list adds "15". All entries differ, so the count is
    // what gets the longer list refused and not the check for equal options.
    sixteen = fifteen + QStringList{"15"};
    QList<Xmpp::AttachmentPair> five, six;
    for (int i = 0; i < 6; ++i)
        (i < 5 ? five : six) << Xmpp::AttachmentPair{"f", "files/k"};
    // The attachments are identical to one another and five of them are still accepted, so
    // repetition is no ground for refusal here, unlike with options and item names.
    six = five + QList<Xmpp::AttachmentPair>{{"f", "files/k"}};
    QList<Xmpp::ReviewItem> twenty, twentyOne;
    for (int i = 0; i < 21; ++i)
        (i < 20 ? twenty : twentyOne) << Xmpp::ReviewItem{QStringLiteral("item %1").arg(i), "1-5"};
    // Item names run from "item 0" to "item 20" and stay distinct, which leaves the count of 21 as
    // the reason for refusal.
    twentyOne = twenty + QList<Xmpp::ReviewItem>{{"item 20", "1-5"}};
    const QStringList two{"a", "b"};
    struct Case
    {
        const char *name;
        std::function<QString()> send;
        // True when the request must leave the manager. Whether the server then accepts it does
        // not matter here: the submit rows use id 1, which is below the ids the server gives out.
        bool sent;
    };
    // Lengths count after trimming: " ab " has 2 characters and goes out, " a  " has 1 and does
    // not. Bounds are inclusive, so 15 options with 15 choices each pass, as do 2 choices out of
    // 2, while 3 out of 2 are refused. Limits on both sides of a bound should be changed together
    // with the constants they test.
    const Case cases[] = {
        {"subject of 2", [&] { return manager->createGroupVote(kGroup, " " + at2 + " ", two, 1, {}, 2); }, true},
        {"subject of 1 after trimming", [&] { return manager->createGroupVote(kGroup, " a  ", two, 1, {}, 2); }, false},
        {"subject of 1000", [&] { return manager->createGroupVote(kGroup, at1000, two, 1, {}, 2); }, true},
        {"subject of 1001", [&] { return manager->createGroupVote(kGroup, past1000, two, 1, {}, 2); }, false},
        {"one option", [&] { return manager->createGroupVote(kGroup, at2, {"a"}, 1, {}, 2); }, false},
        {"15 options", [&] { return manager->createGroupVote(kGroup, at2, fifteen, 15, {}, 2); }, true},
        {"16 options", [&] { return manager->createGroupVote(kGroup, at2, sixteen, 1, {}, 2); }, false},
        {"an option of 100", [&] { return manager->createGroupVote(kGroup, at2, {"a", QString(100, 'o')}, 1, {}, 2); },
         true},
        {"an option of 101",
         [&] { return manager->createGroupVote(kGroup, at2, {"a", QString(101, 'o')}, 1, {}, 2); }, false},
        {"an empty option", [&] { return manager->createGroupVote(kGroup, at2, {"a", "  "}, 1, {}, 2); }, false},
        {"options equal once trimmed", [&] { return manager->createGroupVote(kGroup, at2, {"a", " a"}, 1, {}, 2); },
         false},
        {"no option per voter", [&] { return manager->createGroupVote(kGroup, at2, two, 0, {}, 2); }, false},
        {"more per voter than options", [&] { return manager->createGroupVote(kGroup, at2, two, 3, {}, 2); }, false},
        {"5 attachments", [&] { return manager->createGroupVote(kGroup, at2, two, 2, five, 2); }, true},
        {"6 attachments", [&] { return manager->createGroupVote(kGroup, at2, two, 2, six, 2); }, false},
        {"no choice", [&] { return manager->submitGroupVote(kGroup, 1, {}, {}); }, false},
        {"a choice twice", [&] { return manager->submitGroupVote(kGroup, 1, {1, 1}, {}); }, false},
        {"a negative index", [&] { return manager->submitGroupVote(kGroup, 1, {-1}, {}); }, false},
        {"feedback of 300", [&] { return manager->submitGroupVote(kGroup, 1, {0}, QString(300, 'f')); }, true},
        {"feedback of 301", [&] { return manager->submitGroupVote(kGroup, 1, {0}, QString(301, 'f')); }, false},
        {"20 items", [&] { return manager->createGroupReview(kGroup, at2, {}, 2, twenty); }, true},
        {"21 items", [&] { return manager->createGroupReview(kGroup, at2, {}, 2, twentyOne); }, false},
        {"an item name of 20", [&] { return manager->createGroupReview(kGroup, at2, {}, 2, {{QString(20, 'n'), "a-c"}}); },
         true},
        {"an item name of 21",
         [&] { return manager->createGroupReview(kGroup, at2, {}, 2, {{QString(21, 'n'), "a-c"}}); }, false},
        {"item names equal once trimmed",
         [&] { return manager->createGroupReview(kGroup, at2, {}, 2, {{"n", "1-2"}, {"n ", "1-2"}}); }, false},
        {"a range in neither form", [&] { return manager->createGroupReview(kGroup, at2, {}, 2, {{"n", "5-1"}}); },
         false},
        {"6 review attachments", [&] { return manager->createGroupReview(kGroup, at2, six, 2, {}); }, false},
        {"a review without items or comment", [&] { return manager->submitGroupReview(kGroup, 1, "  ", {}); }, false},
        {"an empty score", [&] { return manager->submitGroupReview(kGroup, 1, {}, {{0, " "}}); }, false},
        {"an item scored twice", [&] { return manager->submitGroupReview(kGroup, 1, {}, {{0, "1"}, {0, "2"}}); },
         false},
        {"review feedback of 301", [&] { return manager->submitGroupReview(kGroup, 1, QString(301, 'f'), {}); },
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = receivedCount();
        LogCapture log;
        const QString id = c.send();
        // An empty id is how the manager tells its caller that nothing was sent.
        EXPECT_EQ(id.isEmpty(), !c.sent);
        if (c.sent) {
            // Arrived before the next case counts.
            EXPECT_TRUE(waitUntil([&] { return receivedCount() > before; }, 10000));
        } else {
            // The refusal must leave a line in the log, not just an empty id.
            EXPECT_TRUE(log.contains(QStringLiteral(" not sent: "))) << qPrintable(log.text());
            // Give a stray request time to arrive before counting.
            settle(50);
            // The count takes in whatever the server receives, so this holds only while the
            // manager's stream is otherwise quiet.
            EXPECT_EQ(receivedCount(), before);
        }
    }
}

// Members only; the originator alone closes and deletes; with ONESELF
// another member sees no voters.
TEST_F(GroupTasks, TheServerRefusesStrangersAndKeepsResultsToWhomTheyBelong)
{
    // Visibility 0 is the setting under which other members get no voters.
    const quint64 id = createVote({"red", "blue"}, 0);
    auto &v = listener->vote;
    int before = v.submit.count;
    // The originator votes, so there is a result to hide from the second member and to show to its
    // owner.
    manager->submitGroupVote(kGroup, id, {0}, {});
    ASSERT_TRUE(waitFor(v.submit, before));
    ASSERT_TRUE(v.submit.ok);

    // Both sign in, but u1002 is a member of the group and u2002 is not, so the refusals below
    // concern membership and ownership and not the connection.
    OrgRig bruno(*server, QStringLiteral("u1002"), QStringLiteral("demo-1002"), QStringLiteral("strangers"));
    OrgRig elif(*server, QStringLiteral("u2002"), QStringLiteral("demo-2002"), QStringLiteral("strangers"));
    ASSERT_TRUE(bruno.signedIn() && elif.signedIn());
    // Sends the request as a raw stanza from another account, past the manager and its checks, so
    // that the answer shows the server's own rules.
    const auto ask = [](OrgRig &rig, const char *path, const google::protobuf::MessageLite &request) {
        const QString ns = server->namespaceBase() + "/protocol/xmpp/iq/" + path;
        // The query goes out as a get; close and delete change the record and go out as a set.
        return rig.waitForIq(rig.sendIq(path == QLatin1String("mucvote#query") ? "get" : "set",
                                        QStringLiteral("<mucvote xmlns='%1'><req>%2</req></mucvote>")
                                            .arg(ns, requestText(request))));
    };
    MucVoteInfoQueryRequest query;
    query.set_mucroomname(kGroup.toStdString());
    query.set_muc_vote_id(id);
    MucVoteInfoQueryResponse seen;
    // A member may read the vote itself: the request succeeds and the subject is there, while the
    // voters are withheld.
    ASSERT_TRUE(readResult(ask(bruno, "mucvote#query", query), &seen));
    EXPECT_EQ(seen.muc_vote_info().subject(), "lunch?");
    EXPECT_EQ(seen.muc_vote_info().result().user_vote_result_list_size(), 0);
    // The total is withheld too: it reads 0 although one vote was cast.
    EXPECT_EQ(seen.muc_vote_info().result().total_count(), 0u);

    EXPECT_EQ(ask(elif, "mucvote#query", query).attribute("type"), "error");
    MucVoteCloseRequest close;
    close.set_mucroomname(kGroup.toStdString());
    close.set_muc_vote_id(id);
    EXPECT_EQ(ask(bruno, "mucvote#close", close).attribute("type"), "error");
    MucVoteDeleteRequest remove;
    remove.set_mucroomname(kGroup.toStdString());
    remove.set_muc_vote_id(id);
    EXPECT_EQ(ask(bruno, "mucvote#delete", remove).attribute("type"), "error");

    // The originator sees its voters.
    before = v.query.count;
    manager->queryGroupVote(kGroup, id);
    ASSERT_TRUE(waitFor(v.query, before));
    // This also shows that the refused close and delete left the record in place: a deleted vote
    // would give a null record and -1 voters.
    EXPECT_EQ(v.query.voters, 1);
}

// Run last in the program: it signs the manager out.
TEST_F(GroupTasks, ZDisconnectedRequestsAreRefusedUnsent)
{
    // Signs out before the first request, since the manager must find no stream when it is asked
    // to send.
    signOut();
    struct Case
    {
        std::function<QString()> send;
        char level;
        const char *line;
    };
    // The arguments are within the limits, so the missing connection is the reason for refusal.
    // The delete is logged as an error and the other five as warnings, hence the level in each
    // row.
    const Case cases[] = {
        {[&] { return manager->createGroupVote(kGroup, "ab", {"a", "b"}, 1, {}, 2); }, 'W',
         "create group vote failed! xmpp disconnect"},
        {[&] { return manager->queryGroupVote(kGroup, 1); }, 'W', "query group vote failed! xmpp disconnect"},
        {[&] { return manager->submitGroupVote(kGroup, 1, {0}, {}); }, 'W', "submit group vote failed! xmpp disconnect"},
        {[&] { return manager->closeGroupReview(kGroup, 1); }, 'W', "close group review failed! xmpp disconnect"},
        {[&] { return manager->deleteGroupReview(kGroup, 1); }, 'E', "delete group review failed! xmpp disconnect"},
        {[&] { return manager->queryGroupReviewList(kGroup); }, 'W',
         "query group review list failed! xmpp disconnect"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        // The empty id is the caller's whole answer; no result signal follows, as the sum at the
        // end confirms.
        EXPECT_TRUE(c.send().isEmpty());
        EXPECT_TRUE(log.contains(logged(c.level, QString::fromLatin1(c.line)))) << qPrintable(log.text());
    }
    // Duty and label wait for the stream, silently; the nickname goes to the
    // tracker, which sends it once the stream is back.
    LogCapture log;
    // This capture began after the loop, so its text covers these two calls alone. The log is
    // checked before the nickname is set, which may write lines of its own.
    EXPECT_FALSE(manager->setUserPublicDuty(QStringLiteral("on call")));
    EXPECT_FALSE(manager->setUserPublicLabel(QStringLiteral("away")));
    EXPECT_TRUE(log.text().isEmpty()) << qPrintable(log.text());
    EXPECT_TRUE(manager->setUserPublicNickname(QStringLiteral("Ada")));
    // Gives a signal that was queued during the calls above time to arrive before the counts are
    // added up.
    settle(100);
    int total = 0;
    for (const auto *kind : {&listener->vote, &listener->review})
        for (const Outcome *o : {&kind->create, &kind->query, &kind->list, &kind->submit, &kind->close, &kind->remove})
            total += o->count;
    // Two kinds with six outcomes each, and none may have been reported.
    EXPECT_EQ(total, 0);
}

}  // namespace

namespace {

// Needs neither server nor session. A range that fits no form is treated as free text: it admits a
// score that is not empty and refuses an empty one.
TEST(ScoreRanges, EachFormAdmitsExactlyItsScores)
{
    using Form = Xmpp::ScoreRangeForm;
    struct Case
    {
        const char *range;
        Form form;
        QStringList admitted, refused;
    };
    // Numbers must rise and end at 100 at most: 99-100 counts, while 0-101, 5-1 and 5-5 do not.
    // Letters may run backwards, so e-a admits the same scores as a-e, but both bounds need the
    // same case and must differ. Numeric scores are compared by value: "7" fits 0-10 although as
    // text it sorts after "10".
    const Case cases[] = {
        {"0-10", Form::Numbers, {"0", "10", "7"}, {"11", "-1", "5a", "", " 5", "1.5", "5\n"}},
        {"0\n-10", Form::None, {"5"}, {""}},  // a line break ends no bound
        {"99-100", Form::Numbers, {"99", "100"}, {"98", "101", "1000"}},
        {"0-101", Form::None, {"anything", "101"}, {""}},
        {"5-1", Form::None, {"3"}, {""}},
        {"5-5", Form::None, {"5"}, {""}},
        {"-", Form::None, {"x"}, {""}},
        {"a-e", Form::Letters, {"a", "c", "e"}, {"f", "A", "cc", ""}},
        {"e-a", Form::Letters, {"a", "e"}, {"f"}},
        {"A-C", Form::Letters, {"B"}, {"b", "D"}},
        {"a-E", Form::None, {"z"}, {""}},
        {"a-a", Form::None, {"a"}, {""}},
        {"1-2-3", Form::None, {"2"}, {""}},
        {"１-５", Form::None, {"3"}, {""}},  // full-width digits are no bounds
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.range);
        // One row holds a full-width digit, which takes several bytes, so the text has to be
        // decoded as UTF-8.
        const QString range = QString::fromUtf8(c.range);
        EXPECT_EQ(Xmpp::scoreRangeForm(range), c.form);
        for (const QString &score : c.admitted)
            EXPECT_TRUE(Xmpp::scoreFitsRange(range, score)) << qPrintable(score);
        // Scores must match as a whole: " 5", "5a" and a 5 followed by a line break are refused in
        // 0-10, although the digit alone would fit.
        for (const QString &score : c.refused)
            EXPECT_FALSE(Xmpp::scoreFitsRange(range, score)) << qPrintable(score);
    }
}

}  // namespace

namespace {

// The account's own changes, signed in as u1001.
class AccountChanges : public GroupTasks
{
protected:
    // The request of the newest own-information update the server received.
    UserPublicSetRequest lastOwnInformation()
    {
        // Stays empty when no stanza matches. A setter test then fails on its field count instead
        // of reading an older request.
        UserPublicSetRequest request;
        const QJsonArray rows = server->rows(QStringLiteral("received"));
        static const QRegularExpression req(QStringLiteral("<req>([^<]*)</req>"));
        // Runs from the newest row to the oldest and stops at the first match, as the server's
        // list also holds the updates of earlier tests. With no rows the index starts at -1 and
        // the loop is skipped.
        for (int i = rows.size() - 1; i >= 0; --i) {
            const QString stanza = rows.at(i).toObject().value("stanza").toString();
            if (!stanza.contains(QLatin1String("/protocol/xmpp/iq/userpublicinfo")))
                continue;
            // The message travels as base64 text inside the req element, so it is decoded before
            // parsing.
            const QByteArray bytes = QByteArray::fromBase64(req.match(stanza).captured(1).toLatin1());
            request.ParseFromArray(bytes.constData(), bytes.size());
            break;
        }
        return request;
    }
};

TEST_F(AccountChanges, APasswordChangeHoldsForTheNextSignInAndReachesNoLog)
{
    const QString changed = QStringLiteral("fresh-Secret-77");
    Xmpp::SavedAccounts *saved = Xmpp::SavedAccounts::instance();
    // The account is saved with its password first, so the test can see whether a change also
    // reaches the saved copy.
    saved->add(account());
    saved->setPassword(account(), password());
    int results = 0;
    bool flag = false;
    QString description;
    // Declared after the variables that the slot writes to and so destroyed before them: the
    // connection ends while they still exist.
    QObject context;
    QObject::connect(manager, &XmppManager::changePasswordResult, &context, [&](bool ok, const QString &text) {
        ++results;
        flag = ok;
        description = text;
    });

    // Five characters are refused at once through the return value. No answer is waited for, and
    // the current password stays.
    EXPECT_FALSE(manager->changePassword(QStringLiteral("12345")));
    EXPECT_TRUE(manager->isCurrentPassword(password()));

    // Refused by the server (a user name other than the signed-in one):
    // configuration and saved account stay.
    KXmppConfiguration &configuration = manager->client().configuration();
    configuration.setUser(QStringLiteral("u1002"));
    ASSERT_TRUE(manager->changePassword(changed));
    // Restored before the event loop runs again, so just the outgoing request bears the wrong name
    // and the answer is handled under the right account.
    configuration.setUser(account());
    ASSERT_TRUE(waitUntil([&] { return results == 1; }, 15000));
    EXPECT_FALSE(flag);
    EXPECT_EQ(description, langText(lng_change_password_failed));
    EXPECT_TRUE(manager->isCurrentPassword(password()));
    EXPECT_EQ(saved->password(account()), password());

    LogCapture log;
    ASSERT_TRUE(manager->changePassword(changed));
    ASSERT_TRUE(waitUntil([&] { return results == 2; }, 15000));
    EXPECT_TRUE(flag);
    EXPECT_EQ(description, langText(lng_change_password_succ));
    EXPECT_TRUE(manager->isCurrentPassword(changed));
    EXPECT_FALSE(manager->isCurrentPassword(password()));
    // After success three places agree on the new password: the manager, the saved account and, as
    // the next step shows, the server.
    EXPECT_EQ(saved->password(account()), changed);

    {
        // Fresh connections ask the server itself: the new password signs in and the old one does
        // not. Both rigs end with the block, before the password is changed back.
        OrgRig withNew(*server, account(), changed, QStringLiteral("fresh"));
        EXPECT_TRUE(withNew.signedIn());
        OrgRig withOld(*server, account(), password(), QStringLiteral("stale"));
        EXPECT_FALSE(withOld.signedIn());
    }

    // Back to the demo password for the tests that sign in again, by an
    // account that does not remember its password: it keeps none.
    saved->setPassword(account(), QString());
    ASSERT_TRUE(manager->changePassword(password()));
    ASSERT_TRUE(waitUntil([&] { return results == 3; }, 15000));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(manager->isCurrentPassword(password()));
    // A successful change updates a saved password but does not create one where none was kept.
    EXPECT_TRUE(saved->password(account()).isEmpty());

    QFile traffic(manager->client().logger()->logFilePath());
    ASSERT_TRUE(traffic.open(QIODevice::ReadOnly));
    const QByteArray trafficText = traffic.readAll();
    // Proves that the password change did pass through this log; without it, the absence checked
    // next would also hold for a log that recorded nothing.
    EXPECT_TRUE(trafficText.contains("jabber:iq:register"));
    EXPECT_FALSE(trafficText.contains(changed.toUtf8()));
    // Looks through the whole captured program log, as the secret could have been written at any
    // moment of the change.
    EXPECT_FALSE(LogCapture::allText().contains(changed));
}

TEST_F(AccountChanges, EachOwnInformationSetterSendsOnlyItsField)
{
    struct Case
    {
        const char *name;
        std::function<bool()> set;
        std::function<bool(const UserPublicSetRequest &)> holds;
        // Number of fields the request may contain. The photo setter fills two, the full picture
        // and its thumbnail, and the others one.
        int fields;
    };
    // Switching the phone display off sends false, which an unset field would also read as; that
    // row therefore asks whether the field is present as well.
    const Case cases[] = {
        {"nickname", [&] { return manager->setUserPublicNickname("Ada L."); },
         [](const UserPublicSetRequest &r) { return r.nickname() == "Ada L."; }, 1},
        {"photo", [&] { return manager->setUserPublicPhoto("a", "b"); },
         [](const UserPublicSetRequest &r) { return r.photo_original_url() == "a" && r.photo_thumb_url() == "b"; }, 2},
        {"show phone", [&] { return manager->setUserPublicShowPhone(false); },
         [](const UserPublicSetRequest &r) { return r.has_show_phone_switch() && !r.show_phone_switch(); }, 1},
        {"screenshot", [&] { return manager->setUserPublicScreenshotPunish(true); },
         [](const UserPublicSetRequest &r) { return r.screenshot_punish(); }, 1},
        {"duty", [&] { return manager->setUserPublicDuty("on call"); },
         [](const UserPublicSetRequest &r) { return r.duty() == "on call"; }, 1},
        {"label", [&] { return manager->setUserPublicLabel("away"); },
         [](const UserPublicSetRequest &r) { return r.label() == "away"; }, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int before = receivedCount();
        ASSERT_TRUE(c.set());
        // The request must have arrived before the newest row is read, or the previous setter's
        // update would be taken for this one.
        ASSERT_TRUE(waitUntil([&] { return receivedCount() > before; }, 10000));
        const UserPublicSetRequest request = lastOwnInformation();
        EXPECT_TRUE(c.holds(request));
        std::vector<const google::protobuf::FieldDescriptor *> set;
        // Lists the fields that are present, so an extra field sent by mistake is noticed although
        // the row's own check does not look at it.
        request.GetReflection()->ListFields(request, &set);
        EXPECT_EQ(int(set.size()), c.fields);
    }
    // The server keeps the new nickname in the profile.
    bool stored = false;
    // The nickname was set first and five further updates followed. Finding it still there shows
    // that they did not overwrite it with an empty value.
    for (const QJsonValue &row : server->rows(QStringLiteral("profiles")))
        stored |= row.toObject().value("account").toString() == account()
                  && row.toObject().value("nickname").toString() == "Ada L.";
    EXPECT_TRUE(stored);
}

TEST_F(AccountChanges, AnAliasGoesOnlyToAContactAndIsKept)
{
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    // At this point u2002 has not been made a contact, so the call returns false.
    EXPECT_FALSE(manager->setUserAlias(QStringLiteral("u2002"), QStringLiteral("Elif")));

    Xmpp::User bruno(QStringLiteral("u1002"));
    // The alias is stored with the user, while the contact id is what permits setting one, so both
    // entries are made.
    peers->addUser(bruno, false);
    peers->addContactId(QStringLiteral("u1002"), false);
    int results = 0;
    bool flag = false;
    QObject context;
    QObject::connect(manager, &XmppManager::setUserAliasResult, &context,
                     [&](bool ok, const QString &, const QString &) {
                         ++results;
                         flag = ok;
                     });
    ASSERT_TRUE(manager->setUserAlias(QStringLiteral("u1002"), QStringLiteral("Bruno from finance")));
    ASSERT_TRUE(waitUntil([&] { return results == 1; }, 15000));
    EXPECT_TRUE(flag);
    ASSERT_TRUE(peers->user(QStringLiteral("u1002")));
    // After the server's answer the alias must be present in the local store, and below also among
    // the server's rows.
    EXPECT_EQ(peers->user(QStringLiteral("u1002"))->alias(), "Bruno from finance");
    bool kept = false;
    for (const QJsonValue &row : server->rows(QStringLiteral("aliases")))
        kept |= row.toObject().value("contact").toString() == "u1002"
                && row.toObject().value("alias").toString() == "Bruno from finance";
    EXPECT_TRUE(kept);

    // Removed while the request was under way: no signal, no alias.
    const int before = receivedCount();
    ASSERT_TRUE(manager->setUserAlias(QStringLiteral("u1002"), QStringLiteral("B.")));
    // Removed before the event loop runs again, so the answer to the alias request finds no
    // contact any more.
    peers->removeContact(QStringLiteral("u1002"), false);
    ASSERT_TRUE(waitUntil([&] { return receivedCount() > before; }, 10000));
    // The count rises when the request arrives, which is before the answer is back. The pause
    // leaves time for a signal that must not come.
    settle(500);
    EXPECT_EQ(results, 1);
    // The store may still know the account as a mere user after the contact is gone, in which case
    // the late alias must not have been written to it.
    if (Xmpp::User *stranger = peers->user(QStringLiteral("u1002")))
        EXPECT_NE(stranger->alias(), "B.");
}

}  // namespace
