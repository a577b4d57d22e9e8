// Arbitrary UTF-16 text through every way a text is parsed: the reader
// under each option set, bracket tags, entity recognition and the message
// helpers, then layout, painting, hit-testing and export; and a plain
// reading cut and followed by "...".
#include "fuzz_app.h"

#include "gui/text/message_text.h"
#include "gui/text/rich_text.h"
#include "gui/text/rich_text_cut.h"
#include "gui/text/text_entities.h"

#include <QImage>
#include <QPainter>

namespace {

// The row at index 3 is also picked by number in LLVMFuzzerTestOneInput for the entity pass, so a
// row inserted before it changes what that pass covers.
const RichTextOptions optionSets[] = {
    {0, 0, 0, DirectionAuto},
    plainRichTextOptions,
    defaultRichTextOptions,
    {RichTextMultiline | RichTextLinks | RichTextCommands | RichTextMentions | RichTextHashtags |
         RichTextBotCommands | RichTextMono,
     0, 0, DirectionAuto},
    {RichTextLinks | RichTextMentions | RichTextHashtags | RichTextProfileLinksA, 0, 0, DirectionRightToLeft},
    {RichTextMultiline | RichTextLinks | RichTextHashtags | RichTextProfileLinksB, 100, 20, DirectionLeftToRight},
    {0, 4096, 1, DirectionAuto},
};

// Results are dropped: nothing is compared, and an input fails only by crashing, hanging or
// tripping a check inside the calls.
void exercise(const RichText &text, QPainter &p) {
    for (int width : {37, 300}) {
        const int height = text.heightForWidth(width);
        // The cap of 200 equals the height of the image being painted on. The cast wraps for long
        // texts: half of 140000 is 70000, which arrives as 4464.
        text.paint(p, 0, 0, width, Qt::AlignLeft, 0, std::min(height, 200), 0, quint16(text.text().size() / 2));
        text.paintElided(p, 0, 0, width, 2, Qt::AlignHCenter);
        text.stateAt(width / 2, height / 2, width);
        // A text of no height puts this point at y = -1, above the first line.
        text.symbolAt(width - 1, height - 1, width, Qt::AlignRight);
    }
    const int size = text.text().size();
    text.adjustSelection(quint16(size / 3), quint16(size / 2), RichText::SelectWords);
    text.adjustSelection(0, quint16(size), RichText::SelectParagraphs);
    text.exportText(0, size, 2);
    // Quarter and half are taken by count alone, so either end can fall inside a surrogate pair or
    // a cluster.
    text.exportText(size / 4, size / 2, 1);
    text.entities();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    startFuzzApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // Two bytes make one UTF-16 unit and an odd last byte is dropped: 7 bytes give 3 units.
    const QString source = QString::fromUtf16(reinterpret_cast<const char16_t *>(data), int(size / 2));
    // Built on the first input, after the application has started, and reused for later ones.
    static const StyleFont font(13, QStringLiteral("DejaVu Sans"));
    QImage image(300, 200, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&image);
    for (const RichTextOptions &options : optionSets) {
        RichText text(40);
        text.setText(font, source, options);
        exercise(text, p);
    }
    // Entities found before, as message items keep them.
    const RichTextOptions &all = optionSets[3];
    // The entities are applied to the same string they were found in, while source stays as it
    // came for the steps below.
    QString copy = source;
    const TextEntities found = findTextEntities(copy, all.flags, false);
    RichText marked;
    marked.setMarkedText(font, copy, found, all);
    exercise(marked, p);
    RichText html;
    html.setHtmlText(font, source);
    exercise(html, p);
    const RichText plain(font, source, plainRichTextOptions);
    const int length = plain.text().size();
    // For 9 characters the cuts are 1, 3, 4, 8 and 9. An empty text gives 1, 0, 0, -1 and 0, so
    // cuts past the end and below zero are tried as well.
    for (const int cut : {1, length / 3, length / 2, length - 1, length}) {
        exercise(cutRichText(plain, cut, QStringLiteral("...")), p);
    }

    TextEntities entities;
    QString left = entitiesInText(source, RichTextMentions | RichTextHashtags | RichTextBotCommands | RichTextMono,
                                  entities);
    QString part;
    TextEntities partEntities;
    // The call does all the work and the parts are ignored; the loop ends only once it returns
    // false.
    while (splitMessageText(left, entities, part, partEntities)) {
    }
    searchKeyOf(source);
    return 0;
}
