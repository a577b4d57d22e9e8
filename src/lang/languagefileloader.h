#pragma once

#include "lang/langkeys.h"
#include "lang/languagefiletarget.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// Reads a language file and, after it, an optional cover file whose entries
// override the main file's. With no keys requested it feeds every value into
// the current-text table (start-up only, on the GUI thread); with keys
// requested it only collects their values and leaves the tables alone.
//
// Loading reports in text: the first error ends it (a main-file error also
// skips the cover file), and values stored before it stay stored.
class LanguageFileLoader : private LanguageFileTarget {
public:
    using Request = QMap<LanguageKey, bool>;  // only the keys count

    // Does all the reading. An empty coverPath means no cover file.
    explicit LanguageFileLoader(const QString &path, const Request &request = Request(),
                                const QString &coverPath = QString());

    // The error texts joined by line feeds; empty when loading succeeded.
    QString errors() const;

    // The warning texts joined by line feeds; the first call adds a line for
    // every key that no file gave a value.
    QString warnings();

    // The requested keys' whole values that the files held.
    QMap<LanguageKey, QString> foundValues() const;

    // Resource paths of the language files built into the program.
    static QString resourcePath(const QString &languageCode);
    static QString coverResourcePath(const QString &languageCode);

    // Files above this size are refused.
    static constexpr qint64 kMaxFileSize = 1024 * 1024;

private:
    bool loadFile(const QString &path, bool cover);

    bool requestMode() const override;
    bool wants(LanguageKey key) const override;
    bool takeValue(LanguageKey key, const QString &text) override;
    bool takeForm(LanguageKey formKey, const QString &text) override;
    void warn(const QString &text) override;

    Request request_;
    QStringList errors_;
    QStringList warnings_;
    bool warningsCompleted_ = false;
    std::vector<bool> found_;
    QMap<LanguageKey, QString> foundValues_;
};
