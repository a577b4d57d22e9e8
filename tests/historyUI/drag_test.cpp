// What the message list's drags carry and which drops the chat page takes.
#include "historyUI/history_drag.h"

#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace {

using HistoryDrag::LinkPress;

// The type name alone decides the kind, and neither its start nor its end is enough: VideoOpenLink
// is Media but VideoCancelLink is Other, and ShareMsgOpenLink is Other despite its OpenLink
// ending.
TEST(ChatViewDrag, LinkTypesDecideWhatAPressDrags) {
    const struct {
        const char* type;
        LinkPress kind;
    } cases[] = {
        {"PhotoLink", LinkPress::Media},         {"VideoOpenLink", LinkPress::Media},
        {"AudioOpenLink", LinkPress::Media},     {"DocumentOpenLink", LinkPress::Media},
        {"DocumentSaveLink", LinkPress::Media},  {"PeerLink", LinkPress::Peer},
        {"GroupVoteOpenLink", LinkPress::VoteOrReview},  // a share link reports this name too
        {"GroupReviewOpenLink", LinkPress::VoteOrReview}, {"TextLink", LinkPress::Other},
        {"HashtagLink", LinkPress::Other},       {"ShareMsgOpenLink", LinkPress::Other},
        {"VideoCancelLink", LinkPress::Other},   {"", LinkPress::Other},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HistoryDrag::linkPressKind(QLatin1String(c.type)), c.kind) << c.type;
    }
}

TEST(ChatViewDrag, PayloadsCarryTheirForwardTypeAndText) {
    using Payload = HistoryDrag::Payload;
    // A default payload yields null rather than empty data, so callers must check before starting
    // a drag.
    EXPECT_EQ(HistoryDrag::mimeData(Payload{}), nullptr);
    const struct {
        Payload::Kind kind;
        const char* format;
    } cases[] = {
        {Payload::Selected, "application/x-kd-forward-selected"},
        {Payload::PressedLink, "application/x-kd-forward-pressed-link"},
        {Payload::Pressed, "application/x-kd-forward-pressed"},
        {Payload::TextOnly, nullptr},
    };
    for (const auto& c : cases) {
        // The caller owns the returned object; the unique_ptr frees it on each pass, also when the
        // assertion below leaves the test.
        std::unique_ptr<QMimeData> data(HistoryDrag::mimeData(Payload{c.kind, QStringLiteral("hello")}));
        ASSERT_TRUE(data);
        EXPECT_EQ(data->text(), QStringLiteral("hello"));
        // Counting by prefix catches a payload that carries a second forward type: pressed-link
        // data that also held the plain pressed format would pass the lookup of its own format but
        // count 2.
        int forwardTypes = 0;
        for (const QString& format : data->formats()) {
            forwardTypes += format.startsWith(QLatin1String("application/x-kd-forward")) ? 1 : 0;
        }
        if (c.format) {
            EXPECT_EQ(data->data(QLatin1String(c.format)), QByteArray("1"));
            EXPECT_EQ(forwardTypes, 1);
        } else {
            EXPECT_EQ(forwardTypes, 0);
        }
    }
}

TEST(ChatViewDrag, ThePageTakesDropsOfLocalFiles) {
    // The returned temporary lives until the end of the full expression, so the pointer from get()
    // stays valid during takesDrop.
    const auto withUrls = [](const QList<QUrl>& urls) {
        auto* data = new QMimeData();
        data->setUrls(urls);
        return std::unique_ptr<QMimeData>(data);
    };
    EXPECT_TRUE(HistoryDrag::takesDrop(withUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.txt"))}).get()));
    // One local file among the addresses is enough, even when a web address comes first.
    EXPECT_TRUE(HistoryDrag::takesDrop(
        withUrls({QUrl(QStringLiteral("https://example.test/")), QUrl::fromLocalFile(QStringLiteral("/tmp/b"))})
            .get()));
    EXPECT_FALSE(HistoryDrag::takesDrop(withUrls({QUrl(QStringLiteral("https://example.test/"))}).get()));
    EXPECT_FALSE(HistoryDrag::takesDrop(withUrls({}).get()));
    // A path sent as plain text sets no URL list, so it is refused.
    QMimeData text;
    text.setText(QStringLiteral("/tmp/a.txt"));
    EXPECT_FALSE(HistoryDrag::takesDrop(&text));
    EXPECT_FALSE(HistoryDrag::takesDrop(nullptr));
}

}  // namespace
