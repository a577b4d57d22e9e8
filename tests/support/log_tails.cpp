/*
 * Prints the ends of log files, but only when gtest has counted a failed test in this program.
 */
#include "support/log_tails.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

void printLogTails(const QString &folder, const QStringList &patterns, const QString &label)
{
    constexpr qint64 tailBytes = 6000;
    const QDir dir(folder);
    for (const QString &name : dir.entryList(patterns, QDir::Files, QDir::Name)) {
        QFile log(dir.filePath(name));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        // A file of 10000 bytes is read from byte 4000 on, which may be the middle of a line.
        if (log.size() > tailBytes)
            log.seek(log.size() - tailBytes);
        // The text is printed as a C string, so it ends early at a zero byte.
        std::fprintf(stderr, "---- the end of %s %s ----\n%s\n", qPrintable(label), qPrintable(name),
                     log.readAll().constData());
    }
}

}  // namespace

void printLogTailsIfFailed(const QString &folder, const QStringList &patterns, const QString &label)
{
    if (::testing::UnitTest::GetInstance()->failed_test_count() > 0)
        printLogTails(folder, patterns, label);
}
