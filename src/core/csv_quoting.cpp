#include "core/csv_quoting.h"

namespace {

// A comma would split the cell, a line break end its row, and a quote at its
// start open a quoted cell that runs on into the cells and rows after it.
bool needsQuotes(const QString& text) {
    return text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) ||
           text.startsWith(QLatin1Char('"'));
}

}  // namespace

QString csvQuoted(const QString& text) {
    if (!needsQuotes(text)) {
        return text;
    }
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
