#include "lang/langtext.h"

namespace {

// A built-in text that was empty is saved as this marker, which no built-in
// text equals, so that "saved" and "not replaced yet" stay apart.
const QString &emptyBuiltinMarker() {
    static const QString marker = QStringLiteral("{}");
    return marker;
}

bool inTable(int key) {
    return key >= 0 && key < lngkeys_cnt;
}

// Static storage keeps the tables alive for the whole run; the current table
// is declared first, so it is destroyed last.
QString langCurrentTable[lngkeys_cnt];
QString langBuiltinTable[lngkeys_cnt];

struct DefaultsFiller {
    DefaultsFiller() { langInitDefaults(); }
};
const DefaultsFiller fillDefaults;

}  // namespace

QString langText(int key) {
    return inTable(key) ? langCurrentTable[key] : QString();
}

QString langBuiltinText(int key) {
    if (!inTable(key)) {
        return QString();
    }
    const QString &saved = langBuiltinTable[key];
    if (saved == emptyBuiltinMarker()) {
        return QString();
    }
    return saved.isEmpty() ? langCurrentTable[key] : saved;
}

bool langFeedValue(int key, const QString &value) {
    if (!inTable(key)) {
        return false;
    }
    if (langBuiltinTable[key].isEmpty()) {
        const QString &current = langCurrentTable[key];
        langBuiltinTable[key] = current.isEmpty() ? emptyBuiltinMarker() : current;
    }
    langCurrentTable[key] = value;
    return true;
}

void langSetBuiltinValue(int key, const QString &value) {
    if (inTable(key)) {
        langCurrentTable[key] = value;
    }
}
