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

class Sm2Cli : public ::testing::Test {
protected:
    QString write(const QString &name, const QByteArray &content)
    {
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
    EXPECT_NE(secret, sm2Agree(alice, sm2GenerateKeyPair().publicKey));

    QByteArray offCurve = bob.publicKey;
    offCurve[64] = char(offCurve.at(64) ^ 1);
    for (const QByteArray &bad : {offCurve, bob.publicKey.left(64), QByteArray()}) {
        EXPECT_FALSE(sm2IsValidPublicKey(bad));
        EXPECT_TRUE(sm2Agree(alice, bad).isEmpty());
        EXPECT_FALSE(sm2Verify(bad, "m", sm2Sign(bob, "m")));
    }
    EXPECT_TRUE(sm2Agree(Sm2KeyPair{QByteArray(), alice.publicKey}, bob.publicKey).isEmpty());
    EXPECT_TRUE(sm2Sign(Sm2KeyPair{QByteArray(), alice.publicKey}, "m").isEmpty());
}

TEST(Sm2, AKeyPairMustMatchItsPoint)
{
    const Sm2KeyPair alice = sm2GenerateKeyPair();
    const Sm2KeyPair bob = sm2GenerateKeyPair();
    EXPECT_TRUE(sm2IsValidKeyPair(alice));
    for (const Sm2KeyPair &bad : {Sm2KeyPair{alice.privateKey, bob.publicKey},
                                  Sm2KeyPair{QByteArray(32, '\0'), alice.publicKey},
                                  Sm2KeyPair{alice.privateKey.left(31), alice.publicKey},
                                  Sm2KeyPair{alice.privateKey, QByteArray()}})
        EXPECT_FALSE(sm2IsValidKeyPair(bad));
}

}  // namespace
