/*
 * Paints chat items that hold a link and checks what the article request this sets off sends,
 * stores and logs. One local server runs for the whole suite, and each test starts by setting its
 * normal answer and its port again, since both outlive a test. A test then adds a message, paints
 * its item and runs the event loop until no request is pending. The server keeps the requests of
 * earlier tests, so the number sent is compared with a count taken before painting.
 */
#include "history_fixture.h"

#include "history/history_item.h"
#include "history/history_message.h"
#include "support/dev_server.h"
#include "support/log_capture.h"
#include "xmpp/model/xmppserverinfo.h"
#include "xmpp/net/velknetwork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

#include <memory>

namespace {

const QString kPage = QStringLiteral("https://news.tarno.test/welcome");

// Paints the item once, as the chat view's first paint of it does.
void paintOnce(HistoryItem* item) {
    // The layout comes first because the image below takes its height from the item.
    item->history()->resize(700);
    // An image of height 0 would be null and could not be painted on, hence at least one row.
    QImage image(700, qMax(item->height, 1), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    item->draw(p, 0);
}

void waitForAnswers() {
    // Answers are delivered only while events are processed, so this loop runs them in short turns
    // until the pending count is 0 or 60 seconds have passed.
    QDeadlineTimer deadline(60000);
    while (VelkNetWork::pendingCount() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // One more turn for events that were posted while the last answer was being handled.
    QCoreApplication::processEvents();
}

}  // namespace

// The request against the local organisation server's application server,
// over HTTPS with the run's authority trusted and nothing else.
class ArticleRequestTest : public HistoryTest {
protected:
    static void SetUpTestSuite() {
        server_ = std::make_unique<DevServer>(DevServer::Options());
        ASSERT_TRUE(server_->start()) << server_->errorString().toStdString();
    }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        HistoryTest::SetUp();
        // The extra authority is set for the whole process, so TearDown clears it again.
        VelkNetWork::setExtraCaCertificates({server_->certificate()});
        XmppServerInfo::instance()->appServerIp = QStringLiteral("127.0.0.1");
        // Set for each test because the failure test points the port elsewhere and does not put it
        // back.
        XmppServerInfo::instance()->appServerPort = server_->appPort();
        // Takes back a body that an earlier test may have left on the shared server.
        answer(QJsonValue());
    }
    void TearDown() override {
        VelkNetWork::setExtraCaCertificates({});
        HistoryTest::TearDown();
    }

    // The application server's answer to the request from now on; an
    // undefined body answers normally.
    static void answer(const QJsonValue& body) {
        QJsonObject request{{"path", "/app/parse_content_url"}};
        // A default QJsonValue is null, not undefined, and it too leaves the body out, which is
        // how SetUp and the table of failures ask for the normal answer.
        if (!body.isUndefined() && !body.isNull()) {
            request.insert(QStringLiteral("body"), body);
        }
        // A failed ASSERT returns from this function only; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(server_->control(QStringLiteral("app-answer"), request).value(QStringLiteral("ok")).toBool());
    }
    // The bodies the server was sent at the endpoint.
    static QStringList sentBodies() {
        // Keeps the order of the server's rows, which the first test relies on when it takes the
        // last body as the newest.
        QStringList bodies;
        for (const QJsonValue& row : server_->rows(QStringLiteral("app_requests"))) {
            const QJsonObject request = row.toObject();
            if (request.value(QStringLiteral("path")).toString() == QStringLiteral("/app/parse_content_url")) {
                bodies << request.value(QStringLiteral("body")).toString();
            }
        }
        return bodies;
    }
    HistoryItem* textItem(const QString& id, const QString& text) {
        Xmpp::Message* message = stored(id, QStringLiteral("u2"), at(4, 9));
        // The text is set before the item is made, so the item is built with its link in place.
        message->setContent(text);
        return Histories::addNewMessage(message, MessageAddMode::Appended);
    }

    static std::unique_ptr<DevServer> server_;
};

std::unique_ptr<DevServer> ArticleRequestTest::server_;

TEST_F(ArticleRequestTest, TheArticleIsStoredAndTheItemLaidOutAgainOncePerItem) {
    HistoryItem* item = textItem(QStringLiteral("link"), QStringLiteral("read this\n") + kPage + QStringLiteral(" now"));
    const int before = sentBodies().size();
    paintOnce(item);
    // The flag is already set when painting returns, before any answer can have been handled.
    EXPECT_TRUE(item->articleRequested);
    waitForAnswers();
    const Xmpp::Attachment stored = messages()->message(QStringLiteral("link"))->attachment();
    EXPECT_EQ(stored.aTitle, QStringLiteral("Welcome to Tarnovelix"));
    EXPECT_EQ(stored.aUrl, kPage);
    EXPECT_FALSE(stored.aDesc.isEmpty());
    EXPECT_EQ(stored.aImgUrl, QStringLiteral("demo/welcome-cover"));
    // Only the link went out, not the words around it.
    const QStringList bodies = sentBodies();
    ASSERT_EQ(bodies.size(), before + 1);
    // Percent-encoded as a form value: ':' becomes %3A and '/' becomes %2F.
    EXPECT_EQ(bodies.last(), QStringLiteral("content_url=https%3A%2F%2Fnews.tarno.test%2Fwelcome"));
    // The item took the new state: re-measured, the same item, still there.
    EXPECT_EQ(historyItem(QStringLiteral("u2"), QStringLiteral("link")), item);
    EXPECT_GT(item->maxWidth, 0);

    // A second paint of the same item must send nothing more, so the count stays at one above the
    // start.
    paintOnce(item);
    waitForAnswers();
    EXPECT_EQ(sentBodies().size(), before + 1);
}

TEST_F(ArticleRequestTest, SecureAndSelfDestroyingMessagesSendNothing) {
    // Both messages hold the same link that is requested in the test above, so only their flags
    // can keep it from being sent. The flags are set before the first paint, which is when the
    // request would go out.
    HistoryItem* secure = textItem(QStringLiteral("secure"), kPage);
    secure->message()->setSecurity(true);
    HistoryItem* burn = textItem(QStringLiteral("burn"), kPage);
    burn->message()->setBurnType(Xmpp::Message::BurnShould);
    // Measured again because the type changed after the item was made.
    burn->measure();
    const int before = sentBodies().size();
    paintOnce(secure);
    paintOnce(burn);
    waitForAnswers();
    EXPECT_EQ(sentBodies().size(), before);
    EXPECT_TRUE(messages()->message(QStringLiteral("secure"))->attachment().aTitle.isEmpty());
}

TEST_F(ArticleRequestTest, EachFailureLogsItsLineAtErrorLevelAndChangesNothing) {
    const struct {
        QJsonValue body;
        bool elsewhere;
        bool unknownLink;
        const char* line;
    } cases[] = {
        {QJsonValue(), true, false, "parse article failed: "},
        {QStringLiteral("not json at all"), false, false, "parse article failed, no return code"},
        {QStringLiteral("{\"return_code\":7,\"description\":\"secret words\"}"), false, false,
         "parse article failed, return code: 7"},
        {QStringLiteral("{\"return_code\":0,\"article_info\":{}}"), false, false,
         "parse article failed, no content_url"},
        // A link the server has no article for.
        {QJsonValue(), false, true, "parse article failed, return code: 3"},
    };
    int n = 0;
    for (const auto& c : cases) {
        answer(c.body);
        // Chosen anew for each case, so only the first one goes to the other port.
        XmppServerInfo::instance()->appServerPort = c.elsewhere ? server_->appElsewherePort() : server_->appPort();
        // Each case needs a new message, since an item asks only once.
        const QString id = QStringLiteral("fail%1").arg(n++);
        HistoryItem* item = textItem(id, c.unknownLink ? QStringLiteral("https://unknown.tarno.test/page") : kPage);
        // Starts just before the paint, so the text holds this case's lines and not those of the
        // case before.
        LogCapture log;
        paintOnce(item);
        waitForAnswers();
        const QString text = log.text();
        EXPECT_TRUE(text.contains(QStringLiteral(" E ")) && text.contains(id + QLatin1Char(' ') + QLatin1String(c.line)))
            << c.line << "\n" << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("(history : "))) << text.toStdString();
        // The third case sends these words in its description; the log may give the return code
        // but not the server's text.
        EXPECT_FALSE(text.contains(QStringLiteral("secret words")));
        EXPECT_TRUE(messages()->message(id)->attachment().aTitle.isEmpty());
    }
}
