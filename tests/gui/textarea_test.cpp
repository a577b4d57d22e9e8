// The message text area: emoji as images and back, keys, the length limit,
// the placeholder, automatic height and link ranges across edits, through
// real key events and pastes offscreen.
#include "gui/emoji_line_pictures.h"
#include "gui/flat_textarea.h"
#include "gui/gui_media.h"
#include "core/text_measure.h"
#include "gui_test_support.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QApplication>
#include <QClipboard>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextImageFormat>

#include <gtest/gtest.h>

#include <cstring>

namespace {

const QString kGrin = QString::fromUtf8("\U0001F600");

class Textarea : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        buildEmojiTable();
        guiMedia().emoji = QPixmap(emojiSheetName);
        area = std::make_unique<FlatTextarea>(nullptr, baseTextarea, QStringLiteral("Write a message..."));
        area->resize(300, 40);
        area->show();
        QApplication::setActiveWindow(area.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(area.get(), 1000));
        area->setFocus();
    }
    void paste(const QString &text) {
        QApplication::clipboard()->setText(text);
        area->paste();
    }
    QTextImageFormat formatAt(int position) {
        QTextCursor c(area->document());
        c.setPosition(position + 1);
        return c.charFormat().toImageFormat();
    }
    ManualClock clock;
    std::unique_ptr<FlatTextarea> area;
};

TEST_F(Textarea, ATypedEmojiBecomesOneImageAndReadsBackAsTyped) {
    QTest::keyClick(area.get(), Qt::Key_A);
    // A key event carries the whole pair, as the system delivers it.
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, kGrin);
    QApplication::sendEvent(area.get(), &press);
    QTest::keyClick(area.get(), Qt::Key_B);
    EXPECT_EQ(area->toPlainText(), QStringLiteral("a") + QChar(0xFFFC) + QStringLiteral("b"));
    EXPECT_EQ(area->composedText(), QStringLiteral("a") + kGrin + QStringLiteral("b"));
    int length = 0;
    const EmojiPtr grin = emojiAtText(kGrin.constData(), kGrin.constData() + kGrin.size(), &length);
    const QTextImageFormat image = formatAt(1);
    EXPECT_EQ(image.name(), QStringLiteral("emoji://e.") + QString::number(App::emojiKey(grin), 16));
    EXPECT_EQ(image.name(), image.name().toLower());
    EXPECT_EQ(emojiFromImageName(image.name()), grin);
    EXPECT_EQ(int(image.width()), emojiSize / intRetinaFactor);
    EXPECT_EQ(int(image.height()), baseTextarea.font->height);
    EXPECT_EQ(area->composedText(1, 2), kGrin);
    EXPECT_EQ(area->composedText(2, 2), QString());
}

TEST_F(Textarea, FlagsSkinTonesAndKeycapsRoundTrip) {
    const QString text = QString::fromUtf8("\U0001F1EB\U0001F1F7 \U0001F44D\U0001F3FD 1\u20E3 2");
    paste(text);
    EXPECT_EQ(area->toPlainText().count(QChar(0xFFFC)), 3);
    EXPECT_EQ(area->composedText(), text);
    // An emoji reads back as the table writes it: a keycap without U+FE0F.
    area->clear();
    paste(QString::fromUtf8("1\uFE0F\u20E3"));
    EXPECT_EQ(area->composedText(), QString::fromUtf8("1\u20E3"));
}

TEST_F(Textarea, UndoAndRedoTakeAConvertedEmojiAsOneStep) {
    QTest::keyClicks(area.get(), "hi ");
    paste(kGrin);
    EXPECT_EQ(area->toPlainText(), QStringLiteral("hi ") + QChar(0xFFFC));
    area->undo();
    EXPECT_EQ(area->composedText(), QStringLiteral("hi "));
    EXPECT_TRUE(area->redoIsAvailable());
    area->redo();
    EXPECT_EQ(area->toPlainText(), QStringLiteral("hi ") + QChar(0xFFFC));
    EXPECT_EQ(area->composedText(), QStringLiteral("hi ") + kGrin);
    // The conversion was part of the paste's own step: one undo takes the
    // emoji back whole, a second the typing.
    area->undo();
    EXPECT_EQ(area->composedText(), QStringLiteral("hi "));
    area->undo();
    EXPECT_EQ(area->composedText(), QString());
    EXPECT_FALSE(area->undoIsAvailable());
}

TEST_F(Textarea, KeysBecomeSignals) {
    QSignalSpy submitted(area.get(), &FlatTextarea::submitted), cancelled(area.get(), &FlatTextarea::cancelled),
        tabbed(area.get(), &FlatTextarea::tabbed), spaced(area.get(), &FlatTextarea::spacedReturnedPasted);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int submitted; // -1 none
        const char *text;
        int spaced;
    };
    for (const Case &c : {Case{Qt::Key_Return, Qt::NoModifier, 0, "", 0},
                          Case{Qt::Key_Return, Qt::ShiftModifier, -1, "\n", 1},
                          Case{Qt::Key_Return, Qt::ControlModifier, -1, "\n", 1},
                          Case{Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier, 1, "", 0}}) {
        area->clear();
        submitted.clear();
        spaced.clear();
        QTest::keyClick(area.get(), c.key, c.mods);
        EXPECT_EQ(area->composedText(), QString::fromLatin1(c.text)) << int(c.mods);
        ASSERT_EQ(submitted.size(), c.submitted < 0 ? 0 : 1) << int(c.mods);
        if (c.submitted >= 0) {
            EXPECT_EQ(submitted[0][0].toBool(), bool(c.submitted));
        }
        EXPECT_EQ(spaced.size(), c.spaced) << int(c.mods);
    }
    QTest::keyClick(area.get(), Qt::Key_Escape);
    EXPECT_EQ(cancelled.size(), 1);
    QTest::keyClick(area.get(), Qt::Key_Tab);
    EXPECT_EQ(tabbed.size(), 1);
    QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    QApplication::sendEvent(area.get(), &ctrlTab);
    EXPECT_FALSE(ctrlTab.isAccepted());
    EXPECT_EQ(tabbed.size(), 1);
}

TEST_F(Textarea, ALongPasteOfEmojiBecomesImagesInOneGo) {
    // 60,000 emoji, alone or each after a letter: a paste that was walked
    // from its start again for every emoji froze the window for many
    // minutes.
    for (const QString &unit : {kGrin, QStringLiteral("a") + kGrin}) {
        area->clear();
        const QString text = unit.repeated(60000);
        paste(text);
        EXPECT_EQ(area->toPlainText().count(QChar(0xFFFC)), 60000);
        EXPECT_EQ(area->composedText(), text);
    }
}

TEST_F(Textarea, PastesKeepToTheLengthLimitAndKeepTheirLines) {
    area->setMaxLength(5);
    paste("abcdefgh");
    EXPECT_EQ(area->composedText(), "abcde");
    QTest::keyClick(area.get(), Qt::Key_X);
    EXPECT_EQ(area->composedText(), "abcde");

    area->setMaxLength(-1);
    area->clear();
    QSignalSpy spaced(area.get(), &FlatTextarea::spacedReturnedPasted);
    paste("first line\nsecond line");
    EXPECT_EQ(area->composedText(), "first line\nsecond line");
    EXPECT_EQ(spaced.size(), 1);
    area->selectAll();
    area->copy();
    EXPECT_EQ(QApplication::clipboard()->text(), "first line\nsecond line");
}

TEST_F(Textarea, TheLengthLimitNeverKeepsHalfAPair) {
    // An emoji is a pair until it becomes an image, and a character of CJK
    // Extension B, as in many names, stays one.
    const QString cjk = QString::fromUtf8("\U00020000");
    for (const QString &pair : {kGrin, cjk}) {
        area->clear();
        area->setMaxLength(5);
        paste(QStringLiteral("abcd") + pair);
        EXPECT_EQ(area->composedText(), "abcd") << "a pasted text cut inside its last pair";

        area->setMaxLength(-1);
        area->setTextWithoutAnimation(QStringLiteral("abc") + cjk + pair + QStringLiteral("d"));
        area->setMaxLength(4);
        area->moveCursor(QTextCursor::End);
        QTest::keyClick(area.get(), Qt::Key_X);
        EXPECT_EQ(area->composedText(), "abc") << "a text over the limit cut inside a pair";
    }
    area->setMaxLength(-1);
}

TEST_F(Textarea, ThePlaceholderSlidesBackWhenTheTextIsDeleted) {
    QSignalSpy changed(area.get(), &FlatTextarea::changed);
    QTest::keyClicks(area.get(), "ok");
    EXPECT_FALSE(area->placeholderVisible());
    clock.tick(50);
    EXPECT_EQ(area->placeholderLeftNow(), 25);
    clock.tick(60);
    EXPECT_EQ(area->placeholderOpacityNow(), 0.);
    changed.clear();
    area->selectAll();
    QTest::keyClick(area.get(), Qt::Key_Delete);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_TRUE(area->placeholderVisible());
    clock.tick(110);
    EXPECT_EQ(area->placeholderLeftNow(), 0);
    EXPECT_EQ(area->placeholderOpacityNow(), 1.);
    EXPECT_EQ(area->elidedPlaceholder(), "Write a message...");
}

TEST_F(Textarea, TheHeightFollowsTheTextUpToItsMaximum) {
    area->setMinHeight(30);
    area->setMaxHeight(90);
    EXPECT_EQ(area->height(), 30);
    QSignalSpy resized(area.get(), &FlatTextarea::resized);
    int last = area->height();
    for (int line = 0; line < 8; ++line) {
        QTest::keyClick(area.get(), Qt::Key_Return, Qt::ShiftModifier);
        EXPECT_GE(area->height(), last);
        last = area->height();
    }
    EXPECT_EQ(area->height(), 90);
    EXPECT_GE(resized.size(), 1);
    area->clear();
    EXPECT_EQ(area->height(), 30);
}

TEST_F(Textarea, LinkRangesMoveWithEditsAndGoWhenTouched) {
    QTest::keyClicks(area.get(), "see example.com now");
    area->setLinkRanges({{3, 13}});
    EXPECT_EQ(area->linkTexts(), QStringList{"example.com"});
    QSignalSpy linksChanged(area.get(), &FlatTextarea::linksChanged);

    QTextCursor c(area->document());
    c.setPosition(1);
    c.insertText("ee"); // before the link, a character between
    ASSERT_EQ(area->linkRanges().size(), 1);
    EXPECT_EQ(area->linkRanges()[0], (LinkRange{5, 13}));
    EXPECT_EQ(area->linkTexts(), QStringList{"example.com"});
    EXPECT_EQ(linksChanged.size(), 0);

    c.setPosition(17); // right after the link
    c.insertText("x");
    EXPECT_TRUE(area->linkRanges().isEmpty());
    EXPECT_EQ(linksChanged.size(), 1);
}

} // namespace

namespace {

TEST_F(Textarea, TheTagAtTheCursorEndsAt64UnitsAndNeedsItsTrigger) {
    struct Case {
        QString typed;
        QString start; // "-" for none
    };
    const QString letters64(64, QLatin1Char('a'));
    const std::vector<Case> cases{
        {"hi @ab", "@ab"},       {"hi @", "@"},
        {"a#word", "-"},         {"a #word", "#word"},
        {"/start", "/start"},    {"x /start", "-"},
        {"@" + letters64, "@" + letters64}, {"@" + letters64 + "a", "-"},
        {"@ab cd", "-"},         {"mail a@b", "@b"},
    };
    for (const Case &c : cases) {
        area->setTextWithoutAnimation(c.typed);
        area->moveCursor(QTextCursor::End);
        QString start = "-";
        area->tagStartAtCursor(start);
        EXPECT_EQ(start, c.start) << c.typed.toStdString();
    }
    area->setTextWithoutAnimation("@ab");
    area->selectAll();
    QString start = "-";
    area->tagStartAtCursor(start);
    EXPECT_EQ(start, "-") << "nothing with a selection";
}

TEST_F(Textarea, ChosenTagsReplaceWhatWasTypedAndMentionsBecomeChips) {
    area->setTextWithoutAnimation("tag #Ab");
    area->moveCursor(QTextCursor::End);
    area->onMentionHashtagOrBotCommandInsert("#abc");
    EXPECT_EQ(area->composedText(), "tag #abc ");

    area->setTextWithoutAnimation("#abc def");
    QTextCursor c = area->textCursor();
    c.setPosition(4);
    area->setTextCursor(c);
    area->onMentionHashtagOrBotCommandInsert("#abc");
    EXPECT_EQ(area->composedText(), "#abc def") << "the typed space is replaced, not doubled";

    area->setTextWithoutAnimation("hello ");
    area->moveCursor(QTextCursor::End);
    area->onMentionHashtagOrBotCommandInsert("@ada", "ada@staff");
    EXPECT_EQ(area->composedText(), "hello @ada ") << "an at sign first, then the chip and one space";
    EXPECT_EQ(area->toPlainText(), QStringLiteral("hello ") + QChar(0xFFFC) + QLatin1Char(' '));
    area->onMentionHashtagOrBotCommandInsert("@bob", "bob@staff");
    area->moveCursor(QTextCursor::End);
    QTest::keyClicks(area.get(), "@a");
    area->onMentionHashtagOrBotCommandInsert("@ada", "ada@staff");
    EXPECT_EQ(area->mentionedIds(), QStringList({"ada@staff", "bob@staff"})) << "each id once";

    // A chip deleted from the text takes its id along.
    area->selectAll();
    QTest::keyClick(area.get(), Qt::Key_Delete);
    EXPECT_TRUE(area->mentionedIds().isEmpty());

    // What the user typed after the chip follows its one space; without a
    // space after it the chip still ends at one.
    area->setTextWithoutAnimation("hello ");
    area->moveCursor(QTextCursor::End);
    area->onMentionHashtagOrBotCommandInsert("@ada", "ada@staff");
    QTest::keyClicks(area.get(), "hi");
    EXPECT_EQ(area->composedText(), "hello @ada hi");
    EXPECT_EQ(area->composedText(6, 7), "@ada ") << "a chip copied alone keeps its space";
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(area.get(), Qt::Key_Backspace);
    }
    QTest::keyClicks(area.get(), ",");
    EXPECT_EQ(area->composedText(), "hello @ada ,");

    const QImage chip = area->mentionImage("@ada");
    EXPECT_EQ(chip.height(), baseTextarea.font->height);
    const int w = App::textWidth("@ada", baseTextarea.font->font);
    EXPECT_EQ(chip.width(), w + w / 4);
}

// Members choose their names, so two of them may show the same one: each
// chip stands for the member chosen for it, not for everyone of its name.
TEST_F(Textarea, AChipNamesOnlyTheMemberChosenForItWhateverItsName) {
    // A chip of the last message, sent and cleared, is no mention of the next.
    area->setTextWithoutAnimation("@");
    area->moveCursor(QTextCursor::End);
    area->onMentionHashtagOrBotCommandInsert("@Bob", "bob.first@staff");
    ASSERT_EQ(area->mentionedIds(), QStringList({"bob.first@staff"}));
    area->setTextWithoutAnimation(QString());
    area->onMentionHashtagOrBotCommandInsert("@Bob", "bob.second@staff");
    EXPECT_EQ(area->mentionedIds(), QStringList({"bob.second@staff"}));

    // Choosing the wrong one, taking it back and choosing the other.
    QTest::keyClick(area.get(), Qt::Key_Backspace);
    QTest::keyClick(area.get(), Qt::Key_Backspace);
    EXPECT_TRUE(area->mentionedIds().isEmpty());
    QTest::keyClicks(area.get(), "@B");
    area->onMentionHashtagOrBotCommandInsert("@Bob", "bob.first@staff");
    EXPECT_EQ(area->mentionedIds(), QStringList({"bob.first@staff"}));

    // Both chosen: both named, in the order chosen; one deleted takes along
    // only its own member, and undoing that brings the member back.
    QTest::keyClicks(area.get(), "@B");
    area->onMentionHashtagOrBotCommandInsert("@Bob", "bob.second@staff");
    EXPECT_EQ(area->mentionedIds(), QStringList({"bob.first@staff", "bob.second@staff"}));
    QTextCursor first(area->document());
    first.setPosition(0);
    first.setPosition(1, QTextCursor::KeepAnchor);
    area->setTextCursor(first);
    QTest::keyClick(area.get(), Qt::Key_Delete);
    EXPECT_EQ(area->mentionedIds(), QStringList({"bob.second@staff"}));
    area->undo();
    EXPECT_EQ(area->mentionedIds(), QStringList({"bob.first@staff", "bob.second@staff"}));
}

// A draft is kept as the composed text and its cursor: each position of the
// field must fall, in a field given that text, before the same text.
TEST_F(Textarea, EveryPositionFallsBeforeTheSameTextOnceTheComposedTextIsSetAgain) {
    QKeyEvent grin(QEvent::KeyPress, 0, Qt::NoModifier, kGrin);
    QApplication::sendEvent(area.get(), &grin);
    QTest::keyClicks(area.get(), " hi ");
    area->onMentionHashtagOrBotCommandInsert("@ada", "ada@staff");
    QTest::keyClicks(area.get(), "x @");
    area->onMentionHashtagOrBotCommandInsert("@bob", "bob@staff");
    // No space after the second chip: the composed text adds one.
    QTest::keyClick(area.get(), Qt::Key_Backspace);
    QTest::keyClicks(area.get(), ",");
    ASSERT_EQ(area->mentionedIds(), QStringList({"ada@staff", "bob@staff"}));

    FlatTextarea again(nullptr, baseTextarea, QString());
    again.setTextWithoutAnimation(area->composedText());
    ASSERT_EQ(again.composedText(), area->composedText());
    const int length = area->document()->characterCount() - 1;
    for (int position = 0; position <= length; ++position) {
        const int moved = area->composedPosition(position);
        EXPECT_EQ(again.composedText(moved), area->composedText(position)) << position;
    }
    EXPECT_EQ(area->composedPosition(length), again.document()->characterCount() - 1);
}

// The lowest row with ink between columns left and right of the viewport's
// picture, -1 for none.
int lowestInkRow(const QImage &picture, int left, int right) {
    for (int y = picture.height() - 1; y >= 0; --y) {
        for (int x = qMax(left, 0); x < qMin(right, picture.width()); ++x) {
            if (qGray(picture.pixel(x, y)) < 128) {
                return y;
            }
        }
    }
    return -1;
}

TEST_F(Textarea, AMentionChipsTextStandsOnTheSameLineAsTheTextBesideIt) {
    // Letters without descenders before, in and after the chip: their
    // lowest ink is the baseline each stands on.
    area->setTextWithoutAnimation("xx ");
    area->moveCursor(QTextCursor::End);
    area->onMentionHashtagOrBotCommandInsert("@xx", "xx@staff");
    QTest::keyClicks(area.get(), "xx");
    ASSERT_EQ(area->toPlainText(), QStringLiteral("xx ") + QChar(0xFFFC) + QStringLiteral(" xx"));
    const auto columnOf = [this](int position) {
        QTextCursor c(area->document());
        c.setPosition(position);
        return area->cursorRect(c).left();
    };
    const QImage picture = area->viewport()->grab().toImage();
    const int before = lowestInkRow(picture, columnOf(0), columnOf(2));
    const int chipStart = columnOf(3) + App::textWidth("@", baseTextarea.font->font);
    const int chip = lowestInkRow(picture, chipStart, columnOf(4));
    const int after = lowestInkRow(picture, columnOf(5), columnOf(7));
    ASSERT_GE(before, 0);
    EXPECT_NEAR(chip, before, 1);
    EXPECT_NEAR(after, before, 1);
}

} // namespace

namespace {

TEST_F(Textarea, LinksAreFoundWithoutTrailingPunctuationOrMailAddresses) {
    struct Case {
        const char *text;
        QStringList links;
    };
    const std::vector<Case> cases{
        {"see example.com.", {"example.com"}},
        {"mail ada@example.com", {}},
        {"odd example.notadomain", {}},
        {"https://intranet.notadomain/path", {"https://intranet.notadomain/path"}},
        {"(example.com)", {"example.com"}},
        {"example.com/wiki/A_(b)_c, then", {"example.com/wiki/A_(b)_c"}},
        {"example.com/a(b]c", {"example.com/a"}},
        {"example.com/?q=1&x=2!", {"example.com/?q=1&x=2"}},
        {"two: a.org and b.net", {"a.org", "b.net"}},
        {"", {}},
    };
    QSignalSpy linksChanged(area.get(), &FlatTextarea::linksChanged);
    for (const Case &c : cases) {
        area->setTextWithoutAnimation(QString::fromUtf8(c.text));
        area->rescanLinks();
        EXPECT_EQ(area->linkTexts(), c.links) << c.text;
    }
    const int changes = linksChanged.size();
    area->rescanLinks();
    EXPECT_EQ(linksChanged.size(), changes) << "the same links emit nothing";
    area->setTextWithoutAnimation("see example.com now");
    area->rescanLinks();
    EXPECT_EQ(area->linkRanges(), (QList<LinkRange>{{3, 13}})) << "one character wider on each side";
}

TEST_F(Textarea, APastedMessageOfGluedDomainsHasNoLinks) {
    // As long as a message the server passes, without a space: every domain
    // is followed by a character that makes it no link, or by an "@".
    for (const char *unit : {"a.com#", "b@a.com#"}) {
        area->setTextWithoutAnimation(QString::fromLatin1(unit).repeated(200000 / int(strlen(unit))));
        area->rescanLinks();
        EXPECT_TRUE(area->linkRanges().isEmpty()) << unit;
    }
    const QString names = QString(300, QLatin1Char('n'));
    area->setTextWithoutAnimation("a.com# " + names + "@a.com x.org");
    area->rescanLinks();
    EXPECT_EQ(area->linkTexts(), QStringList{"x.org"}) << "a mail address is no link, however long its name";
}

} // namespace
