// The entity patterns against the cases that tell their options and groups.
#include "gui/text/text_entity_patterns.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A group that took no part in the match.
const QString None = QStringLiteral("<none>");

// One row of the table: the pattern runs over the subject and groupsOf() turns the result into a
// list that must equal groups.
struct Case {
    const char *name;
    // Points at a pattern shared by many rows, which the row neither copies nor owns.
    const QRegularExpression *pattern;
    QString subject;
    // The whole match and every group in order; empty when nothing matches.
    std::vector<QString> groups;
};

// Puts a match into the shape of Case::groups: index 0 is the whole match, index n is group n. A
// match has at least index 0, so an empty list can only mean that nothing matched.
std::vector<QString> groupsOf(const QRegularExpressionMatch &m) {
    std::vector<QString> out;
    if (!m.hasMatch()) {
        return out;
    }
    // The last captured index is that of the highest group that took part, so the list can be
    // shorter than the pattern's group count. "see example.com now" gives four entries, while the
    // subject with ":8080" gives a fifth for the port.
    for (int i = 0; i <= m.lastCapturedIndex(); ++i) {
        // captured() returns an empty string both for a group that matched nothing and for one
        // that was skipped. Only the start tells them apart, being -1 for the skipped one.
        out.push_back(m.capturedStart(i) < 0 ? None : m.captured(i));
    }
    return out;
}

// Builds subjects of an exact length, to stand on either side of a limit.
QString repeat(char c, int n) { return QString(n, QLatin1Char(c)); }

std::vector<Case> cases() {
    const QString u = QStringLiteral("");
    // Limits act in two ways. A top-level domain of 25 letters still matches, cut to 22, while a
    // hashtag of 101 letters gives no match at all, so its row has an empty list.
    return {
        // Domains and web addresses.
        {"bare domain", &reDomain, "see example.com now", {"example.com", None, "example.com", "com"}},
        {"scheme, port and path", &reDomain, "https://example.org:8080/path?q",
         {"https://example.org:8080", "https", "example.org:8080", "org", ":8080"}},
        {"single word after a scheme is no domain", &reDomain, "http://localhost/x", {}},
        {"single word after a scheme", &reExplicitDomain, "http://localhost/x",
         {"http://localhost", "http", "localhost", "localhost"}},
        {"explicit needs its scheme", &reExplicitDomain, "localhost.org", {}},
        {"after =", &reDomain, "a=example.com", {}},
        {"after %", &reDomain, "%example.com", {}},
        {"after $", &reDomain, "$example.com", {}},
        {"after .", &reDomain, ".example.com", {}},
        {"after a non-Latin letter", &reDomain, QString::fromUtf8("éexample.com"), {}},
        {"Cyrillic labels and top-level domain", &reDomain, QString::fromUtf8("на пример.рф"),
         {QString::fromUtf8("пример.рф"), None, QString::fromUtf8("пример.рф"), QString::fromUtf8("рф")}},
        {"one-character top-level domain", &reDomain, "example.c", {}},
        {"top-level domain cut at 22", &reDomain, "a." + repeat('b', 25),
         {"a." + repeat('b', 22), None, "a." + repeat('b', 22), repeat('b', 22)}},
        {"more than ten labels", &reDomain, "a.b.c.d.e.f.g.h.i.j.k.com", {}},

        // E-mail names.
        {"mail name before @", &reMailName, "write to john.doe-1", {"john.doe-1"}},
        {"mail name must end the text", &reMailName, QString::fromUtf8("john é"), {}},
        {"mail name is ASCII", &reMailName, QString::fromUtf8("jöhn"), {"hn"}},
        {"mail start", &reMailStart, "john_doe@example.com", {"john_doe@"}},
        {"mail start at the start only", &reMailStart, " john@example.com", {}},
        {"mail start of 257 characters", &reMailStart, repeat('a', 257) + "@x", {}},
        {"mail start of 256 characters", &reMailStart, repeat('a', 256) + "@x", {repeat('a', 256) + "@"}},

        // Hashtags.
        {"hashtag with a space", &reHashtag, "#tag rest", {"#tag "}},
        {"hashtag at the end", &reHashtag, "#tag", {}},
        {"hashtag of 100", &reHashtag, "#" + repeat('a', 100) + " ", {"#" + repeat('a', 100) + " "}},
        {"hashtag of 101", &reHashtag, "#" + repeat('a', 101) + " ", {}},
        {"hashtag at the start only", &reHashtag, "x #tag ", {}},
        {"hashtag ends at a Unicode space", &reHashtag, QString::fromUtf8("#tag\u2003"),
         {QString::fromUtf8("#tag\u2003")}},

        // Mentions.
        {"mention after a space", &reMention, "hi @user", {" @user", " ", "user", u, u}},
        {"mention with trailing space", &reMention, "@user  x", {"@user  ", u, "user", "  ", "  "}},
        {"letter before @", &reMention, "mail@user", {}},
        {"mention after a text command", &reMention, QStringLiteral("\x10@user"),
         {QStringLiteral("\x10@user"), QStringLiteral("\x10"), "user", u, u}},
        {"? is no mention separator", &reMention, "?@user", {}},

        // Bot commands.
        {"command with bot name", &reBotCommand, "/start@my_bot1 go",
         {"/start@my_bot1 ", u, "@my_bot1", " "}},
        {"short bot name ends the command", &reBotCommand, "/start@bot x", {"/start@", u, None, "@"}},
        {"command at the end", &reBotCommand, "run /help", {" /help", " ", None, u}},
        {"command of 64", &reBotCommand, "/" + repeat('a', 64), {"/" + repeat('a', 64), u, None, u}},
        {"command of 65", &reBotCommand, "/" + repeat('a', 65), {}},
        {"non-ASCII letter ends a command", &reBotCommand, QString::fromUtf8("/starté"),
         {QString::fromUtf8("/starté"), u, None, QString::fromUtf8("é")}},
        {"letter before the slash", &reBotCommand, "a/start", {}},

        // Fenced and inline code.
        {"three-backtick fence", &rePre, "```code```", {"```code```", u, "```", "```", u}},
        {"four-backtick fence", &rePre, "````code````", {"````code````", u, "````", "````", u}},
        {"fence over lines", &rePre, "x\n```a\nb``` y", {"\n```a\nb``` ", "\n", "```", "```", " "}},
        {"fence after ?", &rePre, "?```a```", {"?```a```", "?", "```", "```", u}},
        {"inline code before a letter", &reCode, "`a`b", {}},
        {"inline code before ?", &reCode, "`a`?", {"`a`?", u, "`", "`", "?"}},
        {"inline code after @", &reCode, "@`a` ", {}},
        {"inline code stops at a line feed", &reCode, "`a\nb`", {}},
    };
}

TEST(TextPatterns, CasesAndGroups) {
    for (const Case &c : cases()) {
        // The checks below are the same lines for every row, so the row's name has to go with each
        // failure.
        SCOPED_TRACE(c.name);
        const auto got = groupsOf(c.pattern->match(c.subject));
        // A copy, because the row is const and the list may lose entries at its end.
        auto want = c.groups;
        // Groups that end the pattern unmatched are not reported by the engine.
        while (!want.empty() && want.back() == None) {
            // Only the tail is dropped. A None before a group that matched stays, as for the
            // scheme of the bare domain, or the later groups would shift.
            want.pop_back();
        }
        // Stops the whole test on a difference, since the loop below indexes got by the size of
        // want.
        ASSERT_EQ(got.size(), want.size()) << c.subject.toStdString();
        for (std::size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].toStdString(), want[i].toStdString()) << "group " << i;
        }
    }
}

// Options are compared as a whole, so an added option fails as much as a missing one. With Unicode
// properties, classes such as \w reach beyond ASCII, which the second list must not do.
TEST(TextPatterns, OptionsAndValidity) {
    const QRegularExpression *unicode[] = {&reDomain, &reExplicitDomain, &reHashtag, &reMention, &rePre, &reCode};
    const QRegularExpression *ascii[] = {&reMailName, &reMailStart, &reBotCommand};
    for (auto *re : unicode) {
        // An invalid pattern matches nothing, so the rows that expect no match would pass with it.
        EXPECT_TRUE(re->isValid()) << re->errorString().toStdString();
        EXPECT_EQ(re->patternOptions(), QRegularExpression::UseUnicodePropertiesOption);
    }
    for (auto *re : ascii) {
        EXPECT_TRUE(re->isValid()) << re->errorString().toStdString();
        EXPECT_EQ(re->patternOptions(), QRegularExpression::NoPatternOption);
    }
}

// A global match finds every entity of a text, as the entity finder runs it.
TEST(TextPatterns, GlobalMatchFindsEach) {
    QStringList hosts;
    auto it = reDomain.globalMatch(QStringLiteral("a.com, b.org and http://c.net:81/x"));
    while (it.hasNext()) {
        hosts << it.next().captured(2);
    }
    // The parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ(hosts, (QStringList{"a.com", "b.org", "c.net:81"}));
}

} // namespace
