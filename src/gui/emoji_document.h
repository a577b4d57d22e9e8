#pragma once

#include "gui/text/emoji.h"
#include "style/style_font.h"

#include <QString>
#include <QTextCursor>

class QTextDocument;

// The editors' documents hold each emoji as one U+FFFC, an image named
// "emoji://e." + the lower-case hexadecimal key of the emoji, as wide as
// the emoji and as high as the font; these helpers read and write them.

QString emojiImageName(EmojiPtr emoji);
// Null for a name that is not an emoji image or names no emoji.
EmojiPtr emojiFromImageName(const QString &name);
bool isEmojiImageName(const QString &name);

// Replaces the cursor's selection by the emoji's image.
void insertEmojiImage(QTextCursor cursor, EmojiPtr emoji, int fontHeight);

// The text of a document range (the whole document for 0, -1) with emoji
// images turned back into their characters; other images give their name,
// followed by a space unless a space follows them in the range, when
// `imageNames`, else nothing.
QString composedDocumentText(const QTextDocument *document, int start, int end, bool imageNames);

// Where `position` falls in the document that the whole composed text (with
// `imageNames`) makes once it is set as a document's text again: a chip
// before it is spelled out there, an emoji stays one image and an image that
// gives no text is gone.
int composedDocumentPosition(const QTextDocument *document, int position);

// Keeps the document within `maxLength` characters after a change at
// `position` that added `charsAdded`: the added characters go when the
// text was over the limit already, else the last ones that do not fit. A
// surrogate pair the limit falls inside goes whole. `position` and
// `charsAdded` follow what stays.
void clipDocumentLength(QTextDocument *document, int maxLength, int &position, int &charsAdded);

struct TypedRangeRules {
    int fontHeight = 0;
    // "~" in Open Sans and everything else in Open Sans Semibold swap to the
    // other family, where the regular one draws the tilde badly.
    bool tildeFix = false;
    // One-line editors: every line and paragraph break becomes a space.
    bool lineBreaksToSpaces = false;
};

// Whether the tilde fix applies: Open Sans at 13 pixels without a
// high-density screen.
bool tildeFixFor(const StyleFont &font);

// Emoji characters typed or pasted in the range become emoji images, all
// found in one walk and replaced in order, with the document's page size
// (0, 0) while it replaces.
void convertTypedRange(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules);

// After an edit by the user at `position` adding `charsAdded`: converts from
// three characters before it, with the page size kept, unless the document
// has redo steps (what an undo brings back is not converted again).
void convertAfterEdit(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules);
// Whether convertAfterEdit would change anything.
bool needsConversionAfterEdit(QTextDocument *document, int position, int charsAdded, const TypedRangeRules &rules);
// Whether the document holds more than `maxLength` characters (never for -1).
bool exceedsLength(const QTextDocument *document, int maxLength);
