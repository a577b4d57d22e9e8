// The bot menu as the chat input bar reads it, and where an address button
// may lead: the server writes these addresses.

#include "support/log_capture.h"
#include "xmpp/model/botmenu.h"

#include <gtest/gtest.h>

namespace {

using Xmpp::BotMenuButton;
using Xmpp::BotMenuLink;

TEST(BotMenu, ButtonsComeInOrderAndOnlyOfTheTwoKinds)
{
    // Six entries go in and three come out: type 2, a type given as text and a missing type each
    // drop only their own entry, so Late, after them, is still read.
    const QList<BotMenuButton> buttons = Xmpp::readBotMenu(
        R"([{"name":"Site","content":"https://a.test","type":0},{"name":"Hi","content":"hello","type":1},)"
        R"({"name":"Odd","content":"x","type":2},{"name":"Text type","content":"y","type":"1"},)"
        R"({"name":"None","content":"z"},{"name":"Late","content":"late.test","type":0}])");
    // An assertion rather than an expectation, since the lines below index the list.
    ASSERT_EQ(buttons.size(), 3);
    EXPECT_EQ(buttons[0].name, "Site");
    EXPECT_EQ(buttons[0].kind, BotMenuButton::Address);
    EXPECT_EQ(buttons[1].content, "hello");
    EXPECT_EQ(buttons[1].kind, BotMenuButton::Text);
    EXPECT_EQ(buttons[2].name, "Late");
    // An empty text, broken JSON, a lone object and an array without objects all give an empty
    // list.
    for (const char *text : {"", "not json", "{\"name\":\"a\",\"type\":0}", "[1,\"a\",null]"})
        EXPECT_TRUE(Xmpp::readBotMenu(QString::fromLatin1(text)).isEmpty()) << text;
}

TEST(BotMenu, OnlyWebAndOwnLinksOpen)
{
    struct Case
    {
        const char *content;
        BotMenuLink::Target target;
        // What would be opened; empty for a refused address.
        const char *url;
    };
    const Case cases[] = {
        {"https://help.test/new?x=1", BotMenuLink::Web, "https://help.test/new?x=1"},
        {"HTTP://help.test", BotMenuLink::Web, "HTTP://help.test"},
        {"help.test/new", BotMenuLink::Web, "http://help.test/new"},
        {"qv://resolve/?domain=news", BotMenuLink::Internal, "qv://resolve/?domain=news"},
        {"file:///etc/passwd", BotMenuLink::Refused, ""},
        {"smb://share/tool.exe", BotMenuLink::Refused, ""},
        {"javascript:alert(1)", BotMenuLink::Refused, ""},
        {"mailto://someone", BotMenuLink::Refused, ""},
        {"", BotMenuLink::Refused, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        // One capture for each row, so a refusal logged by an earlier row is not counted.
        LogCapture log;
        const BotMenuLink link = Xmpp::botMenuLink(QString::fromLatin1(c.content));
        EXPECT_EQ(link.target, c.target);
        EXPECT_EQ(link.url, QString::fromLatin1(c.url));
        EXPECT_EQ(log.contains("bot menu address refused"), c.target == BotMenuLink::Refused);
    }
}

}  // namespace
