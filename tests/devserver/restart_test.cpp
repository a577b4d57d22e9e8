// Starting the server again in its folder: the clients set up for the last
// start find it on the same ports.

#include "support/dev_server.h"

#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

QJsonObject savedPorts(const DevServer &server)
{
    QFile settings(server.folder() + QStringLiteral("/settings.json"));
    if (!settings.open(QIODevice::ReadOnly))
        return QJsonObject();
    return QJsonDocument::fromJson(settings.readAll()).object().value(QStringLiteral("ports")).toObject();
}

TEST(Restart, KeepsThePortsEvenWhenAPortTheRunDoesNotUseWasTaken)
{
    DevServer::Options options;
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const quint16 c2s = server.port();
    server.stop();

    // Without the organisation program the application port is only a
    // number in the settings; another program may listen on it meanwhile.
    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, quint16(savedPorts(server).value(QStringLiteral("app")).toInt())));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    EXPECT_EQ(server.port(), c2s);
}

TEST(Restart, MovesToNewPortsWhenItsOwnPortWasTaken)
{
    DevServer::Options options;
    options.domain = QStringLiteral("localhost");
    options.organisation = false;
    DevServer server(options);
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    const quint16 c2s = server.port();
    server.stop();

    QTcpServer other;
    ASSERT_TRUE(other.listen(QHostAddress::LocalHost, c2s));
    ASSERT_TRUE(server.start()) << qPrintable(server.errorString());
    EXPECT_NE(server.port(), c2s);
}

}  // namespace
