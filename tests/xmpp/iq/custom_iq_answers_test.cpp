// Answers parsed into the custom IQ classes, as the tracker parses a reply
// into the request it registered: result texts, the error texts and error
// JSON of the classes that read them, and malformed answers, which leave
// nothing behind but a log line.
#include "xmpp/iq/customiqs.h"
#include "xmpp/iq/jsonpayloadiqs.h"

#include "support/log_capture.h"

#include <QDomDocument>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// The ASSERT returns from this helper alone, so after XML that cannot be read the caller goes on
// with an IQ that was never parsed, and the test is marked as failed.
void parseInto(Xmpp::ProtoBufBaseIQ &iq, const QString &xml)
{
    QDomDocument document;
    // The second argument turns on namespace processing, without which the elements would not
    // carry the namespaces their xmlns attributes give.
    ASSERT_TRUE(document.setContent(xml, true)) << qPrintable(xml);
    iq.parse(document.documentElement());
}

// Wraps the text in an error answer that also carries the request's element, empty. The text is
// escaped because the JSON in it is full of quotes, and it could hold other characters that break
// the XML.
QString errorAnswer(const QString &text)
{
    QString escaped = text.toHtmlEscaped();
    return QStringLiteral("<iq type='error' id='e1'><userpublicinfo xmlns='x'/>"
                          "<error type='cancel'><not-acceptable xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/>"
                          "<text xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'>%1</text></error></iq>")
        .arg(escaped);
}

TEST(CustomIqAnswers, ThePublicIdClassesReadTheJsonOfAnErrorAnswer)
{
    struct Row
    {
        const char *text;
        const char *description;
        int code;
        const char *logged;  // part of the warning, or null for none
    };
    // The code may come as a number or as a string of digits. A fraction, a value too large for an
    // int or trailing letters give -1 with a warning, while the description is still kept; a bad
    // description likewise leaves the code alone. Empty text also gives -1, but without a warning.
    const Row rows[] = {
        {R"({"description":"velk id taken","return_code":2})", "velk id taken", 2, nullptr},
        {R"({"return_code":"17","description":"too short"})", "too short", 17, nullptr},
        {R"({"description":"no code"})", "no code", -1, nullptr},
        {"", "", -1, nullptr},
        {"server busy", "", -1, "holds no JSON object"},
        {R"(["velk id taken", 2])", "", -1, "holds no JSON object"},
        {R"({"description":"half","return_code":2.5})", "half", -1, "unreadable return_code"},
        {R"({"description":"huge","return_code":1e12})", "huge", -1, "unreadable return_code"},
        {R"({"description":"odd","return_code":"2x"})", "odd", -1, "unreadable return_code"},
        {R"({"description":7,"return_code":3})", "", 3, "description that is no text"},
        {R"({"description":"cut","return_)", "", -1, "holds no JSON object"},
    };
    // Both classes are handled through their common base, and every row gets a new object, so no
    // value can be left over from the row before.
    const std::function<Xmpp::ProtoBufErrorJsonIQ *()> makers[] = {
        [] { return new Xmpp::VelkIDSetMessage; },
        [] { return new Xmpp::GroupVelkIDSetMessage; },
    };
    for (const auto &make : makers) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.text);
            // The capture has to exist before the parsing, or the warning would be missed.
            LogCapture log;
            std::unique_ptr<Xmpp::ProtoBufErrorJsonIQ> iq(make());
            parseInto(*iq, errorAnswer(QString::fromUtf8(row.text)));
            EXPECT_EQ(iq->type(), KXmppIq::Error);
            EXPECT_EQ(iq->errorDescription(), QString::fromUtf8(row.description));
            EXPECT_EQ(iq->errorReturnCode(), row.code);
            EXPECT_TRUE(iq->resultText().isEmpty());
            if (row.logged != nullptr)
                EXPECT_TRUE(log.contains(QString::fromLatin1(row.logged))) << qPrintable(log.text());
            else
                EXPECT_FALSE(log.contains(QStringLiteral("error answer"))) << qPrintable(log.text());
        }
    }
}

TEST(CustomIqAnswers, AResultClearsWhatAnEarlierErrorAnswerLeft)
{
    Xmpp::VelkIDSetMessage iq;
    parseInto(iq, errorAnswer(QStringLiteral(R"({"description":"taken","return_code":2})")));
    // Makes sure the error really left something behind; without that, the checks after the second
    // answer would prove nothing.
    ASSERT_EQ(iq.errorReturnCode(), 2);
    parseInto(iq, QStringLiteral("<iq type='result' id='e1'><userpublicinfo xmlns='x'><result>CAA=</result>"
                                 "</userpublicinfo></iq>"));
    EXPECT_EQ(iq.resultText(), QStringLiteral("CAA="));
    EXPECT_TRUE(iq.errorDescription().isEmpty());
    // Back to -1, the same value that an error answer without a code gives.
    EXPECT_EQ(iq.errorReturnCode(), -1);
}

TEST(CustomIqAnswers, TheCategoryCreationKeepsTheErrorTextOfAnErrorAnswerOnly)
{
    Xmpp::VelkCloudCreateCategory iq(QStringLiteral("Receipts"), 0);
    // This text is plain words and not JSON: the class keeps it as it came, where the two classes
    // above would take it apart.
    parseInto(iq, errorAnswer(QStringLiteral("a category of that name exists")));
    EXPECT_EQ(iq.errorText(), QStringLiteral("a category of that name exists"));
    EXPECT_TRUE(iq.resultText().isEmpty());

    // The same object is parsed again, so the error text has to be cleared by the result and not
    // by a new construction.
    parseInto(iq, QStringLiteral("<iq type='result' id='c1'><peltodirectorycreate xmlns='x'>"
                                 "<result>CAAQBQ==</result></peltodirectorycreate></iq>"));
    EXPECT_EQ(iq.resultText(), QStringLiteral("CAAQBQ=="));
    EXPECT_TRUE(iq.errorText().isEmpty());
    // The kept values are the request's, whatever the answer held.
    EXPECT_EQ(iq.name(), QStringLiteral("Receipts"));
}

TEST(CustomIqAnswers, AResultTextComesFromAResultOnlyAndAMissingOneIsLogged)
{
    struct Row
    {
        const char *xml;
        const char *resultText;
        bool logged;
    };
    // The logged flag is set for the results that have no result child: an empty element, no
    // element at all, and an element holding a different child. The error answer has no result
    // text either, but that is no cause for a log line.
    const Row rows[] = {
        {"<iq type='result' id='v1'><queryvskeydata xmlns='x'><result>CgA=</result></queryvskeydata></iq>", "CgA=",
         false},
        // An error answer that carries a result child is still no answer.
        {"<iq type='error' id='v1'><queryvskeydata xmlns='x'><result>CgA=</result></queryvskeydata>"
         "<error type='cancel'/></iq>",
         "", false},
        {"<iq type='result' id='v1'><queryvskeydata xmlns='x'/></iq>", "", true},
        {"<iq type='result' id='v1'/>", "", true},
        {"<iq type='result' id='v1'><queryvskeydata xmlns='x'><req>CgA=</req></queryvskeydata></iq>", "", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.xml);
        LogCapture log;
        Xmpp::operateVskeyIq iq(Xmpp::operateVskeyIq::Query);
        parseInto(iq, QString::fromLatin1(row.xml));
        EXPECT_EQ(iq.resultText(), QString::fromLatin1(row.resultText));
        // Parsing leaves the operation kind alone, even when the answer has nothing to read.
        EXPECT_EQ(iq.kind(), Xmpp::operateVskeyIq::Query);
        // The line names queryvskeydata even for the row whose answer has no child element, so the
        // name has to come from the request's class and not from the answer.
        EXPECT_EQ(log.contains(QStringLiteral("answer v1 of queryvskeydata carries no result text")), row.logged)
            << qPrintable(log.text());
    }
}

// The away state and the push registration are sent for their effect: an
// empty reply is what they expect, not a missing answer.
TEST(CustomIqAnswers, AnEmptyReplyToAnIqWhoseReplyIsNotReadIsNotLogged)
{
    Xmpp::SetAwayIQ away(QStringLiteral("u1001"), true);
    Xmpp::RegisterPushIQ push(QStringLiteral("u1001"), false, QString(), QString());
    // Parsed through the base class, the way a caller that does not know the concrete class would
    // do it.
    Xmpp::ProtoBufBaseIQ *unanswered[] = {&away, &push};
    for (Xmpp::ProtoBufBaseIQ *iq : unanswered) {
        LogCapture log;
        parseInto(*iq, QStringLiteral("<iq type='result' id='s1'/>"));
        EXPECT_TRUE(iq->resultText().isEmpty());
        // Searches for the part of the message without id and element, so one text serves both
        // classes.
        EXPECT_FALSE(log.contains(QStringLiteral("carries no result text"))) << qPrintable(log.text());
    }
}

}  // namespace
