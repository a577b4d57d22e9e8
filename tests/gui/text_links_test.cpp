// The link kinds: their shown and target forms, and what a click asks of the
// window and the platform, recorded through the link actions.
#include "gui/gui_hooks.h"
#include "gui/text/link_actions.h"
#include "gui/text/text_links.h"

#include <QEventLoop>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

TEST(TextLinkForms, ReadableAndEncodedFollowTheAddressParser) {
    struct Case {
        QString url, readable, encoded;
    } cases[] = {
        {"example.com", "example.com", "http://example.com"},
        {"example.com/a b", "example.com/a b", "http://example.com/a%20b"},
        {"https://example.com/a%20b", "https://example.com/a b", "https://example.com/a%20b"},
        {"ftp://h.x/", "ftp://h.x/", "ftp://h.x/"},
        {"HTTP://Example.com/", "http://example.com/", "http://example.com/"},
        {"https://user:secret@example.com/", "https://user@example.com/", "https://user:secret@example.com/"},
        // Rejected by the parser: shown as written, opened with a scheme put in front.
        {"http://[::1", "http://[::1", "http://[::1"},
        {"[::1", "[::1", "http://[::1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        const TextLink link(c.url, true);
        EXPECT_EQ(link.text(), c.url);
        EXPECT_EQ(link.readable().toStdString(), c.readable.toStdString());
        EXPECT_EQ(link.encoded().toStdString(), c.encoded.toStdString());
        EXPECT_EQ(link.type(), QLatin1String("TextLink"));
    }
}

TEST(TextLinkForms, KindsAndDefaults) {
    EXPECT_FALSE(TextLink("example.com", false).fullDisplayed());
    const CustomTextLink custom("https://example.com/x", false);
    EXPECT_EQ(custom.type(), QLatin1String("TextLink"));
    EXPECT_FALSE(custom.fullDisplayed());
    EXPECT_EQ(custom.readable(), QStringLiteral("https://example.com/x"));

    struct Case {
        TextLinkPtr link;
        const char *type;
    } cases[] = {
        {std::make_shared<EmailLink>("john@example.com"), "EmailLink"},
        {std::make_shared<HashtagLink>("#tag"), "HashtagLink"},
        {std::make_shared<MentionLink>("@user"), "MentionLink"},
        {std::make_shared<BotCommandLink>("/start"), "BotCommandLink"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.link->type(), QLatin1String(c.type));
        EXPECT_EQ(c.link->readable(), c.link->text());
        EXPECT_EQ(c.link->encoded(), c.link->text());
        EXPECT_TRUE(c.link->fullDisplayed());
    }

    // Kinds made elsewhere on the interface start from empty forms.
    struct Bare : ITextLink {
        void onClick(Qt::MouseButton) const override {}
        const QLatin1String &type() const override {
            static const QLatin1String name("Bare");
            return name;
        }
    } bare;
    EXPECT_TRUE(bare.text().isEmpty());
    EXPECT_TRUE(bare.readable().isEmpty());
    EXPECT_TRUE(bare.encoded().isEmpty());
    EXPECT_TRUE(bare.fullDisplayed());
}

// Every call a click makes, in order, as "what:argument".
class LinkClicks : public ::testing::Test {
protected:
    void SetUp() override {
        guiHooks().mainWidgetExists = [this] { return mainWidget; };
        auto &a = linkActions();
        a.openInternalLink = [this](const QString &url) { record("internal", url); };
        a.hasKnownFileExtension = [](const QString &url) { return url.endsWith(QLatin1String(".pdf")); };
        a.confirmOpen = [this](const QString &url, std::function<void()> confirmed) {
            record("confirm", url);
            if (userAgrees) {
                confirmed();
            }
        };
        a.openUrl = [this](const QUrl &url) {
            record("system", QString::fromUtf8(url.toEncoded()));
            return systemOpens;
        };
        a.openFile = [this](const QString &target) { record("file", target); };
        a.openInBrowser = [this](const QString &url) {
            record("browser", url);
            return browserPresent;
        };
        a.openMention = [this](const QString &name) { record("mention", name); };
        a.showHashtag = [this](const QString &tag) { record("hashtag", tag); };
    }
    void TearDown() override {
        linkActions() = LinkActions();
        guiHooks().mainWidgetExists = nullptr;
    }
    void record(const char *what, const QString &arg) { calls.push_back(std::string(what) + ":" + arg.toStdString()); }

    // Clicks and lets the event loop run what the click put off.
    std::vector<std::string> click(const ITextLink &link, Qt::MouseButton button) {
        calls.clear();
        link.onClick(button);
        QEventLoop loop;
        QTimer::singleShot(30, &loop, &QEventLoop::quit);
        loop.exec();
        return calls;
    }

    bool mainWidget = true;
    bool userAgrees = false;
    bool systemOpens = true;
    bool browserPresent = true;
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

TEST_F(LinkClicks, WebAddressesOpenInTheBrowserOnLeftAndMiddle) {
    const TextLink link("https://example.com/page");
    EXPECT_EQ(click(link, Qt::LeftButton), Calls{"browser:https://example.com/page"});
    EXPECT_EQ(click(link, Qt::MiddleButton), Calls{"browser:https://example.com/page"});
    EXPECT_EQ(click(link, Qt::RightButton), Calls{});
    browserPresent = false;
    EXPECT_EQ(click(TextLink("example.com/a b"), Qt::LeftButton),
              (Calls{"browser:http://example.com/a%20b", "system:http://example.com/a%20b"}));
    // A file to download skips the browser program.
    EXPECT_EQ(click(TextLink("https://example.com/report.pdf"), Qt::LeftButton),
              Calls{"system:https://example.com/report.pdf"});
    // A UNC path stays a web address, one the system's handler is not given.
    EXPECT_EQ(click(TextLink("\\\\server\\share\\x.txt"), Qt::LeftButton),
              Calls{"browser:http://%5C%5Cserver%5Cshare%5Cx.txt"});
}

TEST_F(LinkClicks, PublicHostLinksBecomeInternalOnes) {
    struct Case {
        QString url;
        std::string internal;
    } cases[] = {
        {"https://link.tarnovelix.net/joinchat/AbC-1", "qv://join?invite=AbC-1"},
        {"https://LINK.Tarnovelix.net/name?start=1", "qv://resolve/?domain=name&start=1"},
        {"http://link.tarnovelix.net/some.user/", "qv://resolve/?domain=some.user"},
        {"https://link.tarnovelix.net/addstickers/Cats", "qv://addstickers?set=Cats"},
        {"https://link.tarnovelix.net/share/url?url=x&text=y", "qv://msg_url?url=x&text=y"},
        {"qv://join?invite=x", "qv://join?invite=x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        EXPECT_EQ(click(TextLink(c.url), Qt::LeftButton), Calls{"internal:" + c.internal});
    }
    // Another host, or a path that is none of the four, stays on the web.
    EXPECT_EQ(click(TextLink("https://other.net/joinchat/AbC"), Qt::LeftButton),
              Calls{"browser:https://other.net/joinchat/AbC"});
    EXPECT_EQ(click(TextLink("https://link.tarnovelix.net/a/b/c"), Qt::LeftButton),
              Calls{"browser:https://link.tarnovelix.net/a/b/c"});
    // Without a main widget an internal link does nothing.
    mainWidget = false;
    EXPECT_EQ(click(TextLink("https://link.tarnovelix.net/joinchat/AbC"), Qt::LeftButton), Calls{});
}

TEST_F(LinkClicks, OtherSchemesAndProgramsAskFirst) {
    const char *asked[] = {"file:///etc/passwd", "smb://server/share", "myhandler://run?x=1",
                           "https://example.com/setup.EXE", "https://example.com/get/tool.msi?v=2"};
    for (const char *url : asked) {
        SCOPED_TRACE(url);
        EXPECT_EQ(click(TextLink(url), Qt::LeftButton), Calls{"confirm:" + TextLink(url).encoded().toStdString()});
    }
    // A host ending in a program's extension is no program.
    EXPECT_EQ(click(TextLink("https://example.com/"), Qt::LeftButton), Calls{"browser:https://example.com/"});
    // A mail address goes to the mail program at once.
    calls.clear();
    openLinkAddress(QStringLiteral("mailto:team@example.com"));
    EXPECT_EQ(calls, Calls{"system:mailto:team@example.com"});

    userAgrees = true;
    EXPECT_EQ(click(TextLink("smb://server/share"), Qt::LeftButton),
              (Calls{"confirm:smb://server/share", "system:smb://server/share"}));
    // Without a window there is no box, and nothing opens.
    linkActions().confirmOpen = nullptr;
    EXPECT_EQ(click(TextLink("file:///etc/passwd"), Qt::LeftButton), Calls{});
}

TEST_F(LinkClicks, CustomLinksAskOnEveryButton) {
    const CustomTextLink link("https://example.com/x", false);
    for (auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
        EXPECT_EQ(click(link, button), Calls{"confirm:https://example.com/x"});
    }
    userAgrees = true;
    EXPECT_EQ(click(link, Qt::LeftButton), (Calls{"confirm:https://example.com/x", "system:https://example.com/x"}));
}

TEST_F(LinkClicks, MailGoesToTheSystemAsAMailtoAddress) {
    const EmailLink link("john@example.com");
    EXPECT_EQ(click(link, Qt::LeftButton), Calls{"system:mailto:john@example.com"});
    EXPECT_EQ(click(link, Qt::RightButton), Calls{});
    systemOpens = false;
    EXPECT_EQ(click(link, Qt::MiddleButton),
              (Calls{"system:mailto:john@example.com", "file:mailto:john@example.com"}));
    // Nothing in an address adds mail headers such as attachments.
    systemOpens = true;
    EXPECT_EQ(click(EmailLink("x@y.z?attach=/etc/passwd"), Qt::LeftButton),
              Calls{"system:mailto:x@y.z%3Fattach=/etc/passwd"});
}

TEST_F(LinkClicks, TagsMentionsAndCommandsByButton) {
    const HashtagLink tag("#news");
    const MentionLink mention("@anna");
    const BotCommandLink command("/start");
    EXPECT_EQ(click(tag, Qt::LeftButton), Calls{"hashtag:#news"});
    EXPECT_EQ(click(tag, Qt::MiddleButton), Calls{});
    EXPECT_EQ(click(mention, Qt::MiddleButton), Calls{"mention:anna"});
    EXPECT_EQ(click(mention, Qt::RightButton), Calls{});
    EXPECT_EQ(click(command, Qt::LeftButton), Calls{});
    mainWidget = false;
    EXPECT_EQ(click(tag, Qt::LeftButton), Calls{});
    EXPECT_EQ(click(mention, Qt::LeftButton), Calls{});
}

// Clicks with no window at all open nothing and do not crash.
TEST(LinkClicksWithoutWindow, NothingOpens) {
    TextLink("https://example.com/").onClick(Qt::LeftButton);
    CustomTextLink("https://example.com/", false).onClick(Qt::LeftButton);
    EmailLink("a@b.c").onClick(Qt::LeftButton);
    MentionLink("@a").onClick(Qt::LeftButton);
    HashtagLink("#a").onClick(Qt::LeftButton);
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace
