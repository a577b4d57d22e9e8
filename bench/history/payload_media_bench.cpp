// Pointer moves over link previews and shares, and the building of vote
// and forwarded-article items with long subjects, each beside plain message
// texts in the same run: 1,000 hit tests through getState over 200 link
// previews and shares against the same over 200 laid-out texts, and 1,000
// vote and article items of a group chat built (measured and laid out at
// the chat's width) against 1,000 received text items of the same length.
#include "gui/text/rich_text.h"
#include "history/history.h"
#include "history/history_item.h"
#include "history/history_message.h"
#include "history/media_articles.h"
#include "history/media_vote.h"
#include "history/media_webpage.h"
#include "history/records/media_records.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "../support/bench_session.h"
#include "../support/history_styles.h"

#include <QDateTime>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kParts = 200;
constexpr int kMoves = 1000;
constexpr int kBuilt = 1000;
constexpr int kWidth = 400;
constexpr int kChatWidth = 700;

QString longText(int i) {
    QString text = QStringLiteral("%1 ").arg(i);
    while (text.size() < 160) {
        text += QStringLiteral("quarterly budget review for every department ");
    }
    return text;
}

WebPageRecord* record(int i) {
    return new WebPageRecord(QStringLiteral("page-%1").arg(i), 2, QStringLiteral("https://news.tarno.test/a/%1").arg(i),
                             QString(), QStringLiteral("sina"), longText(i), longText(i + 1), QString(), -1);
}

// A point of the i-th move over a part w × h.
QPoint moveAt(int i, int w, int h) {
    return QPoint((i * 37) % qMax(w, 1), (i * 53) % qMax(h, 1));
}

void BM_HoverLinkPreviewsAndShares(benchmark::State& state) {
    startHistoryStyles();
    std::vector<std::unique_ptr<HistoryMedia>> parts;
    for (int i = 0; i < kParts; ++i) {
        if (i % 2) {
            parts.emplace_back(new HistoryWebPage(record(i)));
        } else {
            parts.emplace_back(new HistoryShare(QString(), record(i)));
        }
        parts.back()->measure(nullptr);
        parts.back()->resize(kWidth, nullptr);
    }
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            const HistoryMedia& part = *parts[size_t(i % kParts)];
            const QPoint at = moveAt(i, part.width, part.height);
            TextLinkPtr link;
            int cursor = 0;
            part.getState(link, cursor, at.x(), at.y(), nullptr);
            benchmark::DoNotOptimize(link);
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_HoverLinkPreviewsAndShares)->Unit(benchmark::kMicrosecond);

// The baseline: the same moves over laid-out message texts.
void BM_HoverPlainTexts(benchmark::State& state) {
    startHistoryStyles();
    std::vector<RichText> texts;
    for (int i = 0; i < kParts; ++i) {
        texts.emplace_back(baseMessageFont, longText(i) + QStringLiteral(" https://news.tarno.test/a/%1").arg(i),
                           historyTextOptions().message);
    }
    const int tw = kWidth - 26;
    for (auto _ : state) {
        for (int i = 0; i < kMoves; ++i) {
            const RichText& text = texts[size_t(i % kParts)];
            const QPoint at = moveAt(i, tw, text.heightForWidth(tw));
            benchmark::DoNotOptimize(text.stateAt(at.x(), at.y(), tw));
        }
    }
    state.SetItemsProcessed(state.iterations() * kMoves);
}
BENCHMARK(BM_HoverPlainTexts)->Unit(benchmark::kMicrosecond);

QString voteContent(int i) {
    return QString::fromUtf8(QJsonDocument(QJsonObject{{"vote_id", i}, {"vote_subject", longText(i)}})
                                 .toJson(QJsonDocument::Compact));
}

QString articleContent(int i) {
    const QJsonArray array{QJsonObject{{"article_id", QStringLiteral("a%1").arg(i)},
                                       {"title", longText(i)},
                                       {"digest", longText(i + 1)},
                                       {"channel_inner_id", "9"}}};
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The group chat the items are built for, on a benchmark account, with the
// received messages of both runs: votes and forwarded articles, and plain
// texts of the same length.
struct ItemChat {
    ItemChat() {
        if (!openBenchSessionAccount(dir.path(), &session)) {
            return;
        }
        startHistoryStyles();
        for (const char* id : {"u1001", "u2"}) {
            addBenchUser(QString::fromLatin1(id), QStringLiteral("user ") + QLatin1String(id));
        }
        Xmpp::Group group(kGroup);
        group.setNickname(QStringLiteral("team"));
        group.setOwner(QStringLiteral("u2"));
        group.setMembers({QStringLiteral("u2"), QStringLiteral("u1001")});
        Xmpp::XmppPeerStorage::instance()->addGroup(group, false);
        history.reset(new History(kGroup));
        const qint64 start = QDateTime(QDate(2026, 1, 1), QTime(8, 0)).toMSecsSinceEpoch();
        auto received = [&](const QString& id, Xmpp::Message::ChatMessageType type, const QString& content, int i) {
            Xmpp::Message* m = newBenchText(id, kGroup, QStringLiteral("u2"), false, Xmpp::Message::GroupChat,
                                            content, start + qint64(i) * 45000);
            m->setType(type);
            return std::unique_ptr<Xmpp::Message>(m);
        };
        for (int i = 0; i < kBuilt / 2; ++i) {
            media.push_back(received(QStringLiteral("vote-%1").arg(i), Xmpp::Message::GroupVote, voteContent(i), i));
            media.push_back(
                received(QStringLiteral("article-%1").arg(i), Xmpp::Message::ChannelArticle, articleContent(i), i));
        }
        for (int i = 0; i < kBuilt; ++i) {
            texts.push_back(received(QStringLiteral("text-%1").arg(i), Xmpp::Message::Text, longText(i), i));
        }
        open = true;
    }

    static constexpr const char* kGroupId = "u2_1";
    const QString kGroup = QString::fromLatin1(kGroupId);
    QTemporaryDir dir;
    BenchSession session{false};
    std::unique_ptr<History> history;
    std::vector<std::unique_ptr<Xmpp::Message>> media, texts;
    bool open = false;
};

ItemChat& itemChat() {
    static ItemChat chat;
    return chat;
}

// Each message becomes its item, measured and laid out at the chat's width,
// as a chat places it.
void buildItems(benchmark::State& state, const std::vector<std::unique_ptr<Xmpp::Message>>& messages) {
    ItemChat& chat = itemChat();
    if (!chat.open) {
        state.SkipWithError("the benchmark account did not open");
        return;
    }
    for (auto _ : state) {
        for (const auto& message : messages) {
            HistoryMessage item(chat.history.get(), nullptr, message.get());
            item.measure();
            benchmark::DoNotOptimize(item.resize(kChatWidth));
        }
    }
    state.SetItemsProcessed(state.iterations() * int64_t(messages.size()));
}

void BM_BuildVoteAndArticleItems(benchmark::State& state) {
    buildItems(state, itemChat().media);
}
BENCHMARK(BM_BuildVoteAndArticleItems)->Unit(benchmark::kMillisecond);

// The baseline: received text items of the same length in the same chat.
void BM_BuildPlainTextItems(benchmark::State& state) {
    buildItems(state, itemChat().texts);
}
BENCHMARK(BM_BuildPlainTextItems)->Unit(benchmark::kMillisecond);

}  // namespace
