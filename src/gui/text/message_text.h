#pragma once

#include "gui/text/rich_text_options.h"

#include <QChar>
#include <QString>

// Preparing a user's message text before it is sent and shown, cutting long
// messages into parts the server takes, and search keys of names. Entities
// follow every change of the text they describe.

// A newline, a space, or ASCII punctuation but the backslash and "_".
bool isWordSeparator(QChar ch);

// Tabs become two spaces and carriage returns go, the entities after them
// shifting and those across them widening or shrinking; other control
// characters become spaces.
void cleanMessageText(QString &text, TextEntities &entities);

// The text as it is sent: cleaned, its entities found with `flags` (none
// when 0), text smileys made emoji when the user wants that, trimmed.
QString entitiesInText(QString text, int flags, TextEntities &entities);

// The text with its text smileys made emoji: a smiley not glued to a word
// and not inside an entity; entities after it shift along.
QString replaceTextSmileys(const QString &text, TextEntities &entities);

void trimMessageText(QString &text, TextEntities &entities);

// Moves the next part of at most 4096 characters, cut at the best place,
// from leftText into sendingText; false once leftText is empty.
bool splitMessageText(QString &leftText, TextEntities &leftEntities, QString &sendingText,
                      TextEntities &sendingEntities);

constexpr int MessagePartLength = 4096;

// The search form of a name: trimmed, lower case, accents folded away.
QString searchKeyOf(const QString &text);

// The base letter or digit a character folds to in search keys, or 0.
// Generated from the fold table.
char32_t foldedSearchChar(char32_t ch);
