// Entity recognition: which spans of a text become links or monospace, with
// the link domain sets rebuilt from their hashes.
#include "gui/text/text_commands.h"
#include "gui/text/text_entities.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <zlib.h>

namespace {

constexpr int Mono = RichTextMono;
constexpr int Kinds = RichTextMentions | RichTextHashtags | RichTextBotCommands;

const char *typeName(int type) {
    static const char *const names[] = {"url", "custom", "email", "hashtag", "mention",
                                        "bot", "bold", "italic", "code",    "pre"};
    return type >= 0 && type < 10 ? names[type] : "?";
}

// "type'covered text'" per entity, space-separated.
QString found(QString &text, int flags, bool rich = false) {
    QStringList parts;
    for (const TextEntity &e : findTextEntities(text, flags, rich)) {
        parts.append(QStringLiteral("%1'%2'").arg(typeName(e.type), text.mid(e.offset, e.length)));
    }
    return parts.join(QLatin1Char(' '));
}

TEST(TextEntities, FindsTheSpansOfEachKind) {
    struct Case {
        const char *name;
        QString text;
        int flags;
        QString entities;
        QString textAfter = QString();
    } cases[] = {
        {"a final dot is not part of a url", "see example.com/page.", 0, "url'example.com/page'"},
        {"almost-ends inside a url", "example.com/a.b?c=d!e", 0, "url'example.com/a.b?c=d!e'"},
        {"an unknown top-level domain", "example.comx", 0, ""},
        {"a scheme makes any domain a url", "ftp://host.zz", 0, "url'ftp://host.zz'"},
        {"an unknown scheme", "gopher://host.com", 0, ""},
        {"capitals in scheme and domain", "HTTPS://Example.COM/x", 0, "url'HTTPS://Example.COM/x'"},
        {"cyrillic domain", QStringLiteral("сайт пример.рф"), 0, QStringLiteral("url'пример.рф'")},
        {"a domain glued to text after it", "example.com:80x", 0, ""},
        {"in brackets", "a (example.com/x) b", 0, "url'example.com/x'"},
        {"brackets inside", "example.com/w(x)y", 0, "url'example.com/w(x)y'"},
        {"a mismatched bracket", "example.com/(a]", 0, "url'example.com/'"},
        {"a bracket after the domain closed by another", "example.com(a] b", 0, "url'example.com'"},
        {"a bracket after the domain closed far on by another", "example.com(" + QString(300, 'a') + "] b", 0,
         ""},
        {"a bracket after the domain left open", "example.com(a b", 0, ""},
        {"a mail address", "mail me@example.com", 0, "email'me@example.com'"},
        {"mail with any domain", "mail me@example.zzz", 0, "email'me@example.zzz'"},
        {"a mail name of over 256 characters", QString(300, 'a') + "@x.zz", 0,
         "email'" + QString(256, 'a') + "@x.zz'"},
        {"a leading hashtag", "#topic hello", RichTextHashtags, "hashtag'#topic'"},
        {"a later hashtag", "hi #topic ", RichTextHashtags, ""},
        {"a hashtag without space after", "#topic", RichTextHashtags, ""},
        {"a mention at the end", "hi @bob", RichTextMentions, "mention'@bob'"},
        {"a mention before a word", "hi @bob x", RichTextMentions, "mention'@bob'"},
        {"a mention ending in a comma", "@bob,", RichTextMentions, ""},
        {"a mention starting with a digit", "@1bob", RichTextMentions, ""},
        {"an invalid mention, then a valid one", "@1bob @alice", RichTextMentions, "mention'@alice'"},
        {"mentions switched off", "hi @bob", 0, ""},
        {"a bot command with its bot", "/start@MyBot5 x", RichTextBotCommands, "bot'/start@MyBot5'"},
        {"kinds in order", "#t @a /b x.com ", Kinds, "hashtag'#t' mention'@a' bot'/b' url'x.com'"},
        {"a fenced block", "x ```\ncode\n``` y", Mono, "pre'code'", "x\ncode\ny"},
        {"inline code", "`a`", Mono, "code'a'", "a"},
        {"a url inside code", "`see example.com` and b.com", Mono, "code'see example.com' url'b.com'",
         "see example.com and b.com"},
        {"an unclosed fence", "```abc", Mono, "", "```abc"},
        {"mono switched off", "`a`", 0, "", "`a`"},
    };
    for (Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString text = c.text;
        EXPECT_EQ(found(text, c.flags), c.entities);
        if (!c.textAfter.isNull()) {
            EXPECT_EQ(text, c.textAfter);
        }
    }
}

TEST(TextEntities, MatchesInsideCommandsAreIgnored) {
    QString text = linkCommandText(QStringLiteral("http://example.com")) + "x" + linkEndCommandText() + " b.com";
    EXPECT_EQ(found(text, RichTextMentions, true), "url'b.com'");
    // Without commands the same characters are plain text.
    QString plain = text;
    EXPECT_EQ(found(plain, 0, false), "url'http://example.com' url'b.com'");
}

TEST(TextEntities, DomainSetsAreStandardCrc32Hashes) {
    const char check[] = "123456789";
    EXPECT_EQ(crc32(0L, reinterpret_cast<const Bytef *>(check), 9), 0xCBF43926u);
    // Our hash is that CRC over the UTF-16LE units of the name.
    const char16_t com[] = u"com";
    EXPECT_EQ(linkNameHash(QStringLiteral("com")), crc32(0L, reinterpret_cast<const Bytef *>(com), 6));
    for (const char *name : {"com", "org", "xn--p1ai", "ac", "zw", "local"}) {
        EXPECT_TRUE(isLinkDomain(QString::fromLatin1(name))) << name;
    }
    EXPECT_TRUE(isLinkDomain(QStringLiteral("рф")));
    for (const char *name : {"comx", "zz", "COM", "exe"}) {
        EXPECT_FALSE(isLinkDomain(QString::fromLatin1(name))) << name;
    }
    for (const char *name : {"itmss", "http", "https", "ftp", "qv"}) {
        EXPECT_TRUE(isLinkScheme(QString::fromLatin1(name))) << name;
    }
    EXPECT_FALSE(isLinkScheme(QStringLiteral("file")));
}

TEST(TextEntities, WorstCasesStayLinear) {
    // Texts that make the patterns backtrack: each must finish and find
    // what is there.
    const QString worst[] = {QString(4096, QLatin1Char('`')), QString(4096, QLatin1Char('@')),
                             QStringLiteral("a.").repeated(2048), QStringLiteral("```") + QString(4093, 'a')};
    for (QString text : worst) {
        findTextEntities(text, Kinds | Mono, false);
    }
    QString urls = QStringLiteral("example.com/x ").repeated(100);
    EXPECT_EQ(findTextEntities(urls, 0, false).size(), 100u);
}

TEST(TextEntities, TheLongestMessagesFindWhatTheyHold) {
    // A message as long as the server passes (about 200,000 characters),
    // made of spans each of which sends one pattern searching to the end
    // of the text. Their time is measured beside a bare pattern pass in
    // bench_gui_text_entities.
    struct Case {
        const char *name;
        QString text;
        std::size_t entities;
    };
    constexpr int kLength = 200000;
    const Case cases[] = {
        {"fences that never close", QStringLiteral("```a").repeated(kLength / 4), kLength / 4 - 1},
        {"unknown top-level domains", QStringLiteral("x.zz/").repeated(kLength / 5), 0},
        {"mentions", QStringLiteral("@a ").repeated(kLength / 3), kLength / 3},
        {"bot commands", QStringLiteral(" /a@").repeated(kLength / 4), kLength / 4},
        {"domains after an at sign", QStringLiteral("@@x.zz").repeated(kLength / 6), 0},
        {"known domains glued to the next", QStringLiteral("a.com#").repeated(kLength / 6), 0},
    };
    for (Case c : cases) {
        EXPECT_EQ(findTextEntities(c.text, Kinds | Mono, false).size(), c.entities) << c.name;
    }
}

} // namespace
