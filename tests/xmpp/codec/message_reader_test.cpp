#include "protobuf/velkchat.pb.h"
#include "xmpp/codec/messagereader.h"

#include <gtest/gtest.h>

namespace {

using Protobuf::ParseStatus;
using Xmpp::readMessage;

QByteArray base64(const char *hex)
{
    return QByteArray::fromHex(hex).toBase64();
}

// A result slot tests the result's presence and then whether the bytes were
// whole: an answer cut on the way keeps what came first but is not whole.
TEST(MessageReader, TellsAWholeAnswerFromOneCutOrCorrupted)
{
    struct Row {
        const char *name;
        QByteArray text;
        ParseStatus status;
        bool hasResult;
    };
    // PeltoDirectoryCreateResponse: result { return_code: 0 description: "" } directoryId: 150
    const Row rows[] = {
        {"whole", base64("0a 04 08 00 12 00 10 96 01"), ParseStatus::Complete, true},
        {"cut inside field 2", base64("0a 04 08 00 12 00 10 96"), ParseStatus::MalformedBytes, true},
        {"description missing", base64("0a 02 08 00 10 01"), ParseStatus::MissingRequiredFields, true},
        {"empty", QByteArray(), ParseStatus::MissingRequiredFields, false},
        {"not base64", QByteArray("CgQIABIA*"), ParseStatus::MalformedBase64, false},
        {"garbage bytes", base64("ff ff ff"), ParseStatus::MalformedBytes, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto read = readMessage<PeltoDirectoryCreateResponse>(row.text);
        EXPECT_EQ(read.status, row.status);
        EXPECT_EQ(read.isWhole(),
                  row.status == ParseStatus::Complete || row.status == ParseStatus::MissingRequiredFields);
        EXPECT_EQ(read.message.has_result(), row.hasResult);
    }
}

}  // namespace
