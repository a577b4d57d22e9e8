// Typing a 2,000-character message with 50 emoji and 5 mention chips into
// the message text area and laying it out, against a plain QTextEdit given
// the same text typed the same way (the chips as their plain names). The
// area's extra cost is the emoji and chip conversion on every keystroke.
// Both are shown: a hidden text edit has no page size yet and lays nothing
// out until asked, which is not what typing into a chat costs.
#include "gui/flat_textarea.h"
#include "gui/gui_media.h"
#include "gui/text/emoji.h"
#include "resources/art_resources.h"
#include "style/style_aliases.h"
#include "style/style_startup.h"

#include <QTextEdit>

#include <benchmark/benchmark.h>

namespace {

struct Piece {
    QString text;
    bool chip = false;
};

// 2,000 characters: words, 50 emoji and 5 mentions spread over them.
const std::vector<Piece> &message() {
    static const std::vector<Piece> pieces = [] {
        const QStringList emoji{QString::fromUtf8("\U0001F600"), QString::fromUtf8("\U0001F44D\U0001F3FD"),
                                QString::fromUtf8("\u2764\uFE0F"), QString::fromUtf8("\U0001F1EB\U0001F1F7")};
        const QString words = QStringLiteral("the quick brown fox jumps over the lazy dog ");
        std::vector<Piece> result;
        int length = 0, emojiCount = 0, chips = 0;
        for (int i = 0; length < 2000; ++i) {
            if (i % 9 == 4 && emojiCount < 50) {
                result.push_back({emoji[emojiCount++ % emoji.size()]});
            } else if (i % 90 == 45 && chips < 5) {
                ++chips;
                result.push_back({QStringLiteral("@a"), false});
                result.push_back({QStringLiteral("@ada"), true});
            } else {
                for (const QChar ch : words.mid(i % 7, 6)) {
                    result.push_back({QString(ch)});
                }
            }
            length += result.back().text.size();
        }
        return result;
    }();
    return pieces;
}

void start() {
    static const bool started = [] {
        initArtResources();
        initEmojiSheetResources();
        startStyles();
        buildEmojiTable();
        guiMedia().emoji = QPixmap(emojiSheetName);
        return true;
    }();
    Q_UNUSED(started);
}

void BM_MessageFieldTyping(benchmark::State &state) {
    start();
    for (auto _ : state) {
        FlatTextarea area(nullptr, baseTextarea);
        area.resize(400, 100);
        area.show();
        for (const Piece &piece : message()) {
            area.moveCursor(QTextCursor::End);
            if (piece.chip) {
                area.onMentionHashtagOrBotCommandInsert(piece.text, QStringLiteral("ada@staff"));
            } else {
                area.textCursor().insertText(piece.text);
            }
        }
        benchmark::DoNotOptimize(area.document()->size().height());
        benchmark::DoNotOptimize(area.composedText().size());
    }
}
BENCHMARK(BM_MessageFieldTyping)->Unit(benchmark::kMillisecond);

void BM_PlainTextEditTyping(benchmark::State &state) {
    start();
    for (auto _ : state) {
        QTextEdit edit;
        edit.setAcceptRichText(false);
        edit.setFont(baseTextarea.font->font);
        edit.resize(400, 100);
        edit.show();
        for (const Piece &piece : message()) {
            edit.moveCursor(QTextCursor::End);
            edit.textCursor().insertText(piece.chip ? piece.text.mid(2) + QLatin1Char(' ') : piece.text);
        }
        benchmark::DoNotOptimize(edit.document()->size().height());
        benchmark::DoNotOptimize(edit.toPlainText().size());
    }
}
BENCHMARK(BM_PlainTextEditTyping)->Unit(benchmark::kMillisecond);

} // namespace
