// Loading language files from real files: encodings, every error and warning
// text, feeding and request modes, the cover file and the built-in files.
#include "builtin_texts.h"

#include "core/logs.h"
#include "lang/exception.h"
#include "lang/langresources.h"
#include "lang/langstartup.h"
#include "lang/languagefileloader.h"
#include "lang/languagefileparser.h"
#include "lang/languagefiletarget.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace {

// Each test gets a fixture of its own with a fresh folder, and the base class restores the texts
// afterwards. That happens once per test, so tests that load file after file in a loop call
// restoreBuiltinTexts() themselves.
class LanguageFileLoaderTest : public BuiltinTextsTest {
protected:
    // Writes the bytes exactly as given, which lets a test choose encoding and broken sequences.
    // The QFile is closed on return, so the loader finds the whole content. A second call with the
    // same name replaces the first file; a main and a cover file used together need different
    // names.
    QString write(const QByteArray &bytes, const QString &name = QStringLiteral("lang.strings")) {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }

    // Deleted with everything in it when the fixture goes, so no test sees the files of another.
    QTemporaryDir dir_;
};

TEST_F(LanguageFileLoaderTest, EveryErrorText) {
    struct Case {
        QByteArray file;
        QString error;
    };
    // The rows follow the way through an entry: comments, key name, equals sign, value, tags,
    // counted forms. A comment that runs up to the end of the file is an error even when it is
    // closed. A key name ends at the first character that cannot belong to it, so "lng_box ok" is
    // reported as 'lng_box'. Syntax errors are reported for unknown keys too, as the lng_nothing
    // row shows.
    const Case cases[] = {
        {"\"lng_box_ok\" = \"A\"; // end", "Unexpected end of comment!"},
        {"\"lng_box_ok\" = \"A\"; /* x */", "Unexpected end of comment!"},
        {"\"lng_box_ok\" = \"A\"; /* x", "Unexpected end of comment!"},
        {"lng_box_ok = \"A\";", "Expected quote before key name!"},
        {"\"lng_box_ok\" = \"A\"; / \"lng_cancel\" = \"B\";", "Expected quote before key name!"},
        {"\"lng_box ok\" = \"A\";", "Expected quote after key name 'lng_box'!"},
        {"\"lng_box_ok", "Expected quote after key name 'lng_box_ok'!"},
        {"\"lng_box_ok\"  ", "Unexpected end of file in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" : \"A\";", "'=' expected in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = ", "Unexpected end of file in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = A;", "Expected string after '=' in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = \"A", "Unexpected end of file in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = \"A\\", "Unexpected end of file in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = \"A\nB\";", "Unexpected end of string in key 'lng_box_ok'!"},
        {"\"lng_nothing\" = \"A\nB\";", "Unexpected end of string in key 'lng_nothing'!"},
        {"\"lng_box_ok\" = \"A\" ", "Unexpected end of file in key 'lng_box_ok'!"},
        {"\"lng_box_ok\" = \"A\" ,", "';' expected after \"value\" in key 'lng_box_ok'!"},
        {"\"lng_reconnecting\" = \"{}\";", "Expected tag name in key 'lng_reconnecting'!"},
        {"\"lng_reconnecting\" = \"{count\";", "Expected '}' or ':' after tag name in key 'lng_reconnecting'!"},
        {"\"lng_reconnecting\" = \"{count", "Expected '}' or ':' after tag name in key 'lng_reconnecting'!"},
        {"\"lng_reconnecting\" = \"{count} {count}\";", "Tag 'count' double used in key 'lng_reconnecting'!"},
        {"\"lng_reconnecting\" = \"{count:a|b|c|d}\";",
         "Too many values inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:a", "Unexpected end of file inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:a\\",
         "Unexpected end of file inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:a\"}\";",
         "Unexpected end of string inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:a\n}\";",
         "Unexpected end of string inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:a{b}\";",
         "Unexpected tag inside counted tag 'count' in 'lng_reconnecting' key!"},
        {"\"lng_reconnecting\" = \"{count:# #}\";",
         "Replacement '#' double used inside counted tag 'count' in 'lng_reconnecting' key!"},
    };
    for (const Case &c : cases) {
        LanguageFileLoader loader(write(c.file));
        EXPECT_EQ(loader.errors(), c.error) << c.file.constData();
        // Entries before the error have already reached the table: in the first row lng_box_ok is
        // "A" by then. The next row has to start from the built-in texts again.
        restoreBuiltinTexts();
    }
}

TEST_F(LanguageFileLoaderTest, FileErrors) {
    const QString missing = dir_.filePath(QStringLiteral("missing.strings"));
    EXPECT_EQ(LanguageFileLoader(missing).errors(), QStringLiteral("Could not open input file!"));
    // An empty file and one of two bytes are both too short to be a language file, and the message
    // gives the path.
    for (const QByteArray &tiny : {QByteArray(), QByteArray("\"l")}) {
        const QString path = write(tiny);
        EXPECT_EQ(LanguageFileLoader(path).errors(), QStringLiteral("Bad lang input file: ") + path);
    }
    // The limit is 1048576 bytes. One byte more is refused with the size in the message, while the
    // limit itself passes; a file of blanks has no entries and no error.
    const QString big = write(QByteArray(1024 * 1024 + 1, ' '));
    EXPECT_EQ(LanguageFileLoader(big).errors(), QStringLiteral("Too big file: 1048577"));
    const QString limit = write(QByteArray(1024 * 1024, ' '));
    EXPECT_EQ(LanguageFileLoader(limit).errors(), QString());
    // A device that never ends is read only up to the limit.
    EXPECT_EQ(LanguageFileLoader(QStringLiteral("/dev/zero")).errors(), QStringLiteral("Too big file: 1048577"));

    // The main file must load without an error, as the cover file is not read otherwise.
    const QString good = write("\"lng_box_ok\" = \"A\";", QStringLiteral("good.strings"));
    EXPECT_EQ(LanguageFileLoader(good, {}, missing).errors(), QStringLiteral("Could not open input cover file!"));
    const QString tinyCover = write("ab", QStringLiteral("cover.strings"));
    EXPECT_EQ(LanguageFileLoader(good, {}, tinyCover).errors(), QStringLiteral("Bad lang input cover file: ") + tinyCover);
    // The same limit holds for the cover file: 1048576 + 5 gives the 1048581 of the message, which
    // speaks of a cover file to tell the two apart.
    const QString bigCover = write(QByteArray(1024 * 1024 + 5, ' '), QStringLiteral("cover.strings"));
    EXPECT_EQ(LanguageFileLoader(good, {}, bigCover).errors(), QStringLiteral("Too big cover file: 1048581"));
}

// A cut UTF-16 unit is reported with the path of the file that holds it, the
// cover file's own when the cover file is broken.
TEST_F(LanguageFileLoaderTest, BrokenUtf16NamesTheFileThatFailed) {
    // The explicit length keeps the zero bytes, at the first of which a plain literal would end.
    // The nine bytes are the mark of two, three whole units and one byte over, the literal's own
    // closing zero, so the fourth unit is only half there.
    const QByteArray cut = QByteArray("\xFF\xFE\"\0l\0n\0", 9);
    const QString main = write(cut);
    EXPECT_EQ(LanguageFileLoader(main).errors(), QStringLiteral("Could not read valid UTF-16 file: ") + main);
    const QString good = write("\"lng_box_ok\" = \"A\";", QStringLiteral("good.strings"));
    const QString cover = write(cut, QStringLiteral("cover.strings"));
    EXPECT_EQ(LanguageFileLoader(good, {}, cover).errors(), QStringLiteral("Could not read valid UTF-16 file: ") + cover);
}

TEST_F(LanguageFileLoaderTest, AllEncodingsGiveTheSameTexts) {
    // One source for all encodings, with both kinds of line end, both kinds of comment and
    // characters of one, two and three UTF-8 bytes.
    const QString source = QString::fromUtf8(
        "// comment\n\"lng_box_ok\" = \"D\xc3\xa9j\xc3\xa0 \xe4\xb8\xad\";\r\n/* block */ \"lng_reconnecting\" = "
        "\"Try {count:now|in # s|in # s}\";\n");
    // Writes each unit as two bytes in the order asked for; only the first letter, L or B, is
    // looked at. U+00E9 becomes E9 00 with "LE" and 00 E9 with "BE".
    const auto utf16 = [&source](const char *order) {
        QByteArray bytes;
        for (const QChar c : source) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes.append(order[0] == 'L' ? low : high).append(order[0] == 'L' ? high : low);
        }
        return bytes;
    };
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    // Each encoding comes with and without its byte-order mark. Without one the loader has to tell
    // the encoding from the bytes.
    const Case cases[] = {
        {"UTF-8", source.toUtf8()},
        {"UTF-8 with mark", QByteArray("\xEF\xBB\xBF") + source.toUtf8()},
        {"UTF-16LE", utf16("LE")},
        {"UTF-16LE with mark", QByteArray("\xFF\xFE") + utf16("LE")},
        {"UTF-16BE", utf16("BE")},
        {"UTF-16BE with mark", QByteArray("\xFE\xFF") + utf16("BE")},
    };
    for (const Case &c : cases) {
        LanguageFileLoader loader(write(c.bytes));
        EXPECT_EQ(loader.errors(), QString()) << c.what;
        EXPECT_EQ(langText(lng_box_ok), QString::fromUtf8("D\xc3\xa9j\xc3\xa0 \xe4\xb8\xad")) << c.what;
        // The forms leave the value and only the placeholder stays in the tagged text; each form
        // goes to a key of its own, with its # turned into the same placeholder.
        EXPECT_EQ(langText(lng_reconnecting__tagged), QStringLiteral("Try ") + placeholder(lt_count)) << c.what;
        EXPECT_EQ(langText(lng_reconnecting__count1), QStringLiteral("in ") + placeholder(lt_count) + QStringLiteral(" s"))
            << c.what;
        restoreBuiltinTexts();
    }
}

TEST_F(LanguageFileLoaderTest, ValuesAndTheirEscapes) {
    struct Case {
        QByteArray value;
        QString text;
    };
    // A backslash disappears only before a character it has a meaning for, here the quote, the
    // backslash, n and the opening brace; before q or a colon it stays in the text. Outside a
    // counted tag the closing brace, bar, hash and colon are ordinary characters. A carriage
    // return may stand in a value, unlike a line feed, which is an error.
    const Case cases[] = {
        {"a\\qb", QStringLiteral("a\\qb")},
        {"a\\\"b", QStringLiteral("a\"b")},
        {"a\\\\b", QStringLiteral("a\\b")},
        {"a\\nb", QStringLiteral("a\nb")},
        {"a\\:b", QStringLiteral("a\\:b")},
        {"} | # : \\{x}", QStringLiteral("} | # : {x}")},
        {"a\rb", QStringLiteral("a\rb")},
        {"\\{}", QStringLiteral("{}")},
        {"", QString()},
        // A raw command opener cannot smuggle a placeholder or link in.
        {"a\x10 (\x10z", QStringLiteral("a (z")},
        // A zero byte does not cut the rest of the value off.
        {QByteArray("a\0b", 3), QString::fromUtf8("a\0b", 3)},
    };
    for (const Case &c : cases) {
        // The value goes between the quotes byte for byte. Every row sets the same key, so each
        // overwrites the one before and no restore is needed in between.
        LanguageFileLoader loader(write("\"lng_box_ok\" = \"" + c.value + "\";"));
        EXPECT_EQ(loader.errors(), QString()) << c.value.constData();
        EXPECT_EQ(langText(lng_box_ok), c.text) << c.value.constData();
        EXPECT_EQ(langBuiltinText(lng_box_ok), QStringLiteral("OK"));
    }
}

TEST_F(LanguageFileLoaderTest, CountedTags) {
    // With a single form given only form 0 is set; the others keep their built-in texts and are
    // not emptied.
    LanguageFileLoader none(write("\"lng_reconnecting\" = \"{count:none}\";"));
    EXPECT_EQ(none.errors(), QString());
    EXPECT_EQ(langText(lng_reconnecting__count0), QStringLiteral("none"));
    EXPECT_EQ(langText(lng_reconnecting__count1), langBuiltinText(lng_reconnecting__count1));
    restoreBuiltinTexts();

    // A backslash does not protect the bar. The value splits into \#1, then \n#\, then an empty
    // form, and the third bar starts a fourth form, which is one too many.
    LanguageFileLoader escapes(write("\"lng_reconnecting\" = \"{count:\\#1|\\n#\\||x\\q}\";"));
    EXPECT_EQ(escapes.errors(), QStringLiteral("Too many values inside counted tag 'count' in 'lng_reconnecting' key!"));
    restoreBuiltinTexts();

    // The three forms are stored although the fourth is refused, but the tagged text is not, since
    // the value was never read to its end. A failed entry can therefore leave its forms changed.
    LanguageFileLoader four(write("\"lng_reconnecting\" = \"{count:a|b #|c|d}\";"));
    EXPECT_FALSE(four.errors().isEmpty());
    EXPECT_EQ(langText(lng_reconnecting__count0), QStringLiteral("a"));
    EXPECT_EQ(langText(lng_reconnecting__count1), QStringLiteral("b ") + placeholder(lt_count));
    EXPECT_EQ(langText(lng_reconnecting__count2), QStringLiteral("c"));
    EXPECT_EQ(langText(lng_reconnecting__tagged), langBuiltinText(lng_reconnecting__tagged));
    restoreBuiltinTexts();

    // Outside the counted tag # is plain text. Inside it a bare # stands for the number, so a
    // literal one needs the backslash.
    LanguageFileLoader hashes(write("\"lng_reconnecting\" = \"# {count:\\#|x\\\"|z}\";"));
    EXPECT_EQ(hashes.errors(), QString());
    EXPECT_EQ(langText(lng_reconnecting__tagged), QStringLiteral("# ") + placeholder(lt_count));
    EXPECT_EQ(langText(lng_reconnecting__count0), QStringLiteral("#"));
    EXPECT_EQ(langText(lng_reconnecting__count1), QStringLiteral("x\""));
}

TEST_F(LanguageFileLoaderTest, WarningsDropOnlyTheirEntry) {
    struct Case {
        QByteArray entry;
        QString warning;
    };
    // Unlike an error, a warning costs only its own entry. The texts tell apart an unknown tag
    // name, a known tag that the key does not take, and a counted tag on a key without plural
    // forms. The first row shows that an unknown key's value is skipped without a word about the
    // tag in it.
    const Case cases[] = {
        {"\"lng_no_such_key\" = \"A {x:y}\";", "Unknown key 'lng_no_such_key'!"},
        {"\"lng_reconnecting\" = \"{nosuchtag} {count}\";",
         "Tag 'nosuchtag' not found in key 'lng_reconnecting', not using value."},
        {"\"lng_reconnecting\" = \"{user}\";", "Unexpected tag 'user' in key 'lng_reconnecting', not using value."},
        {"\"lng_box_ok\" = \"{count}\";", "Unexpected tag 'count' in key 'lng_box_ok', not using value."},
        {"\"lng_public_accept_group_member_count\" = \"{count:a} {group}\";",
         "Unexpected counted tag 'count' in key 'lng_public_accept_group_member_count', not using value."},
        {"\"lng_public_accept_group_member_count\" = \"{count:a|b|c}\";",
         "Unexpected counted tag 'count' in key 'lng_public_accept_group_member_count', not using value."},
    };
    for (const Case &c : cases) {
        // The second entry proves that reading goes on behind the dropped one.
        LanguageFileLoader loader(write(c.entry + "\n\"lng_cancel\" = \"Nope\";"));
        EXPECT_EQ(loader.errors(), QString()) << c.entry.constData();
        const QStringList warnings = loader.warnings().split(QLatin1Char('\n'));
        // Only the first line is compared, because warnings() goes on to list the keys without a
        // value. value(0) gives an empty string for a missing line, where at(0) would be out of
        // range.
        EXPECT_EQ(warnings.value(0), c.warning) << c.entry.constData();
        EXPECT_EQ(langText(lng_cancel), QStringLiteral("Nope")) << c.entry.constData();
        EXPECT_EQ(langText(lng_reconnecting__tagged), langBuiltinText(lng_reconnecting__tagged));
        EXPECT_EQ(langText(lng_box_ok), QStringLiteral("OK"));
        restoreBuiltinTexts();
    }
}

TEST_F(LanguageFileLoaderTest, MissingKeysAreListedInKeyOrderOnce) {
    LanguageFileLoader loader(write("\"lng_reconnecting\" = \"{user}\"; \"lng_box_ok\" = \"Yes\";"));
    const QString first = loader.warnings();
    // The second call has to return the same text: the missing keys are added once, not once per
    // call.
    EXPECT_EQ(loader.warnings(), first);
    const QStringList lines = first.split(QLatin1Char('\n'));
    // One line for the dropped entry and one for each key except lng_box_ok. The entry for
    // lng_reconnecting gave no value, so its key counts as missing as well.
    ASSERT_EQ(lines.size(), 1 + lngkeys_cnt - 1);
    EXPECT_EQ(lines.at(0), QStringLiteral("Unexpected tag 'user' in key 'lng_reconnecting', not using value."));
    EXPECT_EQ(lines.at(1), QStringLiteral("No value found for key 'lng_app_link_name'"));
    EXPECT_TRUE(lines.contains(QStringLiteral("No value found for key 'lng_reconnecting__tagged'")));
    EXPECT_TRUE(lines.contains(QStringLiteral("No value found for key 'lng_reconnecting__count0'")));
    EXPECT_FALSE(lines.contains(QStringLiteral("No value found for key 'lng_box_ok'")));
    EXPECT_EQ(lines.last(),
              QStringLiteral("No value found for key '%1'").arg(QLatin1String(langKeyName(lngkeys_cnt - 1))));
}

TEST_F(LanguageFileLoaderTest, AnErrorKeepsEarlierEntriesAndSkipsTheCover) {
    // The second entry has a complete value but an x where the semicolon belongs. A value is
    // stored only once its entry is complete, so lng_cancel keeps its built-in text.
    const QString main = write("\"lng_box_ok\" = \"Yes\";\n\"lng_cancel\" = \"No\" x", QStringLiteral("main.strings"));
    const QString cover = write("\"lng_close\" = \"Shut\";", QStringLiteral("cover.strings"));
    // The empty request selects feeding mode, in which values go straight into the shared table.
    // The error in the main file leaves the cover file unread, so lng_close stays as it was.
    LanguageFileLoader loader(main, {}, cover);
    EXPECT_EQ(loader.errors(), QStringLiteral("';' expected after \"value\" in key 'lng_cancel'!"));
    EXPECT_EQ(langText(lng_box_ok), QStringLiteral("Yes"));
    EXPECT_EQ(langText(lng_cancel), langBuiltinText(lng_cancel));
    EXPECT_EQ(langText(lng_close), langBuiltinText(lng_close));
}

TEST_F(LanguageFileLoaderTest, CoverEntriesWinAndBuiltinTextsStayKnown) {
    const QString main = write("\"lng_box_ok\" = \"Main\"; \"lng_empty_history\" = \"Nothing here\";",
                               QStringLiteral("main.strings"));
    const QString cover = write("\"lng_box_ok\" = \"Cover\";", QStringLiteral("cover.strings"));
    // The cover file is read after the main file and overwrites what both of them set; a key that
    // only the main file has keeps its value from there.
    LanguageFileLoader loader(main, {}, cover);
    EXPECT_EQ(loader.errors(), QString());
    EXPECT_EQ(langText(lng_box_ok), QStringLiteral("Cover"));
    EXPECT_EQ(langBuiltinText(lng_box_ok), QStringLiteral("OK"));
    EXPECT_EQ(langText(lng_empty_history), QStringLiteral("Nothing here"));
    EXPECT_TRUE(langBuiltinText(lng_empty_history).isEmpty());
}

TEST_F(LanguageFileLoaderTest, RequestModeCollectsWithoutTouchingTheTables) {
    const QString path = write(
        "\"lng_sure_save_language\" = \"Switch?\"; \"lng_box_ok\" = \"Yes\"; \"lng_no_key\" = \"x\"; "
        "\"lng_reconnecting\" = \"{count:a|b|c}\"; \"lng_close\" = \"Shut\";");
    // Four keys are asked for and three are found: lng_cancel is not in the file, and lng_close is
    // in the file but was not asked for. The forms of lng_reconnecting were not asked for either,
    // so its counted tag shows only as a placeholder in the tagged text.
    const LanguageFileLoader::Request request{
        {lng_sure_save_language, true}, {lng_box_ok, true}, {lng_cancel, true}, {lng_reconnecting__tagged, true}};
    LanguageFileLoader loader(path, request);
    EXPECT_EQ(loader.errors(), QString());
    const QMap<LanguageKey, QString> found = loader.foundValues();
    EXPECT_EQ(found.size(), 3);
    EXPECT_EQ(found.value(lng_sure_save_language), QStringLiteral("Switch?"));
    EXPECT_EQ(found.value(lng_box_ok), QStringLiteral("Yes"));
    EXPECT_EQ(found.value(lng_reconnecting__tagged), placeholder(lt_count));
    EXPECT_FALSE(found.contains(lng_cancel));
    // In request mode neither unknown keys nor missing forms are worth a warning, as the caller
    // wants just a few values.
    EXPECT_FALSE(loader.warnings().contains(QStringLiteral("lng_no_key")));
    EXPECT_FALSE(loader.warnings().contains(QStringLiteral("'lng_reconnecting__count0'")));
    for (int key = 0; key < lngkeys_cnt; ++key) {
        EXPECT_EQ(langText(key), langBuiltinText(key)) << langKeyName(key);
    }
}

TEST_F(LanguageFileLoaderTest, GarbageFailsAndLeavesBuiltinTexts) {
    QByteArray garbage(1024 * 1024, '\0');
    // The fixed seed gives the same bytes in every run, so a failure can be repeated.
    QRandomGenerator generator(6);
    for (char &byte : garbage) {
        // The upper bound is exclusive: values run from 1 to 255 and a zero byte does not occur.
        byte = char(generator.bounded(1, 256));
    }
    // Starting with x, the file opens with neither a byte-order mark nor a quote or comment, so it
    // fails before an entry could change the table. Its size is exactly the limit, so it is not
    // turned away for its length.
    garbage[0] = 'x';
    LanguageFileLoader loader(write(garbage));
    EXPECT_FALSE(loader.errors().isEmpty());
    for (int key = 0; key < lngkeys_cnt; ++key) {
        EXPECT_EQ(langText(key), langBuiltinText(key)) << langKeyName(key);
    }
}

TEST_F(LanguageFileLoaderTest, TheBuiltInLanguageFilesLoadCleanly) {
    // The paths below start with ":/" and name Qt resources, which can be opened only once they
    // are registered; this call therefore comes before the loader.
    langInitResources();
    LanguageFileLoader loader(LanguageFileLoader::resourcePath(QStringLiteral("zh")), {},
                              LanguageFileLoader::coverResourcePath(QStringLiteral("zh")));
    EXPECT_EQ(loader.errors(), QString());
    // No warnings also means that no key is missing: the two files together have a value for every
    // key.
    EXPECT_EQ(loader.warnings(), QString());
    for (int key = 0; key < lngkeys_cnt; ++key) {
        // The files must repeat the built-in texts exactly, so a text changed in the table has to
        // be changed in the files as well.
        EXPECT_EQ(langText(key), langBuiltinText(key)) << langKeyName(key);
    }
    EXPECT_EQ(LanguageFileLoader::resourcePath(QStringLiteral("zh")), QStringLiteral(":/langs/lang_zh.strings"));
    EXPECT_EQ(LanguageFileLoader::coverResourcePath(QStringLiteral("zh")),
              QStringLiteral(":/langs/lang_zh_cover.strings"));
}

TEST_F(LanguageFileLoaderTest, FeedingOutsideTheTableIsRefused) {
    EXPECT_FALSE(langFeedValue(lngkeys_cnt, QStringLiteral("x")));
    EXPECT_FALSE(langFeedValue(-1, QStringLiteral("x")));
    EXPECT_TRUE(langFeedValue(lng_box_ok, QStringLiteral("first")));
    EXPECT_TRUE(langFeedValue(lng_box_ok, QStringLiteral("second")));
    EXPECT_EQ(langText(lng_box_ok), QStringLiteral("second"));
    EXPECT_EQ(langBuiltinText(lng_box_ok), QStringLiteral("OK"));
    // Feeding a null string empties the text; it does not bring the built-in one back. To undo a
    // change, the built-in text itself has to be fed, as restoreBuiltinTexts() does.
    EXPECT_TRUE(langFeedValue(lng_box_ok, QString()));
    EXPECT_TRUE(langText(lng_box_ok).isEmpty());
    EXPECT_EQ(langBuiltinText(lng_box_ok), QStringLiteral("OK"));
}

// Runs work with the process log open in a scratch folder and returns the
// lines it wrote.
template <typename Work>
QStringList logLinesOf(Work work) {
    QTemporaryDir logFolder;
    Logs::startIn(logFolder.path());
    work();
    // The log is closed before it is read back, so that everything work() wrote is in the files.
    Logs::close();
    QString log;
    const QDir logs(logFolder.filePath(QStringLiteral("DebugLogs")));
    // Joins whatever files the log folder holds, so callers need not know their names. The text is
    // copied out here because the folder goes away on return.
    for (const QString &name : logs.entryList(QDir::Files)) {
        QFile file(logs.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        log += QString::fromUtf8(file.readAll());
    }
    return log.split(QLatin1Char('\n'));
}

// Returns the first line that contains text, or a null string; callers take an empty result to
// mean that no such line was logged.
QString lineWith(const QStringList &lines, const QString &text) {
    for (const QString &line : lines) {
        if (line.contains(text)) {
            return line;
        }
    }
    return QString();
}

TEST_F(LanguageFileLoaderTest, EveryParseErrorIsLoggedAsAWarning) {
    const QStringList lines = logLinesOf([this] {
        LanguageFileLoader loader(write("\"lng_box_ok\" = \"A\" ,"));
        // what() gives UTF-8, so U+00E9 comes out as the two bytes C3 A9. Nothing is thrown here:
        // creating the exception is enough to log it, which the last check of this test relies on.
        EXPECT_STREQ(Exception(QStringLiteral("caf\u00e9")).what(), "caf\xc3\xa9");
    });
    const QString parseError = lineWith(lines, QStringLiteral("Exception: ';' expected after \"value\" in key 'lng_box_ok'!"));
    EXPECT_FALSE(parseError.isEmpty()) << lines.join(QLatin1Char('\n')).toStdString();
    // The level stands as a single letter between spaces: W here, and E for the failed startup
    // language in the next test.
    EXPECT_TRUE(parseError.contains(QStringLiteral(" W "))) << parseError.toStdString();
    EXPECT_FALSE(lineWith(lines, QString::fromUtf8("Exception: caf\xc3\xa9")).isEmpty());
}

TEST_F(LanguageFileLoaderTest, StartupLanguage) {
    // A startup language that loads leaves no line about it in the log, so an empty search result
    // is the success case here.
    const QStringList english = logLinesOf([] { langApplyStartupLanguage(QStringLiteral("en")); });
    EXPECT_TRUE(lineWith(english, QStringLiteral("Language")).isEmpty());

    const QStringList chinese = logLinesOf([] { langApplyStartupLanguage(QStringLiteral("zh")); });
    EXPECT_TRUE(lineWith(chinese, QStringLiteral("Language")).isEmpty());
    EXPECT_EQ(langText(lng_app_name), langBuiltinText(lng_app_name));

    // There is no file for xx. The call returns normally and the failure shows only in the log,
    // with the loader's own error text behind the language name.
    const QStringList missing = logLinesOf([] { langApplyStartupLanguage(QStringLiteral("xx")); });
    const QString line = lineWith(missing, QStringLiteral("Language 'xx' not loaded: Could not open input file!"));
    EXPECT_TRUE(line.contains(QStringLiteral(" E "))) << missing.join(QLatin1Char('\n')).toStdString();
}

// A target that keeps nothing, for the errors of values that cannot be kept.
class RefusingTarget : public LanguageFileTarget {
public:
    // Feeding mode together with wanting every key lets each value get as far as takeValue() or
    // takeForm(), whose refusals are what the test is after.
    bool requestMode() const override { return false; }
    bool wants(LanguageKey) const override { return true; }
    bool takeValue(LanguageKey, const QString &) override { return false; }
    bool takeForm(LanguageKey, const QString &) override { return false; }
    void warn(const QString &) override {}
};

TEST(LanguageFileParser, ValuesThatCannotBeKeptAreErrors) {
    struct Case {
        QByteArray file;
        QString error;
    };
    // The refusal comes at different points. A plain value is offered when its entry is complete;
    // the form "a" is offered while the counted tag is being read, so the message speaks of the
    // tag.
    const Case cases[] = {
        {"\"lng_box_ok\" = \"A\";", "Could not write value in key 'lng_box_ok'!"},
        {"\"lng_reconnecting\" = \"{count:a}\";", "Tag 'count' is not counted in key 'lng_reconnecting'!"},
    };
    for (const Case &c : cases) {
        RefusingTarget target;
        // The parser takes the bytes directly, without a file or the loader, so the target alone
        // decides what happens to a value.
        LanguageFileParser parser(c.file, target);
        EXPECT_FALSE(parser.parse());
        EXPECT_EQ(parser.error(), c.error);
    }
}

}  // namespace
