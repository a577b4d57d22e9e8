#include "storage/variantstream.h"
#include "support/raw_leveldb.h"

#include <QDataStream>
#include <QDateTime>
#include <QStringList>
#include <gtest/gtest.h>

#include <limits>

using namespace Local;

namespace {

QVariant streamRead(const QByteArray& bytes) {
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_5_4);
    QVariant value;
    stream >> value;
    return stream.status() == QDataStream::Ok ? value : QVariant();
}

// Two values agree when they stream alike: same type, null flag and content
// (a NaN included).
void expectSameValue(const QVariant& ours, const QVariant& theirs, const QByteArray& bytes) {
    EXPECT_EQ(ours.isValid(), theirs.isValid()) << bytes.toHex().constData();
    EXPECT_EQ(serialised(ours).toHex(), serialised(theirs).toHex()) << bytes.toHex().constData();
}

const QList<QVariant>& sampleValues() {
    static const QList<QVariant> values = {
        QStringLiteral("Company news"), QString(), QString(""), QStringLiteral("\u00e9 \U0001F600 \u4e2d\u6587"),
        0, -1, std::numeric_limits<int>::min(), 0u, std::numeric_limits<uint>::max(),
        std::numeric_limits<qlonglong>::min(), qlonglong(1700000000123), std::numeric_limits<qulonglong>::max(),
        true, false, 0.1, -0.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        QByteArray(), QByteArray(""), QByteArray("\0\x80\xff", 3),
        QStringList(), QStringList{QStringLiteral("u1"), QString(), QString(""), QStringLiteral("\u00e9")},
        // Written and read by the stream itself.
        QVariant(QVariant::String), QVariant(QVariant::Int), QVariant(), QVariant(1.5f),
        QVariantMap{{"k", QStringList{"a"}}}, QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC)};
    return values;
}

}  // namespace

TEST(VariantStreamTest, WritesAndReadsExactlyWhatTheStreamDoes) {
    for (const QVariant& value : sampleValues()) {
        const QByteArray expected = serialised(value);
        QByteArray out("prefix");
        ASSERT_TRUE(appendVariantStream(value, out)) << value.typeName();
        EXPECT_EQ(out.toHex(), (QByteArray("prefix") + expected).toHex()) << value.typeName();
        // Trailing bytes are ignored, as the stream ignores them.
        const QByteArray trailed = expected + QByteArray("tail");
        expectSameValue(readVariantStream(trailed.constData(), trailed.size()), streamRead(trailed), trailed);
        expectSameValue(readVariantStream(expected.constData(), expected.size()), value, expected);
    }
}

// Damaged stored bytes (a cut value, lengths and counts past the end, odd
// text lengths, a set null flag, an unknown type) read as the stream reads
// them, mostly as no value.
TEST(VariantStreamTest, DamagedBytesReadAsTheStreamReadsThem) {
    QList<QByteArray> cases;
    for (const QVariant& value : sampleValues()) {
        const QByteArray whole = serialised(value);
        for (int size = 0; size < whole.size(); ++size) {
            cases.append(whole.left(size));
        }
    }
    cases.append(QByteArray::fromHex("0000000a0000000003006100"));          // odd text length
    cases.append(QByteArray::fromHex("0000000a007ffffffe0061"));            // text past the end
    cases.append(QByteArray::fromHex("0000000c00000000ff61"));              // bytes past the end
    cases.append(QByteArray::fromHex("0000000b00ffffffff"));                // list count past the end
    cases.append(QByteArray::fromHex("0000000b0000000002000000020061"));    // second text missing
    cases.append(QByteArray::fromHex("0000000a01000000020061"));            // null flag set
    cases.append(QByteArray::fromHex("0000000a02000000020061"));            // odd null flag
    cases.append(QByteArray::fromHex("000003e70000000000"));                // unknown type id
    cases.append(QByteArray::fromHex("0000007f000000000474657374"));        // user type by name
    for (const QByteArray& bytes : cases) {
        expectSameValue(readVariantStream(bytes.constData(), bytes.size()), streamRead(bytes), bytes);
    }
}
