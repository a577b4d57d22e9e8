// The langdump tool prints the table as a language file would write it.
#include "builtin_texts.h"
#include "support/test_environment.h"

#include <QProcess>

namespace {

// Runs langdump to its end, bounded to 30 seconds, and returns its standard output as lines; the
// exit code goes out through *exitCode. Standard error is not looked at.
QStringList runLangdump(const QStringList &arguments, int *exitCode) {
    QProcess process;
    process.start(TestEnvironment::builtProgram(QStringLiteral("langdump")), arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    *exitCode = process.exitCode();
    QString out = QString::fromUtf8(process.readAllStandardOutput());
    // One final newline goes before the split, so "a\nb\n" gives two lines and not an empty third.
    // Empty output still gives a list holding one empty string.
    if (out.endsWith(QLatin1Char('\n'))) {
        out.chop(1);
    }
    return out.split(QLatin1Char('\n'));
}

TEST(Langdump, PrintsOneKeyAndEveryKey) {
    int exitCode = -1;
    struct Case {
        QString argument;
        QString line;
    };
    const Case cases[] = {
        {QStringLiteral("99"), QStringLiteral("99\tlng_reconnecting__tagged\tReconnect {count}..")},
        {QStringLiteral("lng_app_name"), QStringLiteral("2\tlng_app_name\tVelkChat")},
        {QStringLiteral("1064"), QStringLiteral("1064\tlng_empty_history\t")},
        {QStringLiteral("lng_reconnecting__count1"), QStringLiteral("101\tlng_reconnecting__count1\tin {count} s")},
    };
    for (const Case &c : cases) {
        const QStringList lines = runLangdump({c.argument}, &exitCode);
        EXPECT_EQ(exitCode, 0);
        EXPECT_EQ(lines, QStringList{c.line}) << c.argument.toStdString();
    }
    const QStringList all = runLangdump({QStringLiteral("--all")}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    // An assertion that stops the test, because the at() calls below need every index to exist.
    // Line n belongs to key n.
    ASSERT_EQ(all.size(), 1695);
    EXPECT_EQ(all.at(0), QStringLiteral("0\tlng_app_link_name\tVelkChat"));
    EXPECT_EQ(all.at(1688).section(QLatin1Char('\t'), 0, 1), QStringLiteral("1688\tlng_file_save_as_suffix_info"));
    // Backslashes and quotes come out escaped: the table holds one backslash where two are
    // printed.
    EXPECT_EQ(all.at(lng_intro_sign_up_error_invalidnickname), QString::number(lng_intro_sign_up_error_invalidnickname) + QStringLiteral("\tlng_intro_sign_up_error_invalidnickname\t"
                                          "Nickname can not contains  /\\\\:*?\\\"<>|@#\\\\% "));
    // A line feed inside a text is printed as backslash and n, which keeps each key on one line.
    EXPECT_TRUE(all.at(lng_new_version_text).contains(QStringLiteral("\\n")));

    runLangdump({QStringLiteral("lng_no_such_key")}, &exitCode);
    EXPECT_EQ(exitCode, 1);
    runLangdump({QStringLiteral("1695")}, &exitCode);
    EXPECT_EQ(exitCode, 1);
    // Exit code 1 stands for a key that does not exist, such as 1695, one past the last; 2 for a
    // call without arguments.
    runLangdump({}, &exitCode);
    EXPECT_EQ(exitCode, 2);
}

}  // namespace
