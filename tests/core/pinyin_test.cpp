#include "core/pinyin.h"

#include <gtest/gtest.h>

namespace {

TEST(Pinyin, ReadingsOfSingleCharacters)
{
    const struct {
        char16_t code;
        QStringList syllables;
    } rows[] = {
        {0x4E00, {"yi"}},
        {0x4E01, {"ding"}},
        {0x4E0D, {"bu"}},
        {0x4E2D, {"zhong"}},  // two tones of one syllable merge
        {0x884C, {"xing", "hang"}},
        {0x91CD, {"zhong", "chong"}},
        {0x9FA5, {"yue"}},
        {u'a', {}},
        {0x4DFF, {}},  // just below the table
        {0x9FA6, {}},  // just above it
        {0x3002, {}},
    };
    for (const auto &row : rows)
        EXPECT_EQ(pinyinOf(QChar(row.code)), row.syllables) << std::hex << int(row.code);
}

TEST(Pinyin, SearchFormsOfTexts)
{
    const struct {
        const char16_t *text;
        const char *form;
    } rows[] = {
        {u"Hello, World!", "Hello,World!"},
        {u"张三", "zhangsan"},
        {u"中文", "zhongwen"},
        {u"行", "xinghang"},
        {u"重要", "zhongchongyao"},
        {u"", ""},
        {u" \t\uFF21", ""},  // blanks and a full-width letter go
        {u"\U0001F600x", "x"},  // both halves of a surrogate pair go
        {u"\u4E00\u3400", "yi"},  // an ideograph outside the table goes
        {u"\u03B1\u0431", ""},  // other scripts go
    };
    for (const auto &row : rows)
        EXPECT_EQ(textToPinyin(QString::fromUtf16(row.text)), QString::fromUtf8(row.form))
            << QString::fromUtf16(row.text).toStdString();
}

TEST(Pinyin, KeepsTheChinesePunctuationList)
{
    const QString kept = QString::fromUtf16(u"。？！，、；：「」『』‘’“”（）〔〕【】—‖–．《》〈〉");
    ASSERT_EQ(kept.size(), 29);
    EXPECT_EQ(textToPinyin(kept), kept);
    EXPECT_EQ(textToPinyin(QString::fromUtf16(u"《你好》")), QString::fromUtf16(u"《nihao》"));
    EXPECT_EQ(textToPinyin(QString::fromUtf16(u"\u00B7\u2026\u3000")), QString());
}

}  // namespace
