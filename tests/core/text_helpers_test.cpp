/*
 * Checks small helpers for eliding text, judging characters and ids, choosing file names, writing
 * XML and CSV, and making UUIDs. Most tests walk a table of inputs with their expected results.
 * The measuring tests share a fixture and take their pixel limits from the measuring function
 * itself, so they do not depend on one font. The path tests work in temporary folders, since
 * taking a name leaves a real file behind.
 */
#include "core/csv_quoting.h"
#include "core/mime_type_info.h"
#include "core/path_helpers.h"
#include "core/start_options.h"
#include "core/text_checks.h"
#include "core/text_measure.h"
#include "core/uuid_text.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

#include <QDomDocument>
#include <QFile>
#include <QFontDatabase>
#include <QJsonDocument>
#include <QSet>
#include <QTemporaryDir>

namespace {

// The 36 characters are repeated to 108 and cut to 100, long enough that the limits used below
// force an ellipsis. Limits are built with width(), never as fixed pixel numbers, because the
// system font differs between machines.
struct Measuring : ::testing::Test {
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QString name = QStringLiteral("Abcdefghijklmnopqrstuvwxyz0123456789").repeated(3).left(100);
    int width(const QString& text) const { return App::textWidth(text, font); }
};

}  // namespace

TEST_F(Measuring, WidthsAreWholePixelsAndGrowWithText) {
    EXPECT_EQ(width(QString()), 0);
    EXPECT_GT(width(QStringLiteral("W")), 0);
    EXPECT_GT(width(QStringLiteral("WW")), width(QStringLiteral("W")));
}

TEST_F(Measuring, ElideKeepsTheLongestTailOrHeadThatFitsAtExactlyTheLimit) {
    const QString tail = QStringLiteral("...") + name.right(7);
    // Exactly the width of the ellipsis and seven characters, so a result of that width must still
    // be accepted: the limit is inclusive.
    const int limit = width(tail);
    const QString right = App::elideText(name, font, limit);
    EXPECT_TRUE(right.startsWith(QStringLiteral("...")));
    EXPECT_TRUE(name.endsWith(right.mid(3)));
    EXPECT_LE(width(right), limit);
    // One more character must no longer fit, which proves the tail is the longest possible. A
    // result of ten characters holds three dots and seven of the name; 10 - 2 takes eight for the
    // comparison.
    EXPECT_GT(width(QStringLiteral("...") + name.right(right.size() - 2)), limit);

    const QString left = App::elideTextLeft(name, font, limit);
    EXPECT_TRUE(left.endsWith(QStringLiteral("...")));
    EXPECT_TRUE(name.startsWith(left.left(left.size() - 3)));
    EXPECT_LE(width(left), limit);
    // The same proof for the head, with the dots behind it.
    EXPECT_GT(width(name.left(left.size() - 2) + QStringLiteral("...")), limit);

    // A text that fits whole comes back unchanged, without an ellipsis, in all three forms.
    EXPECT_EQ(App::elideText(name, font, width(name)), name);
    EXPECT_EQ(App::elideTextLeft(name, font, width(name)), name);
    EXPECT_EQ(elideText(name, font, 10, width(name)), name);
}

TEST_F(Measuring, EllipsisOfExactlyTheLimitFitsAndLessGivesEmpty) {
    const int dots = width(QStringLiteral("..."));
    EXPECT_EQ(elideText(name, font, name.size() - 1, dots), QStringLiteral("..."));
    // One pixel less than the dots need gives an empty text and not a shortened ellipsis; zero and
    // negative limits must end the same way.
    for (int limit : {dots - 1, 0, -5}) {
        EXPECT_TRUE(App::elideText(name, font, limit).isEmpty()) << limit;
        EXPECT_TRUE(App::elideTextLeft(name, font, limit).isEmpty()) << limit;
        EXPECT_TRUE(elideText(name, font, 10, limit).isEmpty()) << limit;
    }
    EXPECT_EQ(App::elideText(QString(), font, -1), QString());
}

TEST_F(Measuring, SplitElideKeepsTheSuffixReadable) {
    const QString suffix = QStringLiteral(" (12)");
    const QString text = name + suffix;
    // Index of the last character before the suffix, 99 here. Everything behind it, the five
    // characters of " (12)", is to be kept while the name in front is shortened.
    const int k = name.size() - 1;
    // Leaves room for five characters of the name, the dots and the whole suffix.
    const int limit = width(name.left(5) + QStringLiteral("...") + suffix);
    const QString kept = elideText(text, font, k, limit);
    EXPECT_TRUE(kept.endsWith(QStringLiteral("...") + suffix)) << kept.toStdString();
    // What stands before the dots must be the beginning of the name: of 13 characters, 3 are dots
    // and 5 are suffix, which leaves 5.
    EXPECT_TRUE(kept.startsWith(name.left(kept.size() - 3 - suffix.size())));
    EXPECT_LE(width(kept), limit);

    // The suffix alone is too wide: keep two leading characters and cut into it.
    const QString longSuffix = QStringLiteral(" and a rather long tail of words");
    // Room for "Ab..." and about six characters of the suffix, far less than the whole suffix
    // needs. Index 2 again marks the last character before it.
    const int narrow = width(QStringLiteral("Ab...") + longSuffix.right(6));
    const QString cut = elideText(QStringLiteral("Abc") + longSuffix, font, 2, narrow);
    EXPECT_TRUE(cut.startsWith(QStringLiteral("Ab..."))) << cut.toStdString();
    // mid(5) skips "Ab..."; the rest must be an unbroken end of the suffix.
    EXPECT_TRUE(longSuffix.endsWith(cut.mid(5)));
    EXPECT_LE(width(cut), narrow);
}

TEST(TextChecks, CharacterRules) {
    const struct {
        const char* text;
        // Empty text passes the two rules that forbid characters and fails the two that require
        // some. A blank does not count as printable here, so "a 1" fails that rule, yet it still
        // has a letter and a digit.
        bool printable, letterAndDigit, alphanumeric, digitsOnly;
    } cases[] = {
        {"", true, false, true, false},
        {"a1", true, true, true, false},
        {"abc", true, false, true, false},
        {"123", true, false, true, true},
        {"a 1", false, true, false, false},
        {"p@ss1!", true, true, false, false},
        {"caf\xc3\xa9""1", false, true, false, false},
        {"\xd9\xa3", false, false, false, false},  // an Arabic-Indic digit is no ASCII digit
    };
    for (const auto& c : cases) {
        // Decoded first, so the two bytes of an accented letter are judged as one character
        // outside ASCII.
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(App::isPrintableAscii(text), c.printable) << c.text;
        EXPECT_EQ(App::hasLetterAndDigit(text), c.letterAndDigit) << c.text;
        EXPECT_EQ(App::isAlphanumeric(text), c.alphanumeric) << c.text;
        EXPECT_EQ(App::isDigitsOnly(text), c.digitsOnly) << c.text;
    }
}

TEST(TextChecks, PhoneNumbersIdsAndShareKinds) {
    // Eight digits are enough and seven are not. The short numbers are exceptions: "777" passes
    // but "7777" does not, and a dash between digits does not count, so "4-2" passes like "42".
    // Behind a leading 42, "42" and "123" are accepted, while "4" and "12" are refused below.
    for (const char* valid : {"138-0013-8000", "+86 138 0013 8000", "12345678", "777", "333", "111", "42", "42123",
                              "4242", "4-2"}) {
        EXPECT_TRUE(App::isValidPhoneNumber(QLatin1String(valid))) << valid;
    }
    for (const char* invalid : {"4212", "123", "", "1234567", "424", "abc", "7777"}) {
        EXPECT_FALSE(App::isValidPhoneNumber(QLatin1String(invalid))) << invalid;
    }
    const struct {
        const char* text;
        // The digits may be missing, so "u" is a user and "u_" a group, but the letter must be a
        // small u and a second underscore is refused. The texts ending in a line break guard
        // against a pattern whose end anchor also matches before a final newline.
        bool user, group;
    } ids[] = {{"u", true, false},     {"u123", true, false}, {"u12_34", false, true}, {"u_", false, true},
               {"U123", false, false}, {"u12x", false, false}, {"xu12", false, false}, {"u12_34\n", false, false},
               {"u1_2_3", false, false}, {"u12\n", false, false}, {"", false, false},   {"_1", false, false},
               {"u12_", false, true}};
    for (const auto& id : ids) {
        EXPECT_EQ(App::isUserIdString(QLatin1String(id.text)), id.user) << id.text;
        EXPECT_EQ(App::isUserIdPairString(QLatin1String(id.text)), id.group) << id.text;
    }
    EXPECT_EQ(userPeerName(QStringLiteral("13800001111")), QStringLiteral("u13800001111"));
    EXPECT_TRUE(App::isUserIdString(userPeerName(QStringLiteral("42"))));
    EXPECT_EQ(App::shareKind(QStringLiteral("photo")), 0);
    EXPECT_EQ(App::shareKind(QStringLiteral("video")), 1);
    EXPECT_EQ(App::shareKind(QStringLiteral("profile")), 2);
    // Kinds are compared with case, and an unknown word falls to 3.
    EXPECT_EQ(App::shareKind(QStringLiteral("Photo")), 3);
}

TEST(PathHelpers, UniqueFilePathCountsPastTakenNames) {
    QTemporaryDir dir;
    for (const char* taken : {"a.txt", "a.txt (2)"}) {
        QFile file(dir.filePath(QLatin1String(taken)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The result is the bare name without the folder. The number goes behind the extension and
    // starts at 2, so with "a.txt" and "a.txt (2)" taken the next is 3.
    EXPECT_EQ(App::uniqueFilePath(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a.txt (3)"));
    // The name is taken as it is handed out: the next caller gets another.
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("a.txt (3)"))));
    EXPECT_EQ(App::uniqueFilePath(dir.path(), QStringLiteral("a.txt")), QStringLiteral("a.txt (4)"));
    EXPECT_EQ(App::uniqueFilePath(dir.path(), QStringLiteral("b.txt")), QStringLiteral("b.txt"));
    // Nothing can be taken in a folder that does not exist, and the name comes back as it was
    // given.
    EXPECT_EQ(App::uniqueFilePath(dir.filePath(QStringLiteral("missing")), QStringLiteral("a.txt")),
              QStringLiteral("a.txt"));
    // A link by that name is a taken name, not followed.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("elsewhere")), dir.filePath(QStringLiteral("c.txt"))));
    // The link points to nothing, so a plain existence check, which follows links, would call the
    // name free. The check after it makes sure that no file was created at the far end.
    EXPECT_EQ(App::uniqueFilePath(dir.path(), QStringLiteral("c.txt")), QStringLiteral("c.txt (2)"));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("elsewhere"))));
    // Names that are empty, lead out of the folder, hold a separator of either kind or a line
    // break are refused with an empty result.
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "a\nb"}) {
        EXPECT_TRUE(App::uniqueFilePath(dir.path(), QString::fromLatin1(bad)).isEmpty()) << bad;
    }
}

TEST(PathHelpers, ByteFormsOfTextsAndElements) {
    const QString json = QString::fromUtf8(R"({"action":"auto_add_friend","data":"u\u00e9 \xe6\x96\x87"})");
    EXPECT_EQ(App::hexBase64(QStringLiteral("ab")), QStringLiteral("5957493d"));  // "YWI=" in hex
    EXPECT_EQ(decodeSchemeData(App::hexBase64(json)), QJsonDocument::fromJson(json.toUtf8()).object());
    EXPECT_EQ(hashMd5HexOfText(QStringLiteral("abc")), QStringLiteral("900150983cd24fb0d6963f7d28e17f72"));
    EXPECT_EQ(App::nativePathBytes(QStringLiteral("/tmp/a b")), QByteArray("/tmp/a b"));

    QDomDocument document;
    ASSERT_TRUE(document.setContent(QByteArray("<message to=\"u1\"><body>x &amp; \xc3\xa9</body>\n  <i/></message>")));
    // The line break and indent before the last element are text of blanks alone, which QDom drops
    // on parsing. The ampersand is escaped again and the accented letter stays plain UTF-8.
    EXPECT_EQ(App::xmlBytes(document.documentElement()),
              QByteArray("<message to=\"u1\"><body>x &amp; \xc3\xa9</body><i/></message>"));
}

// What the text form must keep, read back with namespaces: the tree QDom
// itself would write for the original.
TEST(PathHelpers, ElementTextReadsBackAsTheSameTree) {
    // Each text holds something easily lost in writing: nested default namespaces, both kinds of
    // quotes in one attribute, "]]>" inside text, and a character beyond 16 bits. Line break, tab
    // and carriage return in an attribute must go out as character references, since a parser
    // turns the raw ones into blanks.
    const char* const documents[] = {
        "<message xmlns=\"jabber:client\" to=\"u1@d\" id='a\"b&lt;c'><body>1 &lt; 2 &amp;&amp; 3 &gt; 2 \"q\"</body>"
        "<properties xmlns=\"urn:p\"><property><name>n</name><value type=\"string\">x]]&gt;y</value></property>"
        "</properties></message>",
        "<a xmlns:p=\"urn:p\" p:k=\"v&#xa;w&#x9;z&#xd;\"><p:b>t</p:b><c xml:lang=\"en\">line\none</c></a>",
        "<x><![CDATA[a <b> ]]]]><![CDATA[> c]]><!--note--><e/></x>",
        "<r>\xe6\x96\x87\xf0\x9f\x98\x80</r>",
    };
    for (const char* text : documents) {
        QDomDocument original;
        ASSERT_TRUE(original.setContent(QByteArray(text), true)) << text;
        QDomDocument again;
        QString error;
        ASSERT_TRUE(again.setContent(App::xmlBytes(original.documentElement()), true, &error))
            << text << " " << qPrintable(error) << " " << App::xmlBytes(original.documentElement()).constData();
        // An indent of -1 adds no white space, so the two texts differ only where the trees do.
        EXPECT_EQ(again.toString(-1), original.toString(-1)) << text;
    }
    // A null element has no text form and gives no bytes.
    EXPECT_TRUE(App::xmlBytes(QDomElement()).isEmpty());
}

TEST(Exports, CsvCellsAndWebpFilters) {
    const struct {
        const char* text;
        const char* cell;
    } cells[] = {{"plain", "plain"},
                 {"say \"hi\"", "say \"hi\""},
                 {"a,b", "\"a,b\""},
                 {"x, \"y\"", "\"x, \"\"y\"\"\""},
                 // A line break would end the row, a leading quote open a
                 // cell running on into the next ones.
                 {"ok\nu1009", "\"ok\nu1009\""},
                 {"ok\r", "\"ok\r\""},
                 {"\"hi", "\"\"\"hi\""},
                 {"", ""}};
    // Quotes are doubled only in a cell that gets quoted as a whole. A comma makes x, "y" such a
    // cell, while say "hi" has neither comma, line break nor leading quote and stays as it is.
    for (const auto& c : cells) {
        EXPECT_EQ(csvQuoted(QString::fromUtf8(c.text)), QString::fromUtf8(c.cell)) << c.text;
    }
    const MimeTypeInfo webp = webpImageFilters(QStringLiteral("image/webp"));
    EXPECT_EQ(webp.globPatterns(), QStringList{QStringLiteral("*.webp")});
    EXPECT_EQ(webp.filterString(), QStringLiteral("WebP image (*.webp)"));
    const MimeTypeInfo png = webpImageFilters(QStringLiteral("image/png"));
    EXPECT_TRUE(png.globPatterns().contains(QStringLiteral("*.png")));
    EXPECT_TRUE(png.filterString().contains(QStringLiteral("*.png")));
}

TEST(UuidText, NewIdsAreLowerCaseVersionFourInTheDashedFormAndDiffer) {
    // Both generators must keep the same rules, so they run through one loop as function pointers.
    for (QString (*make)() : {&newUuidString, &newQuickUuidString}) {
        QSet<QString> made;
        for (int n = 0; n < 1000; ++n) {
            const QString id = make();
            // Stops the test on a wrong length, as the fixed positions read below would lie
            // outside a shorter text.
            ASSERT_EQ(id.size(), 36);
            for (int dash : {8, 13, 18, 23}) {
                EXPECT_EQ(id.at(dash), QLatin1Char('-'));
            }
            EXPECT_EQ(id, id.toLower());
            // In the dashed form position 14 holds the version digit, and position 19 the variant,
            // which is one of 8, 9, a or b.
            EXPECT_EQ(id.at(14), QLatin1Char('4'));
            EXPECT_TRUE(QStringLiteral("89ab").contains(id.at(19)));
            made.insert(id);
        }
        // A set drops duplicates, so 1000 entries mean that no id came twice.
        EXPECT_EQ(made.size(), 1000);
    }
}
