/*
 * Filters what enters the chat's editor. A paste goes through insertFromMimeData, which hands
 * local files and bare pictures out by signal and passes other data to the base class as plain
 * text stripped by withoutControls. asFieldTakes applies the same stripping and the length cut to
 * a string without touching a field, so a caller can learn what would be lost.
 */
#include "historyUI/message_field.h"

#include "core/logs.h"
#include "style/style_constants.h"

#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>

MessageField::MessageField(QWidget* parent, const QString& placeholder)
    : FlatTextarea(parent, chatMessageField, placeholder) {
    setAcceptRichText(false);
    setMaxLength(kMaxLength);
}

QString MessageField::withoutControls(const QString& text, int* dropped) {
    QString clean;
    clean.reserve(text.size());
    int count = 0;
    for (const QChar ch : text) {
        const ushort code = ch.unicode();
        // Takes 0x00 to 0x1F except line feed and tab, then 0x7F to 0x9F.
        const bool control = (code < 0x20 && code != '\n' && code != '\t') || (code >= 0x7F && code < 0xA0);
        if (control) {
            ++count;
        } else {
            clean.append(code == '\r' ? QChar('\n') : ch);
        }
    }
    if (dropped) {
        *dropped = count;
    }
    return clean;
}

QString MessageField::asFieldTakes(const QString& text, int* dropped, int* cut) {
    QString clean = withoutControls(text, dropped);
    int keep = qMin(int(clean.size()), kMaxLength);
    // A longer text has keep equal to kMaxLength here, so keep - 1 is a valid index. With a
    // surrogate pair straddling the limit, a text of kMaxLength + 1 units keeps kMaxLength - 1 and
    // reports 2 cut.
    if (keep < clean.size() && clean.at(keep - 1).isHighSurrogate()) {
        --keep;
    }
    *cut = int(clean.size()) - keep;
    clean.truncate(keep);
    return clean;
}

void MessageField::focusInEvent(QFocusEvent* e) {
    FlatTextarea::focusInEvent(e);
    emit focused();
}

bool MessageField::canInsertFromMimeData(const QMimeData* source) const {
    if (!source || !source->hasText()) {
        return false;
    }
    // Files go to the chat page, which sends them.
    for (const QUrl& url : source->urls()) {
        if (url.isLocalFile()) {
            return false;
        }
    }
    return true;
}

void MessageField::insertFromMimeData(const QMimeData* source) {
    if (!source) {
        return;
    }
    const QList<QUrl> urls = source->urls();
    const bool files = std::any_of(urls.cbegin(), urls.cend(), [](const QUrl& url) { return url.isLocalFile(); });
    // Data that offers both a picture and text is pasted as text.
    if (files || (source->hasImage() && !source->hasText())) {
        emit mediaPasted(source);
        return;
    }
    if (!canInsertFromMimeData(source)) {
        return;
    }
    QString text = source->text();
    // Must come before the stripping, which would count each carriage return as dropped and log a
    // warning for ordinary Windows line ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    int dropped = 0;
    const QString clean = withoutControls(text, &dropped);
    if (dropped) {
        LOG_WARNING(QStringLiteral("pasted text: %1 control characters left out").arg(dropped));
    }
    // characterCount includes the document's closing paragraph separator, hence the - 1, and the
    // selection is replaced, so its length is free again: 10 characters with 4 selected leave
    // kMaxLength - 6.
    const int room = kMaxLength - (document()->characterCount() - 1) + textCursor().selectedText().size();
    if (clean.size() > room) {
        LOG_WARNING(QStringLiteral("pasted text of %1 characters cut to the %2 the field holds")
                        .arg(clean.size())
                        .arg(qMax(0, room)));
    }
    // A fresh object carries the cleaned text alone, so no HTML from the source reaches the base
    // class.
    QMimeData plain;
    plain.setText(clean);
    FlatTextarea::insertFromMimeData(&plain);
}
