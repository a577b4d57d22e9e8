/*
 * Checks the SM3 hash, HMAC and key derivation against published vectors and the openssl command
 * line, whose printed result is reduced to plain hexadecimal first. It also pins down how empty
 * keys and empty MACs are refused, and how SecretBytes copies, slices and clears its content.
 */
#include "crypto/openssl_cli.h"
#include "crypto/sm3.h"

#include <gtest/gtest.h>

namespace {

// Brings both output styles to one form: a digest after "= " and a derived key printed as "AB:CD".
// Without a space in the output, the whole text is the token.
QByteArray lastToken(const QByteArray &cliOutput)
{
    return cliOutput.trimmed().split(' ').last().replace(":", "").toLower();
}

TEST(Sm3, StandardVectors)
{
    // GB/T 32905-2016, appendix A.
    EXPECT_EQ(sm3Hash("abc").toHex(),
              "66c7f0f462eeedd9d1f2d46bdc10e4e24167c4875cf2f7a2297da02b8f4ba8e0");
    // These 64 bytes fill one block exactly, so the padding needs a second one.
    EXPECT_EQ(sm3Hash(QByteArray("abcd").repeated(16)).toHex(),
              "debe9ff92275b8a138604889c18e5a4d6fdb70e5387e5765293dcba39c0c5732");
}

TEST(Sm3, HmacMatchesTheOpensslCommandLine)
{
    const QByteArray data = "what do ya want for nothing?";
    // Short, block-sized and longer-than-a-block keys take different paths.
    for (const QByteArray &key : {QByteArray("Jefe"), QByteArray(64, '\xaa'), QByteArray(100, '\x0b')}) {
        QByteArray cli;
        // The key goes over in hexadecimal because its bytes need not be printable.
        ASSERT_TRUE(runOpenssl({"dgst", "-sm3", "-mac", "HMAC", "-macopt", "hexkey:" + key.toHex()},
                               data, cli));
        EXPECT_EQ(hmacSm3(key, data).toHex(), lastToken(cli)) << key.size();
    }
}

TEST(Sm3, HkdfMatchesTheOpensslCommandLine)
{
    const QByteArray key = QByteArray::fromHex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b");
    const QByteArray salt = QByteArray::fromHex("000102030405060708090a0b0c");
    const QByteArray info = QByteArray::fromHex("f0f1f2f3f4f5f6f7f8f9");
    QByteArray cli;
    // 42 bytes are more than one 32-byte SM3 output, so the expansion has to run twice and cut the
    // second block.
    ASSERT_TRUE(runOpenssl({"kdf", "-keylen", "42", "-kdfopt", "digest:SM3", "-kdfopt",
                            "hexkey:" + key.toHex(), "-kdfopt", "hexsalt:" + salt.toHex(),
                            "-kdfopt", "hexinfo:" + info.toHex(), "HKDF"},
                           QByteArray(), cli));
    EXPECT_EQ(hkdfSm3(key, salt, info, 42).toHex(), lastToken(cli));
    // An empty key or a length of 0 gives an empty result.
    EXPECT_TRUE(hkdfSm3(QByteArray(), salt, info, 32).isEmpty());
    EXPECT_TRUE(hkdfSm3(key, salt, info, 0).isEmpty());
}

TEST(Sm3, ConstantTimeEquals)
{
    EXPECT_TRUE(constantTimeEquals("abc", "abc"));
    EXPECT_FALSE(constantTimeEquals("abc", "abd"));
    EXPECT_FALSE(constantTimeEquals("abc", "ab"));
    // An empty MAC matches nothing, not even another empty one.
    EXPECT_FALSE(constantTimeEquals(QByteArray(), QByteArray()));
    EXPECT_FALSE(constantTimeEquals(QByteArray(""), QByteArray("")));
}

TEST(Sm3, AnEmptyMacKeyIsRefused)
{
    EXPECT_TRUE(hmacSm3(QByteArray(), "data").isEmpty());
    EXPECT_TRUE(hmacSm3(SecretBytes(), "data").isEmpty());
    EXPECT_TRUE(hmacSm3Secret(SecretBytes(), "data").isEmpty());
    // Both key types must lead to the same MAC.
    EXPECT_EQ(hmacSm3(SecretBytes(QByteArray("Jefe")), "x"), hmacSm3(QByteArray("Jefe"), "x"));
}

TEST(SecretBytes, CopiesAreOwnAndClearEmpties)
{
    SecretBytes key(QByteArray("0123456789abcdef"));
    SecretBytes copy = key;
    // The copy has its own memory from the start, not on the first write, so clearing one can't
    // leave or touch the other's bytes.
    EXPECT_NE(copy.constData(), key.constData());
    copy.data()[0] = 'X';
    EXPECT_EQ(key.toByteArray(), "0123456789abcdef");
    EXPECT_NE(copy, key);
    EXPECT_EQ(key.mid(4, 4).toByteArray(), "4567");
    // Appends to a temporary copy; key itself stays at 16 bytes.
    EXPECT_EQ(SecretBytes(key).append(key.left(2)).toByteArray(), "0123456789abcdef01");
    key.clear();
    EXPECT_TRUE(key.isEmpty());
    EXPECT_EQ(key, SecretBytes());
}

}  // namespace
