// Starting the server again in its folder: the clients set up for the last
// start find it on the same ports, what users changed in the demo data stays
// as they left it, and certificates that run out within a week are renewed.

#include "org_rig.h"

#include "protobuf/velkchat.pb.h"

#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Compares the column as a JSON string, so a numeric column reads as empty text and never equals a
// non-empty value. The first match wins. Without a match the empty object comes back, and its
// fields read as empty strings, so a check against a real value fails instead of crashing.
QJsonObject rowWhere(DevServer &server, const QString &table, const QString &column, const QString &value)
{
    for (const QJsonValue &row : server.rows(table)) {
        if (row.toObject().value(column).toString() == value)
            return row.toObject();
    }
    return QJsonObject();
}

// Waits for the answer to the id that sendIq gave back, so changes wrapped in this run one after
// another: the next request goes out only once the previous one was answered. An answer of type
// error counts as false.
bool answeredWithResult(OrgRig &rig, const QString &id)
{
    return rig.waitForIq(id).attribute("type") == QLatin1String("result");
}

// Reads the ports from the run's folder rather than from the process, so it also works between a
// stop and the next start. A file that cannot be opened or parsed gives an empty object.
QJsonObject savedPorts(const DevServer &server)
{
    QFile settings(server.folder() + QStringLiteral("/settings.json"));
    if (!settings.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(settings.readAll()).object().value(QStringLiteral("ports")).toObject();
}

// Takes a port the server has just let go. A freed port is anyone's: a
// connection of another test may get it as its local end first, and then
// the port is taken all the same, so the test goes on without holding it.
void holdPort(QTcpServer &holder, quint16 port)
{
    // Listening is tried again until it succeeds or the wait ends, and the result is dropped on
    // purpose. The caller owns the holder and must keep it alive across the restart, since
    // destroying a QTcpServer closes its port.
    waitUntil([&] { return holder.listen(QHostAddress::LocalHost, port); }, 2000);
}

TEST(Restart, KeepsThePortsEvenWhenAPortTheRunDoesNotUseWasTaken)
{
    DevServer::Options options;
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    // Kept from the first start, because a later start may change what port() returns.
    const quint16 c2s = server.port();
    server.stop();

    // Without the organisation program the application port is only a
    // number in the settings; another program may listen on it meanwhile.
    QTcpServer other;
    // The port is looked up after the stop, from the settings the restart will find in the folder.
    // With the organisation switched off, this taken port must not push the run to new ones.
    holdPort(other, quint16(savedPorts(server).value(QStringLiteral("app")).toInt()));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    EXPECT_EQ(server.port(), c2s);
}

// The counterpart of the test above: here the taken port is the one clients connect to, so the
// start has to succeed and the port has to differ.
TEST(Restart, MovesToNewPortsWhenItsOwnPortWasTaken)
{
    DevServer::Options options;
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const quint16 c2s = server.port();
    server.stop();

    // Declared at test scope so that the port stays occupied until after the second start and the
    // comparison.
    QTcpServer other;
    holdPort(other, c2s);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    EXPECT_NE(server.port(), c2s);
}

}  // namespace

namespace {

TEST(Restart, KeepsWhatUsersChangedInTheDemoData)
{
    DevServer::Options options;
    options.demoCommandLine = true;  // as tools/server --demo
    DevServer server(options);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const QString group = QStringLiteral("u1001_1");
    // Builds a full namespace from the server's own base, so the requests below spell out only the
    // path.
    const auto in = [&](const QString &path) { return server.namespaceBase() + path; };
    {
        // The client lives only in this block, so it is gone before the server stops.
        OrgRig ada(server, "u1001", "demo-1001", "desk");
        ASSERT_TRUE(ada.signedIn());
        MucRoomSetPropertiesRequest rename;
        rename.set_mucroommname(group.toStdString());
        rename.set_subject("Launch crew");
        EXPECT_TRUE(answeredWithResult(ada, ada.sendIq("set", QStringLiteral("<mucroom xmlns='%1'><req>%2</req></mucroom>")
                                                                  .arg(in("/protocol/xmpp/iq/mucroom#updatenew"),
                                                                       requestText(rename)))));
        // This request carries JSON where the rename carries an encoded protobuf message. It takes
        // u2001 out, which is why the role map after the restart has no entry for that account.
        EXPECT_TRUE(answeredWithResult(
            ada, ada.sendIq("set", QStringLiteral("<mucroom xmlns='%1'><req>{\"name\":\"%2\",\"membersToRemove\":"
                                                  "[\"u2001\"]}</req></mucroom>")
                                       .arg(in("/protocol/xmpp/iq/mucroom#kickmember"), group))));
        // Sent after the rename and the removal, because it hands the group over: afterwards u1003
        // is the owner and u1001 a plain member.
        EXPECT_TRUE(answeredWithResult(
            ada, ada.sendIq("set", QStringLiteral("<mucroom xmlns='%1'><req>{\"mucroom\":\"%2\",\"owner\":\"u1003\"}"
                                                  "</req></mucroom>")
                                       .arg(in("/protocol/xmpp/iq/mucroomownerchange"), group))));
        UserPublicSetRequest nickname;
        nickname.set_nickname("Ada L.");
        EXPECT_TRUE(answeredWithResult(ada, ada.sendIq("set", QStringLiteral("<userpublicinfo xmlns='%1'><req>%2</req>"
                                                                             "</userpublicinfo>")
                                                                  .arg(in("/protocol/xmpp/iq/userpublicinfo"),
                                                                       requestText(nickname)))));
        // Through prosody, which the organisation's store never hears of.
        EXPECT_TRUE(answeredWithResult(ada, ada.sendIq("set", QStringLiteral("<query xmlns='jabber:iq:register'>"
                                                                             "<username>u1001</username><password>"
                                                                             "changed-1001</password></query>"))));
    }
    server.stop();
    // The same DevServer object starts again, so the second run finds the folder the first one
    // left.
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());

    const QJsonObject renamed = rowWhere(server, "groups", "id", group);
    EXPECT_EQ(renamed.value("name").toString(), QStringLiteral("Launch crew"));
    EXPECT_EQ(renamed.value("owner").toString(), QStringLiteral("u1003"));
    // Collected into a map from account to role so that one comparison covers the whole group: a
    // missing member, a returned one or a wrong role fails it, whatever the order of the rows.
    QMap<QString, QString> roles;
    for (const QJsonValue &row : server.rows("group_members")) {
        if (row.toObject().value("group_id").toString() == group)
            roles.insert(row.toObject().value("account").toString(), row.toObject().value("role").toString());
    }
    EXPECT_EQ(roles, (QMap<QString, QString>{{"u1001", "member"}, {"u1002", "manager"}, {"u1003", "owner"}}));
    EXPECT_EQ(rowWhere(server, "profiles", "account", "u1001").value("nickname").toString(), QStringLiteral("Ada L."));
    // Both passwords are tried, since accepting the new one alone would not show that the restart
    // left the seeded one replaced.
    EXPECT_TRUE(OrgRig(server, "u1001", "changed-1001", "again").signedIn());
    EXPECT_FALSE(OrgRig(server, "u1001", "demo-1001", "old").signedIn());
    // What nobody changed is there as seeded.
    EXPECT_EQ(rowWhere(server, "profiles", "account", "u1002").value("nickname").toString(),
              QStringLiteral("Bruno Keller"));
}

// Makes the run's certificate (and, for the authority case, the authority
// that signs it) run out in two days, as a folder kept for a month holds them.
bool ageCertificates(const QString &folder, bool authorityToo)
{
    // Runs in the server's folder, so the bare file names below refer to the run's own files. A
    // program that does not start, takes over a minute or exits with another code than 0 gives
    // false.
    const auto openssl = [&](const QStringList &arguments) {
        QProcess run;
        run.setWorkingDirectory(folder);
        run.setProcessChannelMode(QProcess::ForwardedChannels);
        run.start(QStringLiteral("openssl"), arguments);
        return run.waitForFinished(60000) && run.exitCode() == 0;
    };
    // Has to come before the server certificate is made, because the last step signs with whatever
    // ca.key and ca.crt are in the folder then. Without authorityToo the run's existing pair
    // signs.
    if (authorityToo
        && !openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=old authority",
                     "-addext", "basicConstraints=critical,CA:TRUE", "-keyout", "ca.key", "-out", "ca.crt"}))
        return false;
    QFile extensions(folder + QStringLiteral("/aged.ext"));
    return extensions.open(QIODevice::WriteOnly)
           && extensions.write("subjectAltName=DNS:tarno.test,IP:127.0.0.1\nextendedKeyUsage=serverAuth\n") > 0
           && (extensions.close(), true)
           && openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=tarno.test", "-keyout",
                       "server.key", "-out", "aged.csr"})
           && openssl({"x509", "-req", "-in", "aged.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
                       "-days", "2", "-extfile", "aged.ext", "-out", "server.crt"});
}

// Makes a real TLS handshake with the authority's certificate as the sole trusted one. It fails
// when the served certificate is signed by another authority, has expired or does not cover
// 127.0.0.1.
bool verifiesAgainstTheRunsAuthority(const DevServer &server)
{
    QSslSocket socket;
    QSslConfiguration tls = socket.sslConfiguration();
    tls.setCaCertificates({server.certificate()});
    socket.setSslConfiguration(tls);
    socket.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.appPort());
    return socket.waitForEncrypted(20000);
}

TEST(Restart, RenewsCertificatesThatRunOutWithinAWeek)
{
    for (const bool authorityToo : {false, true}) {
        DevServer server(DevServer::Options{});
        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        server.stop();
        ASSERT_TRUE(ageCertificates(server.folder(), authorityToo));
        // Taken after the ageing and before the restart, so a difference found later comes from
        // the restart.
        const QSslCertificate aged = server.certificate();

        ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
        // The server's own certificate is read from its file, because certificate() gives the
        // authority's.
        const QSslCertificate renewed = QSslCertificate::fromPath(server.folder() + "/server.crt").value(0);
        // The aged certificate had two days left, so only a newly issued one can pass the 300
        // days.
        EXPECT_GT(renewed.expiryDate(), QDateTime::currentDateTimeUtc().addDays(300)) << authorityToo;
        // In the first pass authorityToo is false and the authority must be unchanged; in the
        // second it was aged as well and must have been replaced.
        EXPECT_EQ(server.certificate() == aged, !authorityToo) << "the authority is kept while it lasts";
        EXPECT_GT(server.certificate().expiryDate(), QDateTime::currentDateTimeUtc().addDays(300));
        EXPECT_TRUE(verifiesAgainstTheRunsAuthority(server)) << authorityToo;
    }
}

}  // namespace
