// Emoji written as a replacement text, each multi-unit emoji as one.
#include "gui/emoji_replace.h"
#include "gui/text/emoji.h"
#include "style_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(EmojiReplace, EachEmojiBecomesOneReplacement) {
    startStylesAt(k100);
    buildEmojiTable();
    const QString e = QStringLiteral("[emoji]");
    // The digit 1 counts as an emoji only with its keycap units, and the heart counts once with or
    // without its variation selector.
    const std::vector<std::pair<const char *, const char *>> cases{
        {"", ""},
        {"plain text, 42", "plain text, 42"},
        {"flag \U0001F1EB\U0001F1F7!", "flag [emoji]!"},
        {"family \U0001F468\u200D\U0001F469\u200D\U0001F467 here", "family [emoji] here"},
        {"\U0001F44D\U0001F3FD\uFE0F ok", "[emoji] ok"},
        {"keycap 1\uFE0F\u20E3 and 1", "keycap [emoji] and 1"},
        {"two \u2764\uFE0F\u2764", "two [emoji][emoji]"},
        {"lone \xED\xA0\xBD half", "lone \xED\xA0\xBD half"},
    };
    // Input and expectation pass through the same fromUtf8, so the malformed bytes of the last
    // case become equal characters on both sides.
    for (const auto &[text, expected] : cases) {
        EXPECT_EQ(replaceEmoji(QString::fromUtf8(text), e), QString::fromUtf8(expected)) << text;
    }
}

} // namespace
