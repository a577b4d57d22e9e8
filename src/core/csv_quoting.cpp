#include "core/csv_quoting.h"

QString csvQuoted(const QString& text) {
    if (!text.contains(QLatin1Char(','))) {
        return text;
    }
    QString inner = text;
    inner.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + inner + QLatin1Char('"');
}
