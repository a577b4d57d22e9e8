/*
 * Checks SM2 key pairs, signatures and key agreement, partly against the openssl command line and
 * partly on its own. The first tests let one side sign and the other verify, passing keys, message
 * and signature through files in a temporary folder. The later ones need no outside program: they
 * feed damaged keys, mismatched pairs and malformed signatures, and expect a refusal as false or
 * an empty result. Constants of the curve are used to build keys and signatures at the edge of the
 * valid range.
 */
#include "crypto/openssl_cli.h"
#include "crypto/sm2.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// SubjectPublicKeyInfo for an uncompressed point on the SM2 curve, without
// the point itself.
const QByteArray kSm2SpkiPrefix =
    QByteArray::fromHex("3059301306072a8648ce3d020106082a811ccf5501822d034200");

// GoogleTest builds a new fixture for each test, so the file names can repeat between tests
// without meeting.
class Sm2Cli : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        // The full path is returned because the openssl process needs it on its command line.
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }
    QByteArray read(const QString &name)
    {
        QFile file(dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    QStringList sm3Options() const
    {
        // -rawin makes openssl hash the message itself. The identifier is mixed into the SM2
        // digest, so signatures match only while sm2Sign and sm2Verify use the same one.
        return {"-rawin", "-digest", "sm3", "-pkeyopt", "distid:1234567812345678"};
    }
    QTemporaryDir dir;
    const QByteArray message = "a signed pre-key, or any other message";
};

TEST_F(Sm2Cli, OurSignatureVerifiesOnTheCommandLine)
{
    const Sm2KeyPair pair = sm2GenerateKeyPair();
    ASSERT_FALSE(pair.isNull());
    const QByteArray signature = sm2Sign(pair, message);
    ASSERT_FALSE(signature.isEmpty());
    // openssl reads a DER key, not a bare point; the fixed prefix followed by the point makes one.
    const QString key = write("pub.der", kSm2SpkiPrefix + pair.publicKey);
    const QString input = write("msg", message);
    const QString sig = write("sig", signature);
    QByteArray out;
    EXPECT_TRUE(runOpenssl(QStringList{"pkeyutl", "-verify", "-pubin", "-keyform", "DER", "-inkey",
                                       key, "-in", input, "-sigfile", sig}
                               + sm3Options(),
                           QByteArray(), out))
        << out.constData();
}

TEST_F(Sm2Cli, CommandLineSignatureVerifiesHere)
{
    const QString key = dir.filePath("key.pem");
    QByteArray out;
    ASSERT_TRUE(runOpenssl({"genpkey", "-algorithm", "SM2", "-out", key}, QByteArray(), out));
    ASSERT_TRUE(runOpenssl({"pkey", "-in", key, "-pubout", "-outform", "DER", "-out",
                            dir.filePath("pub.der")},
                           QByteArray(), out));
    // The point stands at the end of the DER structure, so its last bytes are the public key in
    // the form sm2Verify takes.
    const QByteArray publicKey = read("pub.der").right(kSm2PublicKeySize);
    const QString input = write("msg", message);
    ASSERT_TRUE(runOpenssl(QStringList{"pkeyutl", "-sign", "-inkey", key, "-in", input, "-out",
                                       dir.filePath("sig")}
                               + sm3Options(),
                           QByteArray(), out));
    const QByteArray signature = read("sig");
    EXPECT_TRUE(sm2Verify(publicKey, message, signature));
    EXPECT_FALSE(sm2Verify(publicKey, message + "!", signature));
    QByteArray flipped = signature;
    // The last byte belongs to the number s. Changing its lowest bit keeps the DER well formed, so
    // the refusal comes from the signature check and not from parsing.
    flipped[flipped.size() - 1] = char(flipped.at(flipped.size() - 1) ^ 1);
    EXPECT_FALSE(sm2Verify(publicKey, message, flipped));
}

TEST(Sm2, AgreementIsSymmetricAndKeysAreChecked)
{
    const Sm2KeyPair alice = sm2GenerateKeyPair();
    const Sm2KeyPair bob = sm2GenerateKeyPair();
    const SecretBytes secret = sm2Agree(alice, bob.publicKey);
    ASSERT_EQ(secret.size(), kSm2SharedSecretSize);
    EXPECT_EQ(secret, sm2Agree(bob, alice.publicKey));
    // A different partner must give a different secret; a constant result would pass the symmetry
    // check above.
    EXPECT_NE(secret, sm2Agree(alice, sm2GenerateKeyPair().publicKey));

    QByteArray offCurve = bob.publicKey;
    // Byte 64 is the last of the y coordinate, after the 0x04 mark and the 32 bytes of x. The same
    // x with a changed y is no longer on the curve.
    offCurve[64] = char(offCurve.at(64) ^ 1);
    for (const QByteArray &bad : {offCurve, bob.publicKey.left(64), QByteArray()}) {
        EXPECT_FALSE(sm2IsValidPublicKey(bad));
        EXPECT_TRUE(sm2Agree(alice, bad).isEmpty());
        // The signature is a genuine one by bob, so the bad key alone causes the refusal.
        EXPECT_FALSE(sm2Verify(bad, "m", sm2Sign(bob, "m")));
    }
    // A pair without its private half can neither agree nor sign; both calls answer with an empty
    // result.
    EXPECT_TRUE(sm2Agree(Sm2KeyPair{QByteArray(), alice.publicKey}, bob.publicKey).isEmpty());
    EXPECT_TRUE(sm2Sign(Sm2KeyPair{QByteArray(), alice.publicKey}, "m").isEmpty());
}

TEST(Sm2, AKeyPairMustMatchItsPoint)
{
    const Sm2KeyPair alice = sm2GenerateKeyPair();
    const Sm2KeyPair bob = sm2GenerateKeyPair();
    EXPECT_TRUE(sm2IsValidKeyPair(alice));
    // Each pair spoils one half and keeps the other from a real key: the point of another pair, a
    // zero scalar, a scalar one byte short, no point.
    for (const Sm2KeyPair &bad : {Sm2KeyPair{alice.privateKey, bob.publicKey},
                                  Sm2KeyPair{QByteArray(32, '\0'), alice.publicKey},
                                  Sm2KeyPair{alice.privateKey.left(31), alice.publicKey},
                                  Sm2KeyPair{alice.privateKey, QByteArray()}})
        EXPECT_FALSE(sm2IsValidKeyPair(bad));
}

// The curve's base point and order, from the curve's definition.
const QByteArray kBasePointX = QByteArray::fromHex("32c4ae2c1f1981195f9904466a39c9948fe30bbff2660be1715a4589334c74c7");
const QByteArray kBasePointY = QByteArray::fromHex("bc3736a2f4f6779c59bdcee36b692153d0a9877cc62a474002df32e52139f0a0");
// Coordinates must be below this prime; p - y is the y coordinate of the negated point.
const QByteArray kFieldPrime = QByteArray::fromHex("fffffffeffffffffffffffffffffffffffffffff00000000ffffffffffffffff");
// The numbers r and s of a signature must lie from 1 to this order less 1.
const QByteArray kOrder = QByteArray::fromHex("fffffffeffffffffffffffffffffffff7203df6b21c6052b53bbf40939d54123");

// a - b for 32-byte big-endian numbers with a >= b.
QByteArray minus(const QByteArray &a, const QByteArray &b)
{
    QByteArray difference(32, '\0');
    int borrow = 0;
    for (int i = 31; i >= 0; --i) {
        // Works from the lowest byte up. For 0x0100 - 0x0001 the last digit is -1, stored as 0xff
        // with a borrow of 1, and the next is 1 - 0 - 1 = 0, which gives 0x00ff.
        const int digit = int(uchar(a.at(i))) - int(uchar(b.at(i))) - borrow;
        borrow = digit < 0 ? 1 : 0;
        difference[i] = char(digit & 0xff);
    }
    return difference;
}

// A signature needs (1 + d) to be invertible, so the scalar n - 1 (whose
// point is -G, a valid point) can never sign: it must be refused, not
// tried for ever.
TEST(Sm2, TheScalarThatCannotSignIsRefused)
{
    QByteArray one(32, '\0');
    one[31] = '\x01';
    const Sm2KeyPair minusOne{SecretBytes(minus(kOrder, one)),
                              "\x04" + kBasePointX + minus(kFieldPrime, kBasePointY)};
    // Shows first that the point is good, so that the refusals below are due to the scalar.
    ASSERT_TRUE(sm2IsValidPublicKey(minusOne.publicKey));
    EXPECT_FALSE(sm2IsValidKeyPair(minusOne));
    EXPECT_TRUE(sm2Sign(minusOne, "m").isEmpty());
    // The scalar 1 with the base point signs as any other key.
    const Sm2KeyPair unit{SecretBytes(one), "\x04" + kBasePointX + kBasePointY};
    EXPECT_TRUE(sm2Verify(unit.publicKey, "m", sm2Sign(unit, "m")));
}

TEST(Sm2, MalformedSignaturesDoNotVerify)
{
    const Sm2KeyPair pair = sm2GenerateKeyPair();
    const QByteArray signature = sm2Sign(pair, "m");
    // Without a signature that verifies, the refusals below would prove nothing.
    ASSERT_TRUE(sm2Verify(pair.publicKey, "m", signature));
    // DER of (r, s), each a short positive integer or the order itself.
    const auto der = [](const QByteArray &r, const QByteArray &s) {
        const auto integer = [](const QByteArray &v) {
            // DER integers are signed, so a value whose top bit is set needs a zero byte in front.
            // The order starts with 0xff and grows to 33 bytes.
            const QByteArray body = (uchar(v.at(0)) & 0x80) ? '\0' + v : v;
            return '\x02' + QByteArray(1, char(body.size())) + body;
        };
        const QByteArray body = integer(r) + integer(s);
        // A single length byte is enough below 128 bytes; the largest body here is 35 + 3 = 38.
        return '\x30' + QByteArray(1, char(body.size())) + body;
    };
    const QByteArray zero(1, '\0');
    const QByteArray one(1, '\x01');
    struct Case {
        const char *name;
        QByteArray signature;
    } cases[] = {
        {"r zero", der(zero, one)},
        {"s zero", der(one, zero)},
        {"r the order", der(kOrder, one)},
        {"s the order", der(one, kOrder)},
        {"trailing byte", signature + '\0'},
        {"truncated", signature.left(signature.size() - 1)},
        {"empty sequence", QByteArray::fromHex("3000")},
        {"not DER", QByteArray(72, '\xff')},
        {"nested sequences", QByteArray(10000, '\x30')},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(sm2Verify(pair.publicKey, "m", c.signature)) << c.name;
    // Points off the curve or with a coordinate not below the prime.
    for (const QByteArray &point : {"\x04" + QByteArray(64, '\0'), "\x04" + kFieldPrime + kBasePointY,
                                    "\x04" + kBasePointX + kFieldPrime})
        EXPECT_FALSE(sm2IsValidPublicKey(point));
}

}  // namespace
