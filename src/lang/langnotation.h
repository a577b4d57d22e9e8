#pragma once

#include <QString>

// A stored text written the way a language file writes it: {name} for a tag
// placeholder, \n for a line break, and \" \\ \{ for a quote, a backslash and
// an opening brace.
QString langTextNotation(const QString &text);
