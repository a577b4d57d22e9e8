// Pointer moves over link previews and shares, and the building of votes
// and forwarded articles with long subjects, each beside plain message
// texts in the same run: 1,000 hit tests through getState over 200 link
// previews and shares against the same over 200 laid-out texts, and 1,000
// votes and articles built against 1,000 texts of the same length laid out.
#include "gui/text/rich_text.h"
#include "history/history_item.h"
#include "history/media_articles.h"
#include "history/media_vote.h"
#include "history/media_webpage.h"
#include "history/records/media_records.h"
#include "style/style_constants.h"
#include "../support/history_styles.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr int kParts = 200;
constexpr int kMoves = 1000;
constexpr int kBuilt = 1000;
constexpr int kWidth = 400;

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

void BM_BuildVotesAndArticles(benchmark::State& state) {
    startHistoryStyles();
    std::vector<QString> votes, articles;
    for (int i = 0; i < kBuilt / 2; ++i) {
        votes.push_back(voteContent(i));
        articles.push_back(articleContent(i));
    }
    for (auto _ : state) {
        for (int i = 0; i < kBuilt / 2; ++i) {
            HistoryVote vote(QStringLiteral("u2_1"), votes[size_t(i)]);
            HistoryArticle article(QStringLiteral("u2_1"), articles[size_t(i)]);
            benchmark::DoNotOptimize(vote.subjectLines());
            benchmark::DoNotOptimize(article.minHeight);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuilt);
}
BENCHMARK(BM_BuildVotesAndArticles)->Unit(benchmark::kMillisecond);

// The baseline: texts of the same length laid out as messages are.
void BM_BuildPlainTexts(benchmark::State& state) {
    startHistoryStyles();
    std::vector<QString> texts;
    for (int i = 0; i < kBuilt; ++i) {
        texts.push_back(longText(i));
    }
    for (auto _ : state) {
        for (const QString& text : texts) {
            RichText laidOut(baseMessageFont, text, historyTextOptions().message);
            benchmark::DoNotOptimize(laidOut.heightForWidth(kWidth - 26));
        }
    }
    state.SetItemsProcessed(state.iterations() * kBuilt);
}
BENCHMARK(BM_BuildPlainTexts)->Unit(benchmark::kMillisecond);

}  // namespace
