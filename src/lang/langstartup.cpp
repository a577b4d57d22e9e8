/*
 * Loads the start-up language over the built-in texts and logs errors or warnings.
 */
#include "lang/langstartup.h"

#include "core/logs.h"
#include "lang/langresources.h"
#include "lang/languagefileloader.h"

void langApplyStartupLanguage(const QString &languageCode) {
    if (languageCode == QLatin1String("en")) {
        return;
    }
    // Must come before the loader, whose constructor already reads the files from the resources.
    langInitResources();
    LanguageFileLoader loader(LanguageFileLoader::resourcePath(languageCode), LanguageFileLoader::Request(),
                              LanguageFileLoader::coverResourcePath(languageCode));
    const QString errors = loader.errors();
    if (!errors.isEmpty()) {
        // Values fed before the error stay in the current table, so it may then hold texts of both
        // languages.
        LOG_ERROR(QStringLiteral("Language '%1' not loaded: %2").arg(languageCode, errors));
        return;
    }
    const QString warnings = loader.warnings();
    if (!warnings.isEmpty()) {
        LOG_WARNING(QStringLiteral("Language '%1' loaded with warnings: %2").arg(languageCode, warnings));
    }
}
