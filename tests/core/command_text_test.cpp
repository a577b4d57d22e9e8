/*
 * Checks the escaping of text inside command records in both directions, then feeds a record
 * buffer piece by piece: a record is handed out once its semicolon has arrived.
 */
#include "core/command_records.h"
#include "core/command_text.h"

#include <gtest/gtest.h>

#include "core/qt_printers.h"

TEST(CommandText, EscapesControlNonAsciiAndPercentAndRoundTrips) {
    // Each UTF-16 unit that needs escaping becomes a percent sign and four lower-case hex digits,
    // so U+1F600, a surrogate pair, takes two groups. The semicolon is escaped because it ends a
    // record.
    const struct {
        QString plain;
        const char* encoded;
    } cases[] = {
        {QStringLiteral("/home/a/b.txt"), "/home/a/b.txt"},
        {QStringLiteral("100%"), "100%0025"},
        {QStringLiteral("caf\u00e9;\t"), "caf%00e9%003b%0009"},
        {QString::fromUtf8("\xe6\x96\x87\xe4\xbb\xb6.png"), "%6587%4ef6.png"},
        {QString::fromUtf16(u"\U0001F600"), "%d83d%de00"},
        {QStringLiteral("\u007f~ "), "\x7f~ "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encodeCommandText(c.plain), QLatin1String(c.encoded));
        EXPECT_EQ(decodeCommandText(encodeCommandText(c.plain)), c.plain);
    }
    // Too short or not hexadecimal after "%": copied as it is.
    for (const char* kept : {"a%", "a%12", "a%123", "%zzzzq", "%12G4x", "%ABCDx"}) {
        EXPECT_EQ(decodeCommandText(QLatin1String(kept)), QLatin1String(kept));
    }
}

TEST(CommandRecords, RecordsSplitOverReadsWaitForTheirEnd) {
    CommandRecordBuffer buffer;
    buffer.append("SEND:/tmp/a");
    EXPECT_TRUE(buffer.takeRecords().isEmpty());
    EXPECT_EQ(buffer.pending(), QByteArray("SEND:/tmp/a"));
    buffer.append(".txt;CMD:show;OPEN:ht");
    EXPECT_EQ(buffer.takeRecords(), (QStringList{"SEND:/tmp/a.txt", "CMD:show"}));
    EXPECT_EQ(buffer.pending(), QByteArray("OPEN:ht"));
    buffer.append("tp;;");
    EXPECT_EQ(buffer.takeRecords(), (QStringList{"OPEN:http", ""}));
    EXPECT_TRUE(buffer.pending().isEmpty());
    // The length is 9 + 1 + 7 = 17; without it the literal would end at the zero byte. The record
    // behind that byte is not handed out.
    buffer.append(QByteArray("CMD:show;\0SEND:x;", 17));
    EXPECT_EQ(buffer.takeRecords(), QStringList{"CMD:show"});
}
