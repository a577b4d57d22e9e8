#pragma once

#include <QString>
#include <QTranslator>

// Answers the toolkit's own widget texts (the edit menu of text fields, the
// Unicode control-character menu, the Mac application menu) from the
// language table, so those menus follow the interface language. Install one
// with QCoreApplication::installTranslator after the language is loaded;
// deleting it uninstalls it.
class Translator : public QTranslator {
public:
    enum class Platform { Windows, Mac, Other };

    ~Translator() override;

    // Null for texts the table does not answer, so the toolkit keeps its own.
    QString translate(const char *context, const char *sourceText,
                      const char *disambiguation = nullptr, int n = -1) const override;

    // The answer for the given platform's undo and redo entries.
    static QString translateFor(Platform platform, const char *context, const char *sourceText);

    // The platform the program is built for.
    static Platform buildPlatform();
};
