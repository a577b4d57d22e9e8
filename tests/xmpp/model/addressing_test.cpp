/*
 * Runs one table of addresses through the four part helpers and compares each result with its
 * expected text twice, once by content and once by nullness. The helpers are wrapped in lambdas of
 * one shape, so a single loop can drive them all.
 */
#include "xmpp/model/addressing.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The parts go into stored entries, where a null text and an empty one are
// written differently: an empty part of an address is an empty text, and
// only a null address gives a null part.
struct PartCase
{
    // Only labels a failure; the function that is called is the one in part.
    const char *helper;
    std::function<QString(const QString &)> part;
    QString jid;
    QString expected;
};

TEST(AddressingTest, PartsOfAddressesEmptyButNotNullWhereAbsent)
{
    const auto user = [](const QString &j) { return Xmpp::jidUserPart(j); };
    const auto service = [](const QString &j) { return Xmpp::jidServicePart(j); };
    const auto last = [](const QString &j) { return Xmpp::jidLastPart(j); };
    const auto bare = [](const QString &j) { return Xmpp::bareJid(j); };
    // Where each helper cuts: user stops at the first @ (a@b@c gives a), service at the first dot,
    // last starts after the last slash (a/b/c gives c), and bare stops at the first slash (u@d/r/s
    // gives u@d). An address without the separator comes back whole.
    const PartCase cases[] = {
        {"user", user, QStringLiteral("u1@d.test/pc"), QStringLiteral("u1")},
        {"user", user, QStringLiteral("a@b@c"), QStringLiteral("a")},
        {"user", user, QStringLiteral("u1"), QStringLiteral("u1")},
        {"user", user, QStringLiteral("@d.test"), QStringLiteral("")},
        {"user", user, QStringLiteral(""), QStringLiteral("")},
        {"user", user, QString(), QString()},
        {"service", service, QStringLiteral("kefu.d.test"), QStringLiteral("kefu")},
        {"service", service, QStringLiteral("nodot"), QStringLiteral("nodot")},
        {"service", service, QStringLiteral(".d.test"), QStringLiteral("")},
        {"service", service, QStringLiteral(""), QStringLiteral("")},
        {"last", last, QStringLiteral("room@conference.d/nick"), QStringLiteral("nick")},
        {"last", last, QStringLiteral("a/b/c"), QStringLiteral("c")},
        {"last", last, QStringLiteral("u@d"), QStringLiteral("u@d")},
        {"last", last, QStringLiteral("u@d/"), QStringLiteral("")},
        {"last", last, QStringLiteral(""), QStringLiteral("")},
        {"last", last, QString(), QString()},
        {"bare", bare, QStringLiteral("u@d/r/s"), QStringLiteral("u@d")},
        {"bare", bare, QStringLiteral("u@d"), QStringLiteral("u@d")},
        {"bare", bare, QStringLiteral("/r"), QStringLiteral("")},
        {"bare", bare, QStringLiteral(""), QStringLiteral("")},
    };
    for (const PartCase &c : cases) {
        const QString got = c.part(c.jid);
        EXPECT_EQ(got, c.expected) << c.helper << " of " << c.jid.toStdString();
        // QString compares a null text and an empty one as equal, so the check above would pass
        // either way; nullness needs this check of its own.
        EXPECT_EQ(got.isNull(), c.expected.isNull()) << c.helper << " of " << c.jid.toStdString();
    }
}

}  // namespace
