// The text engine's line-break, grapheme and bidirectional analysis against
// Unicode's own test data.
#include "gui/text/text_bidi.h"
#include "gui/text/text_shaping.h"

#include <QFile>
#include <QFont>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

const QString unicodeData = QStringLiteral("/usr/share/unicode/");

// The cases where the engine is known to differ, as "file: case" lines.
const QSet<QString> &knownDifferences() {
    static const QSet<QString> known = [] {
        QSet<QString> result;
        QFile file(qEnvironmentVariable("TVX_SOURCE_DIR") + "/tests/gui/data/unicode_engine_differences.txt");
        if (file.open(QIODevice::ReadOnly)) {
            for (const QByteArray &line : file.readAll().split('\n')) {
                if (!line.startsWith('#') && !line.trimmed().isEmpty()) {
                    result.insert(QString::fromUtf8(line.trimmed()));
                }
            }
        }
        return result;
    }();
    return known;
}

QStringList dataLines(const QString &name) {
    QFile file(unicodeData + name);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QStringList lines;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine());
        const int comment = line.indexOf(QLatin1Char('#'));
        if (comment >= 0) {
            line.truncate(comment);
        }
        line = line.trimmed();
        if (!line.isEmpty()) {
            lines.append(line);
        }
    }
    return lines;
}

// Qt's own tables stop at an older Unicode version; cases with characters
// it does not know, or whose properties changed since, are not ours to judge.
bool knownToQt(uint codePoint) {
    return QChar::unicodeVersion(codePoint) != QChar::Unicode_Unassigned;
}

struct BreakCase {
    QString text;
    std::vector<bool> breakBefore; // per UTF-16 unit
    bool known = true;
};

// "÷ 0041 × 0308 ÷" lines: a mark before each code point tells whether a
// boundary lies there.
BreakCase readBreakCase(const QString &line) {
    BreakCase result;
    const QStringList tokens = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    bool boundary = false;
    for (const QString &token : tokens) {
        if (token == QStringLiteral("÷") || token == QStringLiteral("×")) {
            boundary = token == QStringLiteral("÷");
            continue;
        }
        const uint cp = token.toUInt(nullptr, 16);
        result.known = result.known && knownToQt(cp);
        const QString units = QString::fromUcs4(&cp, 1);
        for (int i = 0; i < units.size(); ++i) {
            result.text.append(units.at(i));
            result.breakBefore.push_back(i == 0 && boundary);
        }
    }
    return result;
}

// Runs the cases and returns how many of the judged ones disagree, printing
// the first few.
template <typename Attribute>
int countMismatches(const QString &file, Attribute attribute, int *judged) {
    int mismatches = 0;
    *judged = 0;
    for (const QString &line : dataLines(file)) {
        const BreakCase c = readBreakCase(line);
        if (!c.known || c.text.isEmpty()) {
            continue;
        }
        ++*judged;
        const ShapedText shaped(c.text, QFont(QStringLiteral("DejaVu Sans")));
        // The start of the text is a boundary by definition; both files mark it.
        for (int i = 1; i < c.text.size(); ++i) {
            if (attribute(shaped, i) != c.breakBefore[i]) {
                const QString name = file + QStringLiteral(": ") + line;
                if (!knownDifferences().contains(name) && ++mismatches <= 5) {
                    ADD_FAILURE() << name.toStdString() << " at unit " << i;
                }
                break;
            }
        }
    }
    return mismatches;
}

TEST(UnicodeVectors, GraphemeBoundariesOfWords) {
    int judged = 0;
    const int mismatches = countMismatches(
        QStringLiteral("auxiliary/GraphemeBreakTest.txt"),
        [](const ShapedText &s, int i) { return s.isGraphemeStart(i); }, &judged);
    ASSERT_GT(judged, 500) << "unicode-data's GraphemeBreakTest.txt is missing";
    ASSERT_FALSE(knownDifferences().isEmpty());
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeVectors, LineBreakOpportunitiesOfWords) {
    int judged = 0;
    // The engine marks a break before a character; a space run keeps the
    // break after it, which is where the test data puts it too.
    const int mismatches = countMismatches(
        QStringLiteral("auxiliary/LineBreakTest.txt"),
        [](const ShapedText &s, int i) { return s.isLineBreak(i); }, &judged);
    ASSERT_GT(judged, 5000) << "unicode-data's LineBreakTest.txt is missing";
    EXPECT_EQ(mismatches, 0);
}

TEST(UnicodeVectors, BidirectionalLevelsAndLineOrder) {
    const QStringList lines = dataLines(QStringLiteral("BidiCharacterTest.txt"));
    ASSERT_GT(lines.size(), 1000) << "unicode-data's BidiCharacterTest.txt is missing";
    int judged = 0, mismatches = 0;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(';'));
        if (fields.size() < 5) {
            continue;
        }
        QString text;
        std::vector<int> unitOf; // first unit of each code point
        bool known = true;
        for (const QString &token : fields[0].split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const uint cp = token.toUInt(nullptr, 16);
            known = known && knownToQt(cp) && cp <= 0xFFFF;
            unitOf.push_back(text.size());
            text.append(QString::fromUcs4(&cp, 1));
        }
        const QStringList levels = fields[3].split(QLatin1Char(' '), Qt::SkipEmptyParts);
        int deepest = 0;
        for (const QString &level : levels) {
            deepest = std::max(deepest, level.toInt());
        }
        // Embeddings deeper than 61 levels are cut by the text engine.
        if (!known || deepest > 61) {
            continue;
        }
        ++judged;
        const std::vector<quint8> got = paragraphLevels(text, fields[1].toInt());
        bool same = true;
        std::vector<quint8> shown;
        std::vector<int> shownIndex;
        for (int i = 0; i < levels.size() && same; ++i) {
            if (levels[i] == QStringLiteral("x")) {
                continue;
            }
            same = got[unitOf[i]] == levels[i].toInt();
            shown.push_back(got[unitOf[i]]);
            shownIndex.push_back(i);
        }
        if (same) {
            const std::vector<int> order = visualOrder(shown);
            const QStringList expected = fields[4].split(QLatin1Char(' '), Qt::SkipEmptyParts);
            same = int(order.size()) == expected.size();
            for (std::size_t i = 0; same && i < order.size(); ++i) {
                same = shownIndex[order[i]] == expected[int(i)].toInt();
            }
        }
        const QString name = QStringLiteral("BidiCharacterTest: ") + line;
        if (!same && !knownDifferences().contains(name) && ++mismatches <= 5) {
            ADD_FAILURE() << name.toStdString();
        }
    }
    EXPECT_GT(judged, 1000);
    EXPECT_EQ(mismatches, 0) << "of " << judged;
}

} // namespace
