/*
 * Checks SM4 in CBC mode with padding against published vectors, a reference implementation and
 * the openssl command line. Single values go through the one-call functions, and batches through a
 * keyed cipher that works on several values side by side, once with its default lanes and once
 * with table lanes. The last tests cover refusals: bad lengths, a wrong key and forged padding
 * must fail, and a failed call must leave the caller's output as it was.
 */
#include "crypto/openssl_cli.h"
#include "crypto/sm4.h"
#include "support/reference_sm4.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <vector>

namespace {

// GB/T 32907-2016, appendix A: key and plain text are the same block.
const QByteArray kVectorBlock = QByteArray::fromHex("0123456789abcdeffedcba9876543210");
// The block above enciphered under itself as the key.
const QByteArray kVectorCipher = QByteArray::fromHex("681edf34d206965e86b3e94f536e4246");

// The one-call functions and the keyed cipher take key and IV as one run of 32 bytes, the key
// first.
QByteArray keyMaterial(const QByteArray &key, const QByteArray &iv) { return key + iv; }

// CBC mixes the IV into the first block before enciphering. A zero IV changes nothing there, so
// the first block equals the bare cipher's result.
TEST(Sm4, StandardVectorIsTheFirstBlockUnderAZeroIv)
{
    QByteArray out;
    ASSERT_TRUE(sm4EncryptWithKey(kVectorBlock, out,
                                  keyMaterial(kVectorBlock, QByteArray(16, '\0'))));
    // A whole block of padding follows a block-sized input.
    ASSERT_EQ(out.size(), 32);
    EXPECT_EQ(out.left(16).toHex(), kVectorCipher.toHex());
}

// GB/T 32907-2016, appendix A: the block enciphered a million times over
// walks the tables far beyond the one-block vector.
TEST(Sm4, TheMillionfoldStandardVector)
{
    const Sm4KeyedCipher cipher(keyMaterial(kVectorBlock, QByteArray(16, '\0')));
    QByteArray block = kVectorBlock;
    // Room for the 16 bytes of input and the whole padding block that follows them.
    char out[32];
    for (int i = 0; i < 1000000; ++i) {
        ASSERT_TRUE(cipher.encrypt(block.constData(), 16, out));
        // Feeds back the first block and drops the padding. Each call must start from the zero IV
        // again, or the chain would leave the published one.
        block = QByteArray(out, 16);
    }
    EXPECT_EQ(block.toHex(), "595298c7c6fd271f0402f804c33d3f66");
}

QByteArray randomBytes(QRandomGenerator &random, int size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (char &c : bytes)
        c = char(random.bounded(256));
    return bytes;
}

// Keys, sizes around the block edges and batches of values side by side
// (fewer values than lanes, more, and lanes refilled as short values end;
// from 16 values on, vector lanes where the processor has them).
TEST(Sm4, AgreesWithOpensslForKeysSizesAndBatches)
{
    // The fixed seed gives the same keys, sizes and values on each run, so a failure can be
    // repeated.
    QRandomGenerator random(7);
    for (int round = 0; round < 16; ++round) {
        const QByteArray key = randomBytes(random, 16);
        const QByteArray iv = randomBytes(random, 16);
        const Sm4KeyedCipher cipher(key + iv);
        // Rounds 0 to 2 have that many values, the empty batch included; round 3 has 40; rounds 4
        // to 9 have 1 to 15, and later ones 1 to 59, as the upper bound is excluded.
        const int count = round < 3 ? round : round == 3 ? 40 : int(random.bounded(1, round < 10 ? 16 : 60));
        std::vector<QByteArray> plains;
        for (int i = 0; i < count; ++i) {
            const int sizes[] = {0, 1, 15, 16, 17, 31, 32, 33, 63, 64, 65, 200};
            plains.push_back(randomBytes(random, sizes[random.bounded(12)]));
        }
        // The fastest lanes the machine has, and the table lanes alone.
        std::vector<QByteArray> outs;
        std::vector<QByteArray> tableOuts;
        std::vector<Sm4KeyedCipher::Value> values;
        std::vector<Sm4KeyedCipher::Value> tableValues;
        for (const QByteArray &plain : plains) {
            // Padding makes the output longer than the input, so each buffer gets its full size
            // before the call.
            outs.emplace_back(Sm4KeyedCipher::encryptedSize(plain.size()), '\0');
            tableOuts.emplace_back(Sm4KeyedCipher::encryptedSize(plain.size()), '\0');
        }
        for (size_t i = 0; i < plains.size(); ++i) {
            // A value holds bare pointers, so the plain texts and buffers must stay in place until
            // encryptAll is done.
            values.push_back({plains[i].constData(), plains[i].size(), outs[i].data()});
            tableValues.push_back({plains[i].constData(), plains[i].size(), tableOuts[i].data()});
        }
        ASSERT_TRUE(cipher.encryptAll(values.data(), int(values.size())));
        ASSERT_TRUE(cipher.encryptAll(tableValues.data(), int(tableValues.size()), Sm4KeyedCipher::Lanes::Tables));
        for (size_t i = 0; i < plains.size(); ++i) {
            // A separate implementation gives the expected bytes, so a mistake common to both
            // kinds of lanes still shows.
            const QByteArray expected = referenceSm4Cbc(true, plains[i], key, iv);
            EXPECT_EQ(outs[i].toHex(), expected.toHex()) << round << " " << plains[i].size();
            EXPECT_EQ(tableOuts[i].toHex(), expected.toHex()) << round << " " << plains[i].size();
            // Deciphered in place, as the databases do.
            QByteArray back = expected;
            int plainSize = -1;
            ASSERT_TRUE(cipher.decrypt(back.constData(), back.size(), back.data(), &plainSize));
            // The buffer keeps its padded length; plainSize tells how much of it is the value.
            EXPECT_EQ(back.left(plainSize), plains[i]);
            QByteArray viaBytes;
            ASSERT_TRUE(sm4CbcDecrypt(key, iv, expected, viaBytes));
            EXPECT_EQ(viaBytes, plains[i]);
        }
    }
}

TEST(Sm4, PaddingLengthsAndRoundTrip)
{
    const QByteArray material = QByteArray::fromHex(
        "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    for (int size : {0, 1, 15, 16, 17, 31, 32, 1000}) {
        const QByteArray plain(size, 'x');
        QByteArray cipher;
        ASSERT_TRUE(sm4EncryptWithKey(plain, cipher, material)) << size;
        // Padding adds 1 to 16 bytes: 15 becomes 16, 16 becomes 32 and 1000 becomes 1008.
        EXPECT_EQ(cipher.size(), (size / 16 + 1) * 16) << size;
        QByteArray back;
        ASSERT_TRUE(sm4DecryptWithKey(cipher, back, material)) << size;
        EXPECT_EQ(back, plain) << size;
    }
}

// Goes both ways: the cipher texts must be equal, and openssl must recover the plain text from
// ours. The 56 bytes of text end in a partly filled block.
TEST(Sm4, MatchesTheOpensslCommandLine)
{
    const QByteArray key = QByteArray::fromHex("8899aabbccddeeff0011223344556677");
    const QByteArray iv = QByteArray::fromHex("0f0e0d0c0b0a09080706050403020100");
    const QByteArray plain = "The quick brown fox jumps over the lazy dog, twice over.";
    QByteArray ours;
    ASSERT_TRUE(sm4EncryptWithKey(plain, ours, keyMaterial(key, iv)));
    QByteArray theirs;
    ASSERT_TRUE(runOpenssl({"enc", "-sm4-cbc", "-K", key.toHex(), "-iv", iv.toHex()}, plain,
                           theirs));
    EXPECT_EQ(ours.toHex(), theirs.toHex());
    QByteArray back;
    ASSERT_TRUE(runOpenssl({"enc", "-d", "-sm4-cbc", "-K", key.toHex(), "-iv", iv.toHex()},
                           ours, back));
    EXPECT_EQ(back, plain);
}

TEST(Sm4, RefusalsLeaveTheOutputUnchanged)
{
    const QByteArray material(32, '\x42');
    QByteArray cipher;
    ASSERT_TRUE(sm4EncryptWithKey("some stored value", cipher, material));
    QByteArray wrongKey = material;
    wrongKey[0] = '\x43';

    struct Case {
        const char *name;
        QByteArray input;
        QByteArray material;
    } cases[] = {
        {"empty", QByteArray(), material},
        {"truncated", cipher.left(cipher.size() - 1), material},
        {"not a whole block", cipher + 'x', material},
        {"short key material", cipher, material.left(31)},
        {"wrong key", cipher, wrongKey},
    };
    for (const Case &c : cases) {
        // Filled anew for each case, so that one case's output can't hide a change made by the
        // next.
        QByteArray out = "untouched";
        EXPECT_FALSE(sm4DecryptWithKey(c.input, out, c.material)) << c.name;
        EXPECT_EQ(out, QByteArray("untouched")) << c.name;
    }
    // Encryption refuses key material one byte short in the same way.
    QByteArray out = "untouched";
    EXPECT_FALSE(sm4EncryptWithKey("x", out, material.left(31)));
    EXPECT_EQ(out, QByteArray("untouched"));
}

TEST(Sm4, PaddingBytesAreAllChecked)
{
    const QByteArray key(16, '\x11');
    const QByteArray iv(16, '\x22');
    // A last byte of 2 whose neighbour is not 2: not valid padding.
    QByteArray forged(16, 'a');
    forged[15] = '\x02';
    QByteArray cipher;
    // -nopad keeps the forged block as the last one. Otherwise openssl would add a correct padding
    // block after it, and decryption would succeed.
    ASSERT_TRUE(runOpenssl({"enc", "-sm4-cbc", "-nopad", "-K", key.toHex(), "-iv", iv.toHex()},
                           forged, cipher));
    QByteArray out;
    EXPECT_FALSE(sm4CbcDecrypt(key, iv, cipher, out));
}

}  // namespace
