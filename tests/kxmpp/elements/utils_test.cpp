#include "kxmpp/kxmppconfiguration.h"
#include "kxmpp/kxmpputils.h"

#include <ctime>

#include <gtest/gtest.h>

namespace {

QDateTime utc(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::UTC);
}

TEST(KXmppUtils, ReadsDateTimes)
{
    struct Case {
        QString text;
        QDateTime expected;  // invalid: unreadable
    };
    const Case cases[] = {
        {"2016-03-01T10:20:30Z", utc(2016, 3, 1, 10, 20, 30)},
        {"2016-03-01T10:20:30.5+08:00", utc(2016, 3, 1, 2, 20, 30, 500)},
        {"2016-03-01T10:20:30.123456Z", utc(2016, 3, 1, 10, 20, 30, 123)},
        {"2016-03-01T23:50:00-05:30", utc(2016, 3, 2, 5, 20, 0)},
        {"2016-03-01T10:20:30", QDateTime()},
        {"2016-03-01T10:20:30+8:00", QDateTime()},
        {"", QDateTime()},
        {"garbage that is long enough", QDateTime()},
        // The zone is the first one after the seconds, wherever it starts.
        {"2016-03-01T10:20:30 Z", utc(2016, 3, 1, 10, 20, 30)},
        {"2016-03-01T10:20:30.5x-01:00Z", utc(2016, 3, 1, 11, 20, 30)},
        {"2016-03-01T10:20:30.25+1:00Z", utc(2016, 3, 1, 10, 20, 30)},
        {"2016-03-01T10:20:30+01:0", QDateTime()},
        {"2016-03-01T10:20:30+01:00", utc(2016, 3, 1, 9, 20, 30)},
    };
    for (const Case &c : cases) {
        const QDateTime read = KXmppUtils::datetimeFromString(c.text);
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << qPrintable(c.text);
        if (c.expected.isValid()) {
            EXPECT_EQ(read, c.expected) << qPrintable(c.text);
            EXPECT_EQ(read.timeSpec(), Qt::UTC);
        }
    }
}

TEST(KXmppUtils, DigitPatterns)
{
    const QString legacy = QStringLiteral("yyyyMMddThh:mm:ss");
    const std::pair<QString, QDateTime> cases[] = {
        {"20240102T03:04:05", utc(2024, 1, 2, 3, 4, 5)},
        {"20240230T03:04:05", QDateTime()},
        {"20240102T24:00:00", QDateTime()},
        {"2024010xT03:04:05", QDateTime()},
        {"20240102 03:04:05", QDateTime()},
        {"20240102T03:04:0", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto &c : cases) {
        const QDateTime read = KXmppUtils::utcFromDigitPattern(c.first, legacy);
        EXPECT_EQ(read.isValid(), c.second.isValid()) << qPrintable(c.first);
        if (c.second.isValid())
            EXPECT_EQ(read, c.second);
    }
}

// Stamps are UTC: a moment that the local clock skips must still read.
TEST(KXmppUtils, ReadsMomentsTheLocalClockSkips)
{
    const QByteArray savedZone = qgetenv("TZ");
    qputenv("TZ", "Europe/Berlin");
    tzset();
    EXPECT_EQ(KXmppUtils::datetimeFromString(QStringLiteral("2016-03-27T02:30:00Z")), utc(2016, 3, 27, 2, 30, 0));
    EXPECT_EQ(KXmppUtils::datetimeFromString(QStringLiteral("2016-03-27T04:30:00+02:00")), utc(2016, 3, 27, 2, 30, 0));
    EXPECT_EQ(KXmppUtils::utcFromDigitPattern(QStringLiteral("20160327T02:30:00"), QStringLiteral("yyyyMMddThh:mm:ss")),
              utc(2016, 3, 27, 2, 30, 0));
    if (savedZone.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", savedZone);
    tzset();
}

TEST(KXmppUtils, WritesDateTimes)
{
    EXPECT_EQ(KXmppUtils::datetimeToString(utc(2016, 3, 1, 10, 20, 30)), QStringLiteral("2016-03-01T10:20:30Z"));
    EXPECT_EQ(KXmppUtils::datetimeToString(utc(2016, 3, 1, 10, 20, 30, 7)),
              QStringLiteral("2016-03-01T10:20:30.007Z"));
    const QDateTime eastern(QDate(2016, 3, 1), QTime(18, 0), Qt::OffsetFromUTC, 8 * 3600);
    EXPECT_EQ(KXmppUtils::datetimeToString(eastern), QStringLiteral("2016-03-01T10:00:00Z"));
    EXPECT_EQ(KXmppUtils::datetimeToString(QDateTime()), QString());
}

TEST(KXmppUtils, ZoneOffsets)
{
    const std::pair<int, QString> written[] = {
        {28800, "+08:00"}, {-19800, "-05:30"}, {0, "Z"}, {3600 * 25, "+01:00"}, {59, "+00:00"}};
    for (const auto &w : written)
        EXPECT_EQ(KXmppUtils::timezoneOffsetToString(w.first), w.second);

    const std::pair<QString, int> read[] = {
        {"-05:30", -19800}, {"+08:00", 28800}, {"Z", 0}, {"+8:00", 0}, {"+08:00 ", 0}, {"x+08:00", 0}, {"", 0}};
    for (const auto &r : read)
        EXPECT_EQ(KXmppUtils::timezoneOffsetFromString(r.first), r.second) << qPrintable(r.first);
}

TEST(KXmppUtils, SplitsJids)
{
    struct Case {
        QString jid, user, domain, resource, bare;
    };
    const Case cases[] = {
        {"u@d/r", "u", "d", "r", "u@d"},
        {"d", "", "d", "", "d"},
        {"a@b@c/r", "a", "c", "r", "a@b@c"},
        {"u@d/r/with/slash", "u", "d", "r/with/slash", "u@d"},
        {"d/r@x", "d/r", "d", "r@x", "d"},
        {"", "", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(KXmppUtils::jidToUser(c.jid), c.user) << qPrintable(c.jid);
        EXPECT_EQ(KXmppUtils::jidToDomain(c.jid), c.domain) << qPrintable(c.jid);
        EXPECT_EQ(KXmppUtils::jidToResource(c.jid), c.resource) << qPrintable(c.jid);
        EXPECT_EQ(KXmppUtils::jidToBareJid(c.jid), c.bare) << qPrintable(c.jid);
    }
}

TEST(KXmppUtils, RandomBytesDiffer)
{
    const QByteArray a = KXmppUtils::generateRandomBytes(32);
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, KXmppUtils::generateRandomBytes(32));
    EXPECT_TRUE(KXmppUtils::generateRandomBytes(0).isEmpty());
}

TEST(KXmppConfiguration, Defaults)
{
    const KXmppConfiguration config;
    EXPECT_EQ(config.port(), 5222);
    EXPECT_EQ(config.resource(), QStringLiteral("KXmpp"));
    EXPECT_EQ(config.keepAliveInterval(), 60);
    EXPECT_EQ(config.keepAliveTimeout(), 20);
    EXPECT_TRUE(config.autoReconnectionEnabled());
    EXPECT_TRUE(config.useSASLAuthentication());
    EXPECT_TRUE(config.useNonSASLAuthentication());
    EXPECT_EQ(config.saslAuthMechanism(), QStringLiteral("DRUV-DESKTOP-SIGNATURE-PWD"));
    EXPECT_EQ(config.streamSecurityMode(), KXmppConfiguration::TlsRequired);
    EXPECT_EQ(config.nonSASLAuthMechanism(), KXmppConfiguration::NonSaslDigest);
    EXPECT_TRUE(config.pinnedCertificates().isEmpty());
    EXPECT_FALSE(config.useAlias());
    EXPECT_FALSE(config.ignoreSslErrors());
    EXPECT_TRUE(config.sendInitialPresence());
    EXPECT_TRUE(config.sendRosterRequest());
    EXPECT_FALSE(config.autoAcceptSubscriptions());
}

TEST(KXmppConfiguration, JidRules)
{
    KXmppConfiguration config;
    config.setJid(QStringLiteral("u@d/r1"));
    EXPECT_EQ(config.user(), QStringLiteral("u"));
    EXPECT_EQ(config.domain(), QStringLiteral("d"));
    EXPECT_EQ(config.resource(), QStringLiteral("r1"));
    EXPECT_EQ(config.jid(), QStringLiteral("u@d/r1"));
    EXPECT_EQ(config.jidBare(), QStringLiteral("u@d"));

    config.setJid(QStringLiteral("v@e"));
    EXPECT_EQ(config.jid(), QStringLiteral("v@e/r1"));
    config.setJid(QStringLiteral("w@f/"));
    EXPECT_EQ(config.resource(), QStringLiteral("r1"));

    config.setJid(QStringLiteral("domain.only"));
    EXPECT_EQ(config.user(), QString());
    EXPECT_EQ(config.jid(), QStringLiteral("domain.only"));
    EXPECT_EQ(config.jidBare(), QStringLiteral("domain.only"));
}

TEST(KXmppConfiguration, CopiesAreIndependent)
{
    KXmppConfiguration original;
    original.setHost(QStringLiteral("h"));
    original.setServerParameters({{QStringLiteral("access_token"), QStringLiteral("t")}});
    KXmppConfiguration copy = original;
    copy.setHost(QStringLiteral("other"));
    copy.setServerParameters({});
    EXPECT_EQ(original.host(), QStringLiteral("h"));
    EXPECT_EQ(original.serverParameters().value(QStringLiteral("access_token")), QStringLiteral("t"));
    EXPECT_EQ(copy.host(), QStringLiteral("other"));
}

} // namespace
