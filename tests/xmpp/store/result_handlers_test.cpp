/*
 * Checks that a receiver bound to an owner's method calls it while the owner lives and reports
 * false once it is gone.
 */
#include "xmpp/store/resulthandlers.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>

namespace {

class PageOwner : public Xmpp::XmppCallBack
{
public:
    void onPage(const QString &peer, const QStringList &ids) { pages << peer + QLatin1Char(':') + ids.join(QLatin1Char(',')); }
    // Each call adds one entry, such as "u2:a,b", so a missing or doubled call shows.
    QStringList pages;
};

TEST(ResultHandlers, ReachTheOwnerWhileItLivesAndNothingAfter)
{
    auto owner = std::make_unique<PageOwner>();
    Xmpp::XmppReceiverPtr<const QString &, const QStringList &> receiver =
        Xmpp::makeOwnedReceiver(owner.get(), &PageOwner::onPage);
    EXPECT_TRUE((*receiver)(QStringLiteral("u2"), QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(owner->pages, QStringList{QStringLiteral("u2:a,b")});

    // Destroyed while the receiver is still held, so the next call must not touch the freed
    // object.
    owner.reset();
    // The task still holds the receiver; its owner died before the finish.
    EXPECT_FALSE((*receiver)(QStringLiteral("u2"), QStringList()));
}

}  // namespace
