/*
 * Checks the chunked AES-256-CBC cipher against the openssl command line run with the same key and
 * IV, then its handling of wrong lengths, damage and plain text. The key and IV are state shared
 * by the cipher functions, so SetUp installs them before each test. Plain text goes in as 512-byte
 * chunks, and the caller must pass its length back to have the zero fill cut off.
 */
#include "crypto/openssl_cli.h"
#include "xmpp/e2e/datablockcipher.h"
#include "xmpp/e2e/e2e_fixture.h"

#include <limits>

#include <gtest/gtest.h>

namespace {

const QByteArray kKey = QByteArray::fromHex(
    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
const QByteArray kIv = QByteArray::fromHex("000102030405060708090a0b0c0d0e0f");

class DataBlockCipher : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(setDataBlockKey(kKey, kIv)); }
    // Without a no-padding option openssl adds its own padding, so 512 bytes of input come out as
    // 528.
    QByteArray cli(const QStringList &extra, const QByteArray &input)
    {
        QByteArray out;
        EXPECT_TRUE(runOpenssl(QStringList{"enc", "-aes-256-cbc", "-K", kKey.toHex(), "-iv", kIv.toHex()}
                                   + extra,
                               input, out));
        return out;
    }
};

TEST_F(DataBlockCipher, ChunksAreZeroFilledAndMatchTheCommandLine)
{
    QByteArray plain(1000, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char('a' + i % 26);
    QByteArray cipher;
    ASSERT_TRUE(dataBlockEncrypt(plain, cipher));
    ASSERT_EQ(cipher.size(), 2 * kDataBlockCipherChunk);
    EXPECT_EQ(cipher.left(kDataBlockCipherChunk).toHex(), cli({}, plain.left(512)).toHex());
    // The second chunk holds the remaining 488 bytes and 24 zeros. It matches a separate openssl
    // run, so each chunk starts again from the same IV.
    EXPECT_EQ(cipher.mid(kDataBlockCipherChunk).toHex(),
              cli({}, plain.mid(512) + QByteArray(24, '\0')).toHex());

    for (int size : {0, 1, 511, 512, 513}) {
        const QByteArray input = plain.left(size);
        // Old content must be replaced, not appended to; for size 0 the output becomes empty.
        QByteArray out = "stale";
        ASSERT_TRUE(dataBlockEncrypt(input, out)) << size;
        EXPECT_EQ(out.size(), (size + 511) / 512 * kDataBlockCipherChunk) << size;
        QByteArray back;
        // Bytes after the last whole chunk are ignored, and the size cuts off the fill.
        ASSERT_TRUE(dataBlockDecrypt(out + "trail", back, size)) << size;
        EXPECT_EQ(back, input) << size;
    }
}

TEST_F(DataBlockCipher, LengthsAndDamage)
{
    QByteArray cipher;
    ASSERT_TRUE(dataBlockEncrypt(QByteArray(600, 'p'), cipher));
    QByteArray out;
    E2eLogCapture logs;
    // A length that leaves a whole chunk of fill: the fill is ignored.
    ASSERT_TRUE(dataBlockDecrypt(cipher, out, 300));
    // 300 bytes would need one chunk, but two are present. The length is then logged as invalid,
    // and both chunks come back whole.
    EXPECT_EQ(out.size(), 1024);
    EXPECT_TRUE(logs.lines().first().startsWith(
        "invalid data size. (encrypted data size 1056, origin data size 300)"));
    // More than the chunks hold is refused, reading nothing beyond them.
    out = "kept";
    EXPECT_FALSE(dataBlockDecrypt(cipher, out, 1025));
    EXPECT_EQ(out, QByteArray("kept"));
    // So is a negative one, which would make the fill larger than a chunk.
    EXPECT_FALSE(dataBlockDecrypt(cipher, out, -1));
    EXPECT_FALSE(dataBlockDecrypt(cipher, out, std::numeric_limits<int>::min()));
    EXPECT_EQ(out, QByteArray("kept"));
    QByteArray damaged = cipher;
    // Changing a byte of the last cipher block garbles that block when decrypted, its padding
    // included.
    damaged[damaged.size() - 1] = char(damaged.at(damaged.size() - 1) ^ 0x55);
    EXPECT_FALSE(dataBlockDecrypt(damaged, out, 600));
    EXPECT_TRUE(logs.lines().last() == "data block decryption failed.");
    EXPECT_FALSE(setDataBlockKey(kKey.left(16), kIv));
}

TEST_F(DataBlockCipher, BlockEncipheredBodiesAndPlainOnes)
{
    const QString body = QStringLiteral("from an older client \u4e2d\u6587");
    // Message bodies are one openssl run over the whole text, in Base64, with no chunks or zero
    // fill.
    const QString enciphered = QString::fromLatin1(cli({}, body.toUtf8()).toBase64());
    EXPECT_EQ(messageBlockDecrypt(enciphered), body);
    // The last text is valid Base64 of 32 bytes, a whole number of cipher blocks, so only the
    // failed decryption shows that it is plain.
    for (const QString &plain : {QStringLiteral("hello there"), QStringLiteral("abcd"), QString(),
                                 QString::fromLatin1(QByteArray(32, 'x').toBase64())})
        EXPECT_EQ(messageBlockDecrypt(plain), plain);
}

}  // namespace
