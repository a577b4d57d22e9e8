#pragma once

#include <QString>

// One cell of an exported table: a text holding a comma or a line break, or
// starting with a double quote, is wrapped in double quotes, with the quotes
// inside it doubled so that readers keep the cell whole; any other text is
// returned as it is.
QString csvQuoted(const QString& text);
