#pragma once

#include <QFont>
#include <QString>

// Measuring and shortening one line of text to a pixel width. A text fits a
// width when its measured width is at most that width. GUI thread only.
namespace App {

// Natural width of the text laid out as plain text in the font, rounded up
// to whole pixels; 0 for an empty text.
int textWidth(const QString& text, const QFont& font);

// The text, or "..." followed by the longest tail that fits, or empty when
// not even "..." fits.
QString elideText(const QString& text, const QFont& font, int maxWidth);

// The text, or the longest head that fits followed by "...", or empty.
QString elideTextLeft(const QString& text, const QFont& font, int maxWidth);

}  // namespace App

// Keeps what follows position splitIndex readable (a suffix such as a count)
// and shortens what comes before it: head + "..." + tail. Falls back to
// cutting into the tail when the tail alone does not fit. Empty when not
// even "..." fits.
QString elideText(const QString& text, const QFont& font, int splitIndex, int maxWidth);
