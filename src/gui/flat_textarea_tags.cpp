// The mentions, hashtags and bot commands of the message text area.
#include "core/text_measure.h"
#include "gui/flat_textarea.h"
#include "gui/text/rich_text.h"
#include "gui/text/text_style.h"
#include "style/style_aliases.h"
#include "style/style_screen.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

namespace {

constexpr int kMaxTagLength = 63;

// The user id a mention chip stands for. Chips are named with the shown
// name, which members choose and two of them may share, so the id rides on
// the chip itself: deleting, undoing or re-typing a chip then names exactly
// the members of the chips in the text.
constexpr int kChipUserIdProperty = QTextFormat::UserProperty + 1;

bool isWordUnit(QChar ch) {
    return ch.isLetterOrNumber() || ch == QLatin1Char('_');
}

// The fragment of `block` that holds the unit before `position`, when it is
// text.
QTextFragment textFragmentBefore(const QTextBlock &block, int position) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid()) {
            continue;
        }
        const int start = fragment.position(), end = start + fragment.length();
        if (start < position && position <= end) {
            return fragment.charFormat().isImageFormat() ? QTextFragment() : fragment;
        }
    }
    return QTextFragment();
}

enum class TagRules { AtCursor, Insert };

// The index in `text` of the trigger of the tag that ends at `till`, or -1.
int tagTrigger(const QString &text, int till, TagRules rules) {
    for (int i = till - 1; i >= 0; --i) {
        const int n = till - 1 - i;
        const QChar ch = text[i];
        const bool nextIsLetter = i + 1 < text.size() && text[i + 1].isLetter();
        const bool startsWord = i == 0 || !isWordUnit(text[i - 1]);
        if (ch == QLatin1Char('@')) {
            return (n == 0 || nextIsLetter) ? i : -1;
        }
        if (ch == QLatin1Char('#')) {
            return startsWord ? i : -1;
        }
        if (ch == QLatin1Char('/')) {
            if (rules == TagRules::AtCursor) {
                return i == 0 ? i : -1;
            }
            return ((n == 0 || nextIsLetter) && startsWord) ? i : -1;
        }
        if (n > kMaxTagLength || !isWordUnit(ch)) {
            return -1;
        }
    }
    return -1;
}

} // namespace

void FlatTextarea::tagStartAtCursor(QString &start) const {
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        return;
    }
    const int position = cursor.position();
    const QTextFragment fragment = textFragmentBefore(cursor.block(), position);
    if (!fragment.isValid()) {
        return;
    }
    const QString text = fragment.text();
    const int till = position - fragment.position();
    const int trigger = tagTrigger(text, till, TagRules::AtCursor);
    if (trigger >= 0) {
        start = text.mid(trigger, till - trigger);
    }
}

void FlatTextarea::onMentionHashtagOrBotCommandInsert(const QString &str, const QString &jid) {
    if (str.isEmpty()) {
        return;
    }
    QTextCursor cursor = textCursor();
    int position = cursor.position();
    if (str.startsWith(QLatin1Char('@')) && !cursor.block().text().contains(QLatin1Char('@'))) {
        cursor.insertText(QStringLiteral("@"));
        position += 1;
    }
    const QTextFragment fragment = textFragmentBefore(document()->findBlock(position), position);
    const QString text = fragment.isValid() ? fragment.text() : QString();
    const int trigger =
        fragment.isValid() ? tagTrigger(text, position - fragment.position(), TagRules::Insert) : -1;
    if (trigger < 0) {
        cursor.setPosition(position);
        cursor.insertText(str + QLatin1Char(' '));
        setTextCursor(cursor);
        return;
    }
    int matched = 1;
    while (matched < str.size() && trigger + matched < text.size() &&
           text[trigger + matched].toLower() == str[matched].toLower()) {
        ++matched;
    }
    if (matched == str.size() && trigger + matched < text.size() && text[trigger + matched] == QLatin1Char(' ')) {
        ++matched;
    }
    cursor.setPosition(fragment.position() + trigger);
    cursor.setPosition(fragment.position() + trigger + matched, QTextCursor::KeepAnchor);
    if (str.startsWith(QLatin1Char('@'))) {
        // Only the members of chips still in the text are kept in order.
        mentionOrder_ = mentionedIds();
        if (!mentionOrder_.contains(jid)) {
            mentionOrder_.push_back(jid);
        }
        document()->addResource(QTextDocument::ImageResource, QUrl(str), mentionImage(str));
        // The chip is as tall as a line and holds its text centred as the
        // line does: standing on the line's bottom, not on its baseline, its
        // text lines up with the text beside it instead of sitting a descent
        // higher and pushing the line's text down.
        QTextImageFormat chip;
        chip.setName(str);
        chip.setProperty(kChipUserIdProperty, jid);
        chip.setVerticalAlignment(QTextCharFormat::AlignBottom);
        cursor.insertImage(chip);
        cursor.insertText(QStringLiteral(" "));
    } else {
        cursor.insertText(str + QLatin1Char(' '));
    }
    setTextCursor(cursor);
}

QImage FlatTextarea::mentionImage(const QString &text) const {
    const QFont font = style().font.isNull() ? this->font() : style().font->font;
    const int fontHeight = style().font.isNull() ? fontMetrics().height() : style().font->height;
    const int w = App::textWidth(text, font);
    const double r = retinaMode ? retinaFactor : 1.;
    QImage image(int((w + w / qMax(1, int(text.size()))) * r), int(fontHeight * r), QImage::Format_ARGB32);
    if (retinaMode) {
        image.setDevicePixelRatio(r);
    }
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setCompositionMode(QPainter::CompositionMode_DestinationOver);
    p.setPen(Qt::black);
    p.setFont(font);
    ensureTextStyle();
    RichText chip;
    chip.setText(style().font.isNull() ? StyleFont() : style().font, text,
                 RichTextOptions{RichTextMultiline | RichTextLinks, 0, 0, DirectionAuto});
    chip.paint(p, 0, 0, int(image.width() / r), Qt::AlignLeft | Qt::AlignVCenter);
    return image;
}

QStringList FlatTextarea::mentionedIds() const {
    QSet<QString> inText;
    for (QTextBlock b = document()->begin(); b.isValid(); b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat() && format.hasProperty(kChipUserIdProperty)) {
                inText.insert(format.stringProperty(kChipUserIdProperty));
            }
        }
    }
    QStringList ids;
    for (const QString &id : mentionOrder_) {
        if (inText.contains(id)) {
            ids.push_back(id);
        }
    }
    return ids;
}
