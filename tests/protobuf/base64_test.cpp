// The base64 decoder under every server answer must read and refuse exactly
// what Qt's strict decoder did behind the trimming and the cut-short rule.
#include "protobuf/base64.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Protobuf::decodeBase64;

// What the server's text read as before this decoder: Qt's strict decoding
// of the trimmed text, refusing a lone character past the last whole group.
std::optional<QByteArray> decodedByQt(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    const auto decoded = QByteArray::fromBase64Encoding(trimmed, QByteArray::AbortOnBase64DecodingErrors);
    if (trimmed.size() % 4 == 1 || !decoded)
        return std::nullopt;
    return *decoded;
}

TEST(Base64Decoding, ReadsTheStandardVectorsPaddedAndUnpadded)
{
    const struct {
        const char* text;
        const char* bytes;
    } vectors[] = {
        {"", ""},         {"Zg==", "f"},     {"Zm8=", "fo"},       {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
        {"Zg", "f"},      {"Zm8", "fo"},     {"Zm9vYg", "foob"},   {"Zm9vYmE", "fooba"},
    };
    for (const auto& vector : vectors) {
        SCOPED_TRACE(vector.text);
        const auto decoded = decodeBase64(vector.text);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(*decoded, QByteArray(vector.bytes));
    }
}

TEST(Base64Decoding, KeepsQtsStrictRulesForPaddingAlphabetAndSpace)
{
    const struct {
        QByteArray text;
        std::optional<QByteArray> bytes;
    } cases[] = {
        {" \t\r\n\v\fZm8=\n ", QByteArray("fo")},  // white space around is trimmed
        {"   ", QByteArray()},
        {"+/+/", QByteArray("\xFB\xFF\xBF")},
        {"AAAA", QByteArray(3, '\0')},
        {"Zh==", QByteArray("f")},                       // unused low bits are not checked
        {"Zm9=", QByteArray("fo")},
        {"Zm8==", std::nullopt},                         // one past a whole group
        {"Z", std::nullopt},
        {"Zm9vY", std::nullopt},
        {"Zm9vY===", std::nullopt},
        {"Zg=", std::nullopt},                           // padding on a partial group
        {"Zm9vYg=", std::nullopt},
        {"Z===", std::nullopt},
        {"====", std::nullopt},
        {"==", std::nullopt},
        {"Zg=a", std::nullopt},                          // "=" inside the text
        {"Zg==Zm9v", std::nullopt},
        {"Zm=v", std::nullopt},
        {"=m9v", std::nullopt},
        {"Zm9v\nYmFy", std::nullopt},                    // white space inside
        {"Zm 9v", std::nullopt},
        {"Zm9v YmFy", std::nullopt},
        {"-_-_", std::nullopt},                          // the URL alphabet
        {"Zm9*", std::nullopt},
        {QByteArray("Zm\x00v", 4), std::nullopt},
        {"Zm\xC3\xA9", std::nullopt},
        {"Zm9v\x80", std::nullopt},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.text.toPercentEncoding().constData());
        const auto decoded = decodeBase64(testCase.text);
        EXPECT_EQ(decoded, testCase.bytes);
        EXPECT_EQ(decoded, decodedByQt(testCase.text));
    }
}

// Valid text of random bytes, then mangled by the slips a broken or hostile
// answer shows: a character swapped, added or lost, the end cut, padding
// dropped, white space around or inside. Seeded, so a failure replays.
TEST(Base64Decoding, AgreesWithQtOnRandomAndMangledText)
{
    std::mt19937 random(20261228);
    const QByteArray awkward = QByteArray("=-_ \t\n\r.*") + "\x80\xFF" + QByteArray(1, '\0');
    const QByteArray alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto pick = [&](const QByteArray& from) { return from.at(int(random() % unsigned(from.size()))); };
    auto below = [&](int n) { return int(random() % unsigned(n)); };

    int accepted = 0;
    const int rounds = 40000;
    for (int round = 0; round < rounds; ++round) {
        QByteArray bytes(below(300), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random());
        QByteArray text = bytes.toBase64(round % 3 ? QByteArray::Base64Encoding : QByteArray::OmitTrailingEquals);
        const int slips = below(4);
        for (int slip = 0; slip < slips; ++slip) {
            const int at = text.isEmpty() ? 0 : below(text.size());
            switch (below(6)) {
            case 0:
                if (!text.isEmpty())
                    text[at] = below(2) ? pick(awkward) : pick(alphabet);
                break;
            case 1: text.insert(at, below(2) ? pick(awkward) : pick(alphabet)); break;
            case 2: text.remove(at, 1 + below(2)); break;
            case 3: text.truncate(at); break;
            case 4: text = QByteArray(below(3), pick(" \t\n")) + text + QByteArray(below(3), pick(" \r\n")); break;
            default: text.append(QByteArray(1 + below(3), '=')); break;
            }
        }
        const auto expected = decodedByQt(text);
        const auto decoded = decodeBase64(text);
        ASSERT_EQ(decoded, expected) << "round " << round << ": " << text.toPercentEncoding().constData();
        accepted += expected.has_value();
    }
    // Both sides of the rules were walked often.
    EXPECT_GT(accepted, rounds / 4);
    EXPECT_LT(accepted, rounds * 3 / 4);
}

}  // namespace
