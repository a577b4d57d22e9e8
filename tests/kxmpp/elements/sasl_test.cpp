/*
 * Drives the SASL client mechanisms through their challenge and response steps and compares the
 * answers byte for byte with hashes computed here. Helpers give a mechanism fixed credentials and
 * run its first two steps, and a subclass pins the client nonce. The access token stays random, so
 * it is read back from the mechanism after the answer and inserted into the expected text. The
 * pair reader and writer beneath the mechanisms are tested on their own, and the XML elements that
 * carry the exchange come last.
 */
#include "kxmpp/kxmppsaslclientdruvdesktop.h"
#include "kxmpp/kxmppsaslclientdruvdesktopsignaturepwd.h"
#include "kxmpp/kxmppsasldigestmd5.h"
#include "kxmpp/kxmppsaslelements.h"
#include "xml_fixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QSignalSpy>

#include <memory>

#include <gtest/gtest.h>

namespace {

using Md5 = KXmppSaslDigestMd5;

// Gives 32 lower-case hex digits, the form the answers carry. The secrets passed to
// calculateDigest are raw 16-byte hashes instead and must not go through this helper.
QByteArray md5Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex();
}

// The mechanisms with the client nonce pinned, so answers are byte-exact.
template <typename Mechanism>
class Pinned : public Mechanism
{
public:
    // The base is a dependent type, so the member is found only through "this->". The base
    // constructor has already run, which means the assignment replaces whatever nonce it chose.
    explicit Pinned(const QByteArray &cnonce)
    {
        this->m_cnonce = cnonce;
    }
};

template <typename Mechanism>
void configure(Mechanism *m)
{
    m->setHost(QStringLiteral("im.example.com"));
    m->setUsername(QStringLiteral("alice"));
    m->setPassword(QStringLiteral("pa55"));
    m->setSessionId(QStringLiteral("S"));
    m->setPlatform(QStringLiteral("desktop.win"));
    m->setAppVersion(QStringLiteral("V"));
    m->setResource(QStringLiteral("res"));
    // The trailing space belongs to the key: the expected druv-response hashes "N:MIIB key :Cn",
    // so trimming the value anywhere would change the digest.
    m->setServerPublicKey(QStringLiteral("MIIB key "));
}

// Performs the empty opening step and then the challenge. Each call to respond moves the mechanism
// on, so use this once per object. It uses EXPECT because the fatal ASSERT macros need a function
// returning void.
QByteArray answer(KXmppSaslClient *mechanism, const QByteArray &challenge)
{
    QByteArray response;
    EXPECT_TRUE(mechanism->respond(QByteArray(), response));
    EXPECT_TRUE(response.isEmpty());
    EXPECT_TRUE(mechanism->respond(challenge, response)) << response.constData();
    return response;
}

// The token is created while answering and stored among the server parameters, so call this after
// answer().
QByteArray token(const KXmppSaslClient &mechanism)
{
    return mechanism.serverParameters().value(QStringLiteral("access_token")).toLatin1();
}

TEST(KXmppSaslDigestMd5, Rfc2831ExampleResponse)
{
    const QByteArray secret = QCryptographicHash::hash("chris:elwood.innosoft.com:secret", QCryptographicHash::Md5);
    EXPECT_EQ(Md5::calculateDigest("AUTHENTICATE", "imap/elwood.innosoft.com", secret, "OA6MG9tEQGm2hh",
                                   "OA6MHXh6VqTrRk", "00000001"),
              QByteArray("d388dad90d4bbd760a152321f2143af7"));
}

TEST(KXmppSaslDigestMd5, ParsesChallenges)
{
    struct Case {
        QByteArray input;
        Md5::Pairs expected;
    };
    // A comma inside quotes does not split a pair, and spaces around a key are dropped. A value
    // whose quote is not closed is discarded along with its key, as with nonce="open. For a
    // repeated key the last value wins, so k=1,k=2 gives 2. An empty key or an empty value is
    // still a pair.
    const Case cases[] = {
        {R"(realm="ex\"ample",nonce=OA6MG9tEQGm2hh,qop="auth,auth-int",charset=utf-8)",
         {{"realm", "ex\"ample"}, {"nonce", "OA6MG9tEQGm2hh"}, {"qop", "auth,auth-int"}, {"charset", "utf-8"}}},
        {R"(a=1, b ="two\\x",nonce="open)", {{"a", "1"}, {"b", "two\\x"}}},
        {"no pairs at all", {}},
        {"", {}},
        {"k=1,k=2,empty=", {{"k", "2"}, {"empty", ""}}},
        {"=v", {{"", "v"}}},
        {"q=\"", {}},
        // An escaped backslash right before the closing quote does not escape it.
        {R"(a="x\\",b="\\\"q")", {{"a", "x\\"}, {"b", "\\\"q"}}},
        // Before any other byte a backslash is part of the value.
        {R"(realm="C:\dir\n",nonce=a\b)", {{"realm", "C:\\dir\\n"}, {"nonce", "a\\b"}}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Md5::parseMessage(c.input), c.expected) << c.input.constData();
}

TEST(KXmppSaslDigestMd5, SerialisesInByteOrderAndQuotesOnlyWhatNeedsIt)
{
    // Upper case sorts before lower case in byte order, so "A" comes before "a". A space does not
    // call for quotes.
    EXPECT_EQ(Md5::serializeMessage({{"b", "2"}, {"A", "x y"}, {"a", "1"}}), QByteArray("A=x y,a=1,b=2"));
    // The value contains a quote and commas that would otherwise start a pair named qop. Quoting
    // it and escaping the quote and the backslash keeps it whole, and reading it back must give
    // exactly the two original pairs.
    const QByteArray hostile = Md5::serializeMessage({{"sessionId", "s\",qop=auth-int,x=\\"}, {"z", "1"}});
    EXPECT_EQ(hostile, QByteArray(R"(sessionId="s\",qop=auth-int,x=\\",z=1)"));
    EXPECT_EQ(Md5::parseMessage(hostile), Md5::Pairs({{"sessionId", "s\",qop=auth-int,x=\\"}, {"z", "1"}}));
    // A backslash alone cannot end a pair: the value is written bare, byte for byte.
    EXPECT_EQ(Md5::serializeMessage({{"alias", "pa\\ss"}, {"b", "\\"}}), QByteArray(R"(alias=pa\ss,b=\)"));
}

TEST(KXmppSaslDigestMd5, NonceIsBase64Of32Bytes)
{
    const QByteArray nonce = Md5::generateNonce();
    // 32 bytes fill 11 groups of three, the last one short by a byte, which makes 11 * 4 = 44
    // characters ending in one "=".
    EXPECT_EQ(nonce.size(), 44);
    EXPECT_TRUE(nonce.endsWith('='));
    EXPECT_EQ(QByteArray::fromBase64(nonce).size(), 32);
    EXPECT_NE(nonce, Md5::generateNonce());
}

TEST(KXmppSaslClient, MechanismsAndFactory)
{
    EXPECT_EQ(KXmppSaslClient::availableMechanisms(), QStringList({"DRUV-DESKTOP", "DRUV-DESKTOP-SIGNATURE-PWD"}));
    QObject parent;
    for (const QString &name : KXmppSaslClient::availableMechanisms()) {
        // The parent owns the mechanism and deletes it when the test ends, so nothing is released
        // here.
        KXmppSaslClient *mechanism = KXmppSaslClient::create(name, &parent);
        ASSERT_NE(mechanism, nullptr);
        EXPECT_EQ(mechanism->mechanism(), name);
        EXPECT_EQ(mechanism->parent(), &parent);
    }
    // Names are matched exactly, case included. DIGEST-MD5 is refused as well, although its pair
    // and digest functions are used by the mechanisms.
    for (const char *name : {"PLAIN", "DIGEST-MD5", "SCRAM-SHA-1", "druv-desktop", ""})
        EXPECT_EQ(KXmppSaslClient::create(QLatin1String(name), &parent), nullptr) << name;
}

TEST(KXmppSaslClient, ClientNonceIsAlphanumeric)
{
    KXmppSaslClientDruvDesktop a, b;
    // The length may vary, so nothing should rely on a fixed size. Without "+", "/", "=" or
    // separators the nonce can stand in a pair unquoted.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{1,43}$"))
                    .match(QString::fromLatin1(a.cnonce())).hasMatch());
    EXPECT_NE(a.cnonce(), b.cnonce());
}

TEST(KXmppSaslClientDruvDesktop, TokenAnswerIsByteExact)
{
    Pinned<KXmppSaslClientDruvDesktop> mechanism("C0nce");
    configure(&mechanism);
    const QByteArray response = answer(&mechanism, "realm=\"r\",nonce=\"N1\",qop=\"auth\",charset=utf-8");
    const QByteArray accessToken = token(mechanism);
    // 12 + 1 + 3 + 1 + 15 = 32 hex digits with the version and variant digits fixed: a random UUID
    // written without dashes.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{12}4[0-9a-f]{3}[89ab][0-9a-f]{15}$"))
                    .match(QString::fromLatin1(accessToken)).hasMatch());
    // Pairs follow the byte order of their keys. The response hashes nonce, password and client
    // nonce joined by colons. The challenge's realm and charset are not sent back.
    EXPECT_EQ(response, "access_token=" + accessToken + ",app_plt=desktop.win,cnonce=C0nce,nonce=N1,qop=auth,response="
                            + md5Hex("N1:pa55:C0nce") + ",sessionId=S,version_code==V");
    EXPECT_EQ(mechanism.passwordDigest(), md5Hex("N1:pa55:C0nce"));
}

TEST(KXmppSaslClientDruvDesktop, ServerParametersJoinAndOverride)
{
    Pinned<KXmppSaslClientDruvDesktop> mechanism("C");
    configure(&mechanism);
    // Server parameters normally win over the mechanism's own pairs, as nonce=server does over the
    // challenge's N. The token is the exception: a fresh one replaces "old".
    mechanism.setServerParameter(QStringLiteral("access_token"), QStringLiteral("old"));
    mechanism.setServerParameter(QStringLiteral("nonce"), QStringLiteral("server"));
    mechanism.setServerParameter(QStringLiteral("Zone"), QStringLiteral("z"));
    const QByteArray response = answer(&mechanism, "nonce=N");
    EXPECT_NE(token(mechanism), QByteArray("old"));
    // "Zone" leads because an upper-case Z sorts before a lower-case a.
    EXPECT_TRUE(response.startsWith("Zone=z,access_token=" + token(mechanism) + ",app_plt"));
    EXPECT_TRUE(response.contains(",nonce=server,"));
    EXPECT_FALSE(response.contains("nonce=N,"));
}

TEST(KXmppSaslClientDruvDesktop, TwoObjectsAnswerDifferently)
{
    // These are deliberately not pinned: same settings and same challenge, so a difference can
    // come only from the values each object generates.
    KXmppSaslClientDruvDesktop a, b;
    configure(&a);
    configure(&b);
    const QByteArray first = answer(&a, "nonce=N");
    const QByteArray second = answer(&b, "nonce=N");
    EXPECT_NE(token(a), token(b));
    EXPECT_NE(Md5::parseMessage(first).value("cnonce"), Md5::parseMessage(second).value("cnonce"));
}

TEST(KXmppSaslClientDruvDesktopSignaturePwd, PasswordAnswerIsByteExact)
{
    Pinned<KXmppSaslClientDruvDesktopSignaturePwd> mechanism("Cn");
    configure(&mechanism);
    const QByteArray response = answer(&mechanism, "realm=\"R\",nonce=\"N\",qop=\"auth,auth-int\"");
    const QByteArray secret = QCryptographicHash::hash("alice:R:pa55", QCryptographicHash::Md5);
    const QByteArray digest = Md5::calculateDigest("AUTHENTICATE", "xmpp/im.example.com", secret, "N", "Cn", "00000001");
    // Here the order of pairs is fixed rather than sorted, and certain values are quoted even when
    // they need no quotes, so the text must be matched as a whole. From the offered
    // "auth,auth-int" the answer picks auth. The druv-response hashes nonce, public key and client
    // nonce.
    EXPECT_EQ(response, "username=\"alice\",realm=\"R\",cnonce=\"Cn\",nc=00000001,qop=auth,"
                        "digest-uri=\"xmpp/im.example.com\",response=" + digest + ",charset=utf-8,nonce=\"N\","
                        "druv-response=" + md5Hex("N:MIIB key :Cn") + ",platform=desktop.win,appVersion=V,"
                        "resource=res,deviceName=Desktop,access_token=" + token(mechanism));
}

TEST(KXmppSaslClientDruvDesktopSignaturePwd, AliasAndServerParameters)
{
    Pinned<KXmppSaslClientDruvDesktopSignaturePwd> mechanism("Cn");
    configure(&mechanism);
    mechanism.setUseAlias(true);
    mechanism.setServerParameter(QStringLiteral("nonce"), QStringLiteral("server"));
    const QByteArray response = answer(&mechanism, "nonce=N");
    // With the alias on, the password itself is sent as the alias pair, placed before the token.
    // Unlike in the other mechanism, the server's nonce does not replace the challenge's: it is
    // appended, and the quoted "N" stays.
    EXPECT_TRUE(response.endsWith(",deviceName=Desktop,alias=pa55,access_token=" + token(mechanism)
                                  + ",nonce=server"));
    EXPECT_TRUE(response.contains(",nonce=\"N\","));
}

TEST(KXmppSaslClientDruvDesktopSignaturePwd, HostileValuesCannotAddPairs)
{
    Pinned<KXmppSaslClientDruvDesktopSignaturePwd> mechanism("Cn");
    configure(&mechanism);
    mechanism.setUsername(QStringLiteral("al\"ice,realm=\"evil"));
    mechanism.setResource(QStringLiteral("r,deviceName=Phone"));
    mechanism.setPassword(QStringLiteral("p,w\"d"));
    mechanism.setUseAlias(true);
    // Reading the answer with the mechanisms' own parser shows whether a crafted value broke out:
    // the username would otherwise change realm, and the resource would end at its comma.
    const Md5::Pairs pairs = Md5::parseMessage(answer(&mechanism, "nonce=N,realm=R"));
    EXPECT_EQ(pairs.value("username"), QByteArray("al\"ice,realm=\"evil"));
    EXPECT_EQ(pairs.value("realm"), QByteArray("R"));
    EXPECT_EQ(pairs.value("resource"), QByteArray("r,deviceName=Phone"));
    EXPECT_EQ(pairs.value("deviceName"), QByteArray("Desktop"));
    EXPECT_EQ(pairs.value("alias"), QByteArray("p,w\"d"));
    // 14 regular pairs plus alias and access_token. A pair smuggled in under a new key would raise
    // the count.
    EXPECT_EQ(pairs.size(), 16);
}

TEST(KXmppSaslMechanisms, RefusalsAndFurtherChallenges)
{
    struct Case {
        QByteArray challenge;
        QString warning;
    };
    // In order: no nonce, a qop list that does not offer auth, and "Auth" in the wrong case.
    const Case cases[] = {
        {"realm=R,qop=auth", " : Invalid input on step 1 because of the lost of nonce"},
        {"nonce=N,qop=\"auth-int,auth-conf\"", " : Invalid quality of protection"},
        {"nonce=N,qop=Auth", " : Invalid quality of protection"},
    };
    for (const QString &name : KXmppSaslClient::availableMechanisms()) {
        const QString className = name == QLatin1String("DRUV-DESKTOP")
                                      ? QStringLiteral("KXmppSaslClientDruvDesktop")
                                      : QStringLiteral("KXmppSaslClientDruvDesktopSignaturePwd");
        for (const Case &c : cases) {
            std::unique_ptr<KXmppSaslClient> mechanism(KXmppSaslClient::create(name));
            // Attached before the first step, so the count of one below also proves that the
            // opening step logs nothing.
            QSignalSpy spy(mechanism.get(), &KXmppLoggable::logMessage);
            QByteArray response;
            ASSERT_TRUE(mechanism->respond(QByteArray(), response));
            EXPECT_FALSE(mechanism->respond(c.challenge, response));
            // A refusal returns false but still fills the response, so callers must look at the
            // return value and not at whether the response is empty.
            EXPECT_EQ(response, QByteArray("result=\"failed-servererror\""));
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).value<KXmppLogger::MessageType>(), KXmppLogger::WarningMessage);
            EXPECT_EQ(spy.at(0).at(1).toString(), className + c.warning);
        }

        std::unique_ptr<KXmppSaslClient> mechanism(KXmppSaslClient::create(name));
        QSignalSpy spy(mechanism.get(), &KXmppLoggable::logMessage);
        QByteArray response;
        ASSERT_TRUE(mechanism->respond("ignored", response));
        EXPECT_TRUE(response.isEmpty());
        ASSERT_TRUE(mechanism->respond("nonce=N", response)); // no qop means auth
        // After the answer no further challenge is accepted. The server's text is handed back
        // unchanged as the response, so the caller can still read the reason and the remaining
        // tries from it.
        const QByteArray refusal = "result=\"password-error\",remain=4";
        EXPECT_FALSE(mechanism->respond(refusal, response));
        EXPECT_EQ(response, refusal);
        ASSERT_EQ(spy.count(), 1);
        EXPECT_EQ(spy.at(0).at(1).toString(), className + QStringLiteral(" : Invalid step"));
        EXPECT_FALSE(spy.at(0).at(1).toString().contains(QStringLiteral("pa55")));
    }
}

TEST(KXmppSaslElements, WritingAndReading)
{
    EXPECT_EQ(XmlFixture::write(KXmppSaslAuth(QStringLiteral("DRUV-DESKTOP"))),
              QStringLiteral("<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"DRUV-DESKTOP\"/>"));
    // The mechanism attribute is written even when empty, whereas an empty value leaves the
    // element without text.
    EXPECT_EQ(XmlFixture::write(KXmppSaslAuth()),
              QStringLiteral("<auth xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\" mechanism=\"\"/>"));
    EXPECT_EQ(XmlFixture::write(KXmppSaslResponse("a=1")),
              QStringLiteral("<response xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\">YT0x</response>"));
    EXPECT_EQ(XmlFixture::write(KXmppSaslChallenge()),
              QStringLiteral("<challenge xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"/>"));
    EXPECT_EQ(XmlFixture::write(KXmppSaslFailure(QStringLiteral("aborted"))),
              QStringLiteral("<failure xmlns=\"urn:ietf:params:xml:ns:xmpp-sasl\"><aborted/></failure>"));

    XmlFixture xml;
    KXmppSaslChallenge challenge;
    challenge.parse(xml.parse(QStringLiteral(
        "<challenge xmlns='urn:ietf:params:xml:ns:xmpp-sasl'>bm9uY2U9Ik4iLHFvcD0iYXV0aCI=</challenge>")));
    EXPECT_EQ(challenge.value(), QByteArray("nonce=\"N\",qop=\"auth\""));
    KXmppSaslAuth auth;
    // There is no xmlns here, so the reader takes the mechanism and value without checking the
    // namespace. "YWJj" decodes to "abc".
    auth.parse(xml.parse(QStringLiteral("<auth mechanism='DRUV-DESKTOP'>YWJj</auth>")));
    EXPECT_EQ(auth.mechanism(), QStringLiteral("DRUV-DESKTOP"));
    EXPECT_EQ(auth.value(), QByteArray("abc"));

    KXmppSaslFailure failure;
    failure.parse(xml.parse(QStringLiteral(
        "<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'><not-authorized/><text>no</text></failure>")));
    // The condition is the name of the child element, and the text element after it must not be
    // taken for one.
    EXPECT_EQ(failure.condition(), QStringLiteral("not-authorized"));
    KXmppSaslFailure bare;
    bare.parse(xml.parse(QStringLiteral("<failure xmlns='urn:ietf:params:xml:ns:xmpp-sasl'/>")));
    EXPECT_TRUE(bare.condition().isEmpty());
}

} // namespace
