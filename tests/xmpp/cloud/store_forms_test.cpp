// The chunk layout and the store answers, as the server and the stores may
// give them.

#include "xmpp/cloud/qiniucloudfiletransmitter.h"
#include "xmpp/cloud/storeforms.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

using cloudFile::planChunks;

// Each id starts with its own index, as in "0,chunk" and "1,chunk", so a plan that swaps ids is
// caught as well as one that loses some.
QStringList ids(int count)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list << QStringLiteral("%1,chunk").arg(i);
    return list;
}

TEST(StoreForms, ChunkLayouts)
{
    struct Case
    {
        qint64 size;
        quint64 chunkSize;
        int ids;
        int chunks;  // -1: refused unsent, 0: whole
        // Size of the last chunk, compared only when the plan has chunks.
        qint64 last;
    };
    // 13 bytes in chunks of 4 need four ids and end with 1 byte, and 11 bytes need three and end
    // with 3. One id too many or too few is refused. The two huge chunk sizes do not fit a qint64,
    // and rounding up by adding would wrap: 5 + (2^64 - 1) - 1 comes to 3, which would give no
    // chunk at all.
    const Case cases[] = {
        {10, 0, 3, 0, 0},          {10, 4, 0, 0, 0},        {12, 4, 3, 3, 4},  {13, 4, 4, 4, 1},
        {11, 4, 3, 3, 3},          {12, 4, 4, -1, 0},       {13, 4, 3, -1, 0}, {0, 4, 1, -1, 0},
        {5, 1ull << 63, 1, 1, 5},  {5, ~0ull, 1, 1, 5},     {5, 1, 5, 5, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " bytes, chunks of " << c.chunkSize << ", " << c.ids << " ids");
        const auto plan = planChunks(c.size, c.chunkSize, ids(c.ids));
        if (c.chunks < 0) {
            EXPECT_FALSE(plan);
            continue;
        }
        ASSERT_TRUE(plan);
        ASSERT_EQ(plan->size(), c.chunks);
        // Running end of the chunks so far: each chunk must start exactly there, and the final
        // value must be the file's size.
        qint64 offset = 0;
        for (int k = 0; k < plan->size(); ++k) {
            EXPECT_EQ(plan->at(k).fid, ids(c.ids).at(k));
            EXPECT_EQ(plan->at(k).offset, offset);
            offset += plan->at(k).size;
        }
        if (c.chunks) {
            EXPECT_EQ(offset, c.size);
            EXPECT_EQ(plan->last().size, c.last);
        }
    }
}

TEST(StoreForms, ChunkListAndPolicyAreWellFormedJson)
{
    // The first id holds a quote, which must be escaped for the list to parse and come back
    // unchanged.
    const QByteArray list = cloudFile::chunkListJson({{"1,a\"b", 0, 4}, {"2,c", 4, 1}}, 5);
    const QJsonObject object = QJsonDocument::fromJson(list).object();
    EXPECT_EQ(object.value("size").toInt(), 5);
    EXPECT_EQ(object.value("chunks").toArray().at(0).toObject().value("fid").toString(), QStringLiteral("1,a\"b"));
    EXPECT_EQ(object.value("chunks").toArray().at(1).toObject().value("offset").toInt(), 4);
    // Exactly the indented form, whatever the bucket's name holds.
    EXPECT_EQ(cloudFile::QiniuCloudFileTransmitter::policyText(QStringLiteral("photos")),
              QStringLiteral("{\n    \"scope\": \"photos\"\n}\n"));
    // Put in unescaped, this name would close its string and add a second "scope" member. Reading
    // the whole name back as one value shows that it stayed data.
    const QString odd = QStringLiteral("a\",\"scope\":\"other");
    EXPECT_EQ(QJsonDocument::fromJson(cloudFile::QiniuCloudFileTransmitter::policyText(odd).toUtf8())
                  .object()
                  .value("scope")
                  .toString(),
              odd);
}

TEST(StoreForms, StoreAnswersMustNameWhatWasSent)
{
    EXPECT_EQ(cloudFile::bucketAnswerKey(R"({"key":"k1.jpg","size":3})", "k1.jpg").value_or(""), QStringLiteral("k1.jpg"));
    // Another key, an empty key, a number, an array, nothing and broken JSON must all count as no
    // key.
    for (const char *answer : {R"({"key":"other"})", R"({"key":""})", R"({"key":5})", "[]", "", "{"})
        EXPECT_FALSE(cloudFile::bucketAnswerKey(answer, "k1.jpg")) << answer;
    EXPECT_TRUE(cloudFile::chunkAnswerMatches(R"({"fid":"3,ab","size":7})", "3,ab", 7));
    for (const char *answer : {R"({"fid":"3,ab","size":6})", R"({"fid":"3,ac","size":7})", R"({"fid":"3,ab"})",
                               R"({"fid":"3,ab","size":"7"})", "null"})
        EXPECT_FALSE(cloudFile::chunkAnswerMatches(answer, "3,ab", 7)) << answer;
}

TEST(StoreForms, TheFormKeepsTheFileWholeAndItsNameHarmless)
{
    QByteArray type;
    // The length is given because the data holds a zero byte, where a plain C string would end.
    // The data also opens like a boundary line, which must not split the form.
    const QByteArray data("\r\n--x\r\n\0binary", 14);
    const QByteArray form = cloudFile::multipartForm({{"token", "t"}, {"key", "k"}}, "file", "a\"b\r\n.jpg", data,
                                                     &type);
    ASSERT_TRUE(type.startsWith("multipart/form-data; boundary="));
    const QByteArray boundary = type.mid(type.indexOf('=') + 1);
    // Three parts open with the boundary, and the closing line starts with the same text, which
    // makes four.
    EXPECT_EQ(form.count("--" + boundary), 4);
    // The quote, the carriage return and the line feed each become one underscore, so the name
    // cannot end its header early.
    EXPECT_TRUE(form.contains("filename=\"a_b__.jpg\""));
    EXPECT_TRUE(form.contains(data + "\r\n--" + boundary + "--\r\n"));
}

}  // namespace
