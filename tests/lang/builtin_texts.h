#pragma once

#include "lang/langkeys.h"
#include "lang/langtext.h"

#include <gtest/gtest.h>

#include <QString>

#include <ostream>

// Puts the built-in text back into every key a test changed, so tests that
// feed values stay independent of each other.
inline void restoreBuiltinTexts() {
    for (int key = 0; key < lngkeys_cnt; ++key) {
        if (langText(key) != langBuiltinText(key) || langText(key).isNull() != langBuiltinText(key).isNull()) {
            langFeedValue(key, langBuiltinText(key));
        }
    }
}

class BuiltinTextsTest : public ::testing::Test {
protected:
    void TearDown() override { restoreBuiltinTexts(); }
};

// The stored form of a tag inside a text.
inline QString placeholder(LanguageTag tag) {
    return QString(QChar(0x10)) + QChar(0x20) + QChar(0x20 + tag) + QChar(0x10);
}

// Shows texts readably in failure messages.
inline void PrintTo(const QString &text, std::ostream *out) {
    *out << '"' << text.toStdString() << '"';
}
