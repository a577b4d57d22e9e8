/*
 * Checks a passcode against the answer to a key data query. The fixture's request sender takes the
 * place of the connection: it hands out an id, and the test feeds an answer for that id into
 * onVskeyOperateReceived. The outcome arrives as a signal carrying the id, with a second argument
 * on failure that is 0 for a wrong passcode and 1 for an answer that cannot be used.
 */
#include "protobuf/serialization.h"
#include "protobuf/velkchat.pb.h"
#include "xmpp/e2e/leancloud.h"

#include <QCryptographicHash>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QString reply(bool withResult, int returnCode, bool withKeyData, const QByteArray &passcodeDigest)
{
    OfVskeyDataResponse response;
    if (withResult) {
        response.mutable_result()->set_return_code(returnCode);
        response.mutable_result()->set_description("");
    }
    if (withKeyData) {
        auto *keyData = response.mutable_vskeydata();
        keyData->set_username("alice@example.org");
        keyData->set_sn("sn");
        keyData->set_passcode(passcodeDigest.toStdString());
    }
    return QString::fromLatin1(Protobuf::serializeToByteArray(response));
}

// The answer's text without its last bytes, as a reply that broke off.
QString brokenOff(const QString &text, int bytes)
{
    // Cut from the decoded bytes and encoded again, so the text stays valid Base64 and the damage
    // shows only when the message is parsed.
    const QByteArray wire = QByteArray::fromBase64(text.toLatin1());
    return QString::fromLatin1(wire.left(wire.size() - bytes).toBase64());
}

class LeanCloudCheck : public ::testing::Test {
protected:
    LeanCloudCheck()
    {
        // Ids count the questions asked, q1, q2 and so on; an empty id tells the checker that
        // nothing was sent.
        checker.setRequestSender([this](const QString &jid) {
            asked.append(jid);
            return connected ? QStringLiteral("q%1").arg(asked.size()) : QString();
        });
    }
    // The spies take the checker's address, so it has to be declared before them.
    Xmpp::LeanCloud checker;
    QSignalSpy succeeded{&checker, &Xmpp::LeanCloud::authSucceed};
    QSignalSpy failed{&checker, &Xmpp::LeanCloud::authFailed};
    QStringList asked;
    bool connected = true;
    const QByteArray digestOf1234 = QCryptographicHash::hash("1234", QCryptographicHash::Md5).toHex();
};

TEST_F(LeanCloudCheck, RightAndWrongPasscodes)
{
    const QString id = checker.requestKeyData("alice@example.org", "1234");
    EXPECT_EQ(id, "q1");
    // The same question again at once is the same request.
    EXPECT_EQ(checker.requestKeyData("alice@example.org", "1234"), "q1");
    EXPECT_EQ(asked.size(), 1);
    // Nobody asked q9, so a right answer under that id emits neither signal and leaves q1 open.
    checker.onVskeyOperateReceived(0, "q9", 3, reply(true, 0, true, digestOf1234));
    EXPECT_EQ(succeeded.count() + failed.count(), 0);
    checker.onVskeyOperateReceived(0, id, 3, reply(true, 0, true, digestOf1234));
    ASSERT_EQ(succeeded.count(), 1);
    EXPECT_EQ(succeeded.at(0).at(0).toString(), id);
    // Answered: a late copy is another request's.
    checker.onVskeyOperateReceived(0, id, 3, reply(true, 0, true, digestOf1234));
    EXPECT_EQ(succeeded.count(), 1);

    const QString wrong = checker.requestKeyData("alice@example.org", "4321");
    checker.onVskeyOperateReceived(0, wrong, 3, reply(true, 0, true, digestOf1234));
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toInt(), 0);
}

TEST_F(LeanCloudCheck, AnswersThatAreNotValid)
{
    const struct {
        const char *name;
        int result;
        QString response;
    } cases[] = {
        {"no result head", 0, reply(false, 0, true, digestOf1234)},
        {"return code", 0, reply(true, 7, true, digestOf1234)},
        {"no key data", 0, reply(true, 0, false, QByteArray())},
        {"failed query", 2, reply(true, 0, true, digestOf1234)},
        {"not base64", 0, QStringLiteral("**")},
        {"broken off in the passcode", 0, brokenOff(reply(true, 0, true, digestOf1234), 5)},
    };
    for (const auto &c : cases) {
        failed.clear();
        // The answer to the case before closed its request, so the same question gets a new id
        // here instead of the old one.
        const QString id = checker.requestKeyData("alice@example.org", "1234");
        checker.onVskeyOperateReceived(c.result, id, 3, c.response);
        ASSERT_EQ(failed.count(), 1) << c.name;
        EXPECT_EQ(failed.at(0).at(0).toString(), id) << c.name;
        EXPECT_EQ(failed.at(0).at(1).toInt(), 1) << c.name;
    }
    EXPECT_EQ(succeeded.count(), 0);

    failed.clear();
    connected = false;
    // With nothing sent no answer can follow, so the failure is signalled within the call itself.
    EXPECT_TRUE(checker.requestKeyData("alice@example.org", "1234").isEmpty());
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.at(0).at(1).toInt(), 1);
}

}  // namespace
