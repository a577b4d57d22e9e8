// The user's own entries against the local organisation server: what the
// server received and stored for each department, setting, search switch
// and away request, and the department results' forms.

#include "org_session.h"

#include "support/log_capture.h"

#include "lang/langfill.h"

#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

namespace {

using Xmpp::XmppManager;

// Drives a signed-in manager through its setters and compares three things: the request text the
// server received, the rows it stored, and the result signals. Setters return a request id, which
// receivedRequest() uses to pick out the matching stanza, while ownRows() narrows a stored table
// to the current account. Because the server works asynchronously, most checks poll with
// waitUntil() instead of reading once. The tests change shared state such as the signed-in user,
// the connection and the server's faults, so the order of steps within each one matters.
class OwnEntries : public OrgSession
{
protected:
    // The "req" text of the request the server received with that id.
    QString receivedRequest(const QString &id)
    {
        QString text;
        // Polls because the id is known as soon as the setter returns, possibly before the server
        // has recorded the stanza. Every pass reads the rows afresh.
        waitUntil([&] {
            for (const QJsonValue &row : server->rows(QStringLiteral("received"))) {
                QDomDocument document;
                // A row that does not parse as XML is skipped, so it cannot end the search early.
                if (!document.setContent(row.toObject().value("stanza").toString(), true))
                    continue;
                const QDomElement iq = document.documentElement();
                if (iq.attribute(QStringLiteral("id")) == id) {
                    // The text sits two levels down: iq, then its first child element whatever its
                    // name, then "req".
                    text = iq.firstChildElement().firstChildElement(QStringLiteral("req")).text();
                    return true;
                }
            }
            return false;
        });
        // Still empty if the wait ran out, so a caller comparing it with the expected JSON fails
        // there.
        return text;
    }

    // The stored rows of a table for the signed-in account.
    QJsonArray ownRows(const QString &table)
    {
        QJsonArray own;
        for (const QJsonValue &row : server->rows(table))
            if (row.toObject().value("account").toString() == account())
                own << row;
        return own;
    }

    // Gives an empty string both for a missing row and for a stored empty value; callers cannot
    // tell the two apart.
    QString storedSetting(const QString &name)
    {
        for (const QJsonValue &row : ownRows(QStringLiteral("private_settings")))
            if (row.toObject().value("name").toString() == name)
                return row.toObject().value("value").toString();
        return QString();
    }
};

TEST_F(OwnEntries, SettingsAndSearchSwitchesReachThePrivateSettings)
{
    struct Case
    {
        const char *name;
        std::function<QString(XmppManager *)> send;
        // Compared as exact text, so key order and spacing count as well as the values.
        const char *json;
        const char *setting;
        // An empty string means that no value may be stored under the setting's name.
        const char *stored;
    };
    const Case cases[] = {
        {"public switch off", [](XmppManager *m) { return m->setUserProperty("publicSwitch", false); },
         R"({"publicSwitch":"off"})", "publicSwitch", "off"},
        {"destroy receipts on", [](XmppManager *m) { return m->setUserProperty("sendDestroyReceipts", true); },
         R"({"sendDestroyReceipts":"on"})", "sendDestroyReceipts", "on"},
        {"unknown setting", [](XmppManager *m) { return m->setUserProperty("darkMode", true); }, "{}", "darkMode",
         ""},
        {"phone search on", [](XmppManager *m) { return m->setUserSearchable(true, "phonesearch"); },
         R"({"phonesearch":"on","velkidsearch":""})", "phonesearch", "on"},
        {"public id search off", [](XmppManager *m) { return m->setUserSearchable(false, "velkidsearch"); },
         R"({"phonesearch":"","velkidsearch":"off"})", "velkidsearch", "off"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = c.send(manager);
        ASSERT_FALSE(id.isEmpty());
        EXPECT_EQ(receivedRequest(id), QString::fromLatin1(c.json));
        // Presence is polled for, but absence is looked at once, after the request has been seen:
        // a poll for "empty" would succeed on its first look and prove no more.
        if (*c.stored)
            EXPECT_TRUE(waitUntil([&] { return storedSetting(c.setting) == QLatin1String(c.stored); }));
        else
            EXPECT_TRUE(storedSetting(c.setting).isEmpty());
    }
    LogCapture log;
    EXPECT_TRUE(manager->setUserSearchable(true, QStringLiteral("emailsearch")).isEmpty());
    EXPECT_TRUE(log.contains(QStringLiteral("no switch named emailsearch")));
}

TEST_F(OwnEntries, AwayAndBackReachTheDesktopState)
{
    // The -1 keeps "no row yet" apart from a stored 0, so the later wait for 0 cannot be met by an
    // empty table.
    auto away = [&] {
        const QJsonArray rows = ownRows(QStringLiteral("desktop_state"));
        return rows.isEmpty() ? -1 : rows.first().toObject().value("away").toInt();
    };
    QString id = manager->setAway();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(receivedRequest(id), QStringLiteral(R"({"operation":"away","phonetype":"desktop","username":"u1001"})"));
    EXPECT_TRUE(waitUntil([&] { return away() == 1; }));
    id = manager->clearAway();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(receivedRequest(id), QStringLiteral(R"({"operation":"chat","phonetype":"desktop","username":"u1001"})"));
    EXPECT_TRUE(waitUntil([&] { return away() == 0; }));

    // Without a connection or a user name nothing goes out.
    Xmpp::setSignedInUser(QString());
    EXPECT_TRUE(manager->setAway().isEmpty());
    // The name is put back before signing out, so that the empty ids further down come from the
    // lost connection and not from the missing name.
    Xmpp::setSignedInUser(account());
    signOut();
    // The server may still be recording what came before the sign-out.
    int before = -1;
    // Waits until two looks in a row, 200 ms apart, give the same count. With counts 7, 9, 9 the
    // third look settles it; starting at -1 means the first look never can.
    ASSERT_TRUE(waitUntil([&] {
        QTest::qWait(200);
        const int now = server->rows(QStringLiteral("received")).size();
        const bool settled = now == before;
        before = now;
        return settled;
    }));
    EXPECT_TRUE(manager->setAway().isEmpty());
    EXPECT_TRUE(manager->clearAway().isEmpty());
    EXPECT_EQ(server->rows(QStringLiteral("received")).size(), before);
    ASSERT_TRUE(signIn());
}

TEST_F(OwnEntries, DepartmentAndGroupLandInTheProfile)
{
    // One shape for both signals: value holds a qulonglong for a department and a QString for a
    // group.
    struct Result
    {
        bool ok;
        QVariant value;
        QString info;
    };
    std::optional<Result> result;
    // Context object for both connections. Declared after result, it is destroyed first, which
    // disconnects the lambdas before the variable they write to goes away.
    QObject scope;
    QObject::connect(manager, &XmppManager::setDepartmentIDResult, &scope,
                     [&](bool ok, qulonglong department, const QString &info) { result = Result{ok, department, info}; });
    QObject::connect(manager, &XmppManager::setDepartmentGroupResult, &scope,
                     [&](bool ok, const QString &group, const QString &info) { result = Result{ok, group, info}; });
    // Needs result to be reset before the request is sent; a leftover value would end the wait at
    // once. The long limit leaves room for the silenced request, which finishes only through the
    // manager's own timeout.
    auto finished = [&](const QString &id) {
        EXPECT_FALSE(id.isEmpty());
        return waitUntil([&] { return result.has_value(); }, 30000);
    };
    auto profileDepartment = [&] {
        for (const QJsonValue &row : ownRows(QStringLiteral("profiles")))
            return row.toObject().value("department").toString();
        return QString();
    };

    result.reset();
    QString id = manager->setDepartment(2);
    ASSERT_TRUE(finished(id));
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->value.toULongLong(), 2u);
    // On success info carries the request id; on failure it carries an error text instead.
    EXPECT_EQ(result->info, id);
    EXPECT_EQ(profileDepartment(), QStringLiteral("d2"));

    result.reset();
    ASSERT_TRUE(finished(manager->setDepartment(999)));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->value.toULongLong(), 999u);
    EXPECT_EQ(result->info, serverErrorText(-1, -1));
    // The refused 999 must leave the earlier department in place.
    EXPECT_EQ(profileDepartment(), QStringLiteral("d2"));

    result.reset();
    id = manager->setDepartmentGroup(QStringLiteral("Night shift"));
    ASSERT_TRUE(finished(id));
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(result->value.toString(), QStringLiteral("Night shift"));
    const QJsonArray groups = ownRows(QStringLiteral("department_groups"));
    ASSERT_EQ(groups.size(), 1);
    EXPECT_EQ(groups.first().toObject().value("department_group").toString(), QStringLiteral("Night shift"));

    const QString path = QStringLiteral("/protocol/xmpp/iq/userpublicinfo");
    // With the reply withheld, the failure has to come from the client's timeout, reported with
    // code -2 rather than the -1 of the refused department.
    ASSERT_TRUE(server->setIqFault(faults::silence(path)));
    result.reset();
    LogCapture log;
    id = manager->setDepartmentGroup(QStringLiteral("Day shift"));
    ASSERT_TRUE(finished(id));
    EXPECT_FALSE(result->ok);
    EXPECT_EQ(result->value.toString(), QStringLiteral("Day shift"));
    EXPECT_EQ(result->info, serverErrorText(-2, -1));
    EXPECT_TRUE(log.contains(QStringLiteral("%1 set department group timeout(2)").arg(id)));

    // Lifts the silence first, so that the next request gets an answer.
    ASSERT_TRUE(server->clearFaults());
    ASSERT_TRUE(server->setIqFault(faults::returnCode(path, 4, QStringLiteral("profile locked"))));
    result.reset();
    ASSERT_TRUE(finished(manager->setDepartment(1)));
    EXPECT_FALSE(result->ok);
    // When the server sends its own text with the error code, that text arrives unchanged as info.
    EXPECT_EQ(result->info, QStringLiteral("profile locked"));
}

}  // namespace
