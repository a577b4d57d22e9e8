// Reading the server's refusal of a sign-in and the reason a session was
// ended, without a server.

#include "lang/langtext.h"
#include "xmpp/session/loginfailure.h"

#include "protobuf/velkchat.pb.h"

#include <QDomDocument>

#include <gtest/gtest.h>

namespace {

using Xmpp::readSaslRefusal;

// Two tables are run. The first passes bare refusal texts, so a description can come only from the
// client's own langText strings. The second appends an errorinfo object, and there the text "from
// server" has to win in each row.
TEST(SaslRefusal, TheFirstTabledPartDecidesAndTheServersDescriptionWins)
{
    struct Case
    {
        const char *text;
        bool tokenLogin;
        int code;
        QString description;
        bool stops;
    };
    const QString info = QStringLiteral(",errorinfo={\"errorcode\":%1,\"description\":\"from server\"}");
    // The row naming both failed-sessionsexceeded and failed-accountlocked expects 998, not 403,
    // so one match settles code and description together. The two failed-notauth rows differ only
    // in tokenLogin, which picks the passcode or the password wording under the same code 401.
    const Case cases[] = {
        {"result=\"failed-notauth\"", true, 401, langText(lng_bad_passcode), true},
        {"result=\"failed-notauth\"", false, 401, langText(lng_bad_password), true},
        {"failed-sessionsexceeded failed-accountlocked", false, 998, langText(lng_max_login_sessions), false},
        {"result=\"failed-accountlocked\"", false, 403, langText(lng_user_locked), false},
        {"result=\"failed-conflict:\"", false, 409, langText(lng_user_conflict), false},
        // Unmatched: no text at all, not an earlier failure's.
        {"result=\"failed-password\"", false, 0, QString(), false},
        {"", false, 0, QString(), false},
        // Braces in the wrong order or broken JSON leave the code at 0.
        {"errorinfo=}{", false, 0, QString(), false},
        {"errorinfo={\"errorcode\":12,", false, 0, QString(), false},
    };
    for (const Case &c : cases) {
        const Xmpp::SaslRefusal refusal = readSaslRefusal(QString::fromUtf8(c.text), c.tokenLogin);
        EXPECT_EQ(refusal.code, c.code) << c.text;
        // QString compares a null and an empty string as equal, so the rows with QString() accept
        // either.
        EXPECT_EQ(refusal.description, c.description) << c.text;
        EXPECT_EQ(refusal.stopReconnecting, c.stops) << c.text;
    }
    // For the unmatched failed-x the code comes from errorcode: 12 gives 1001, 7 gives 998 and 5
    // gives 401. A matched failed-conflict: keeps its 409 although errorcode is 3.
    const struct
    {
        QString text;
        int code;
    } withInfo[] = {
        {"result=\"failed-x\"" + info.arg(12), 1001},
        {"result=\"failed-x\"" + info.arg(7), 998},
        {"result=\"failed-x\"" + info.arg(5), 401},
        {"result=\"failed-conflict:\"" + info.arg(3), 409},
    };
    for (const auto &c : withInfo) {
        const Xmpp::SaslRefusal refusal = readSaslRefusal(c.text, false);
        EXPECT_EQ(refusal.code, c.code) << qPrintable(c.text);
        EXPECT_EQ(refusal.description, "from server") << qPrintable(c.text);
        // The 409 row passes with either value of stopReconnecting; the other three must stop.
        EXPECT_TRUE(refusal.stopReconnecting || c.code == 409) << qPrintable(c.text);
    }
}

TEST(EndSession, TheThirdChildCarriesTheReasonAndBrokenOnesGiveNoText)
{
    EndSessionInfo info;
    info.set_sessionendreason(KICK);
    info.set_description("signed in elsewhere");
    const std::string wire = info.SerializeAsString();
    // The serialized message is binary, so its length is passed explicitly and it travels as
    // base64, which is plain ASCII and needs no XML escaping.
    const QString encoded = QString::fromLatin1(QByteArray(wire.data(), int(wire.size())).toBase64());
    const QString layout = QStringLiteral(
        "<stream:error xmlns:stream='http://etherx.jabber.org/streams'>"
        "<conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/>"
        "<text xmlns='urn:ietf:params:xml:ns:xmpp-streams'>ended</text>"
        "<reason xmlns='urn:x'>%1</reason></stream:error>");
    const auto read = [](const QString &xml) {
        QDomDocument document;
        // The second argument turns on namespace processing, so elements get their namespace and
        // local name.
        EXPECT_TRUE(document.setContent(xml, true));
        return Xmpp::endSessionDescription(document.documentElement());
    };
    // Line breaks and blanks around the base64, as an indented stanza has them, must not spoil the
    // decoding.
    EXPECT_EQ(read(layout.arg("\n  " + encoded + "  \n")), "signed in elsewhere");
    EXPECT_EQ(read(layout.arg("not base64 !")), QString());
    EXPECT_EQ(read(layout.arg(QString::fromLatin1(QByteArray("\x08\x01").toBase64()))), QString());
    // With a single child there is no third one to read, which must give an empty text.
    EXPECT_EQ(read("<stream:error xmlns:stream='http://etherx.jabber.org/streams'><conflict/></stream:error>"),
              QString());
}

}  // namespace
