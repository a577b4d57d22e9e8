#include "app/interface_startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QFontDatabase>
#include <QScreen>

#include "app/text_emoji_table.h"
#include "core/logs.h"
#include "lang/langstartup.h"
#include "lang/translator.h"
#include "resources/art_resources.h"
#include "storage/settingsvalues.h"
#include "style/style_screen.h"
#include "style/style_startup.h"

namespace {

// The interface language is always Chinese; the settings' choice is
// overwritten so that a later write stores what is in force.
const int kChineseLanguageId = 1;
const char kChineseLanguageCode[] = "zh";

void chooseInterfaceScale() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    const double ratio = screen ? screen->devicePixelRatio() : 1.0;
    LOG_INFO(QStringLiteral("primary screen DPI %1").arg(dpi));
    const bool highDensity = applyScreenFacts(dpi, ratio);
    if (highDensity) {
        LOG_INFO(QStringLiteral("primary screen retina"));
    }
    Local::SettingsValues& settings = Local::settings();
    configuredScale = acceptedConfiguredScale(settings.configScale, configuredScale, highDensity);
}

void registerEmbeddedFonts() {
    // A font that is not embedded is skipped: the fontconfig aliases of the
    // resources stand in for it.
    for (const char* font : {":/gui/art/fonts/OpenSans-Regular.ttf", ":/gui/art/fonts/OpenSans-Bold.ttf",
                             ":/gui/art/fonts/OpenSans-Semibold.ttf"}) {
        QFontDatabase::addApplicationFont(QString::fromLatin1(font));
    }
}

std::unique_ptr<Translator> startLanguage() {
    Local::settings().languageId = kChineseLanguageId;
    LOG_INFO(QStringLiteral("language %1").arg(kChineseLanguageId));
    langApplyStartupLanguage(QString::fromLatin1(kChineseLanguageCode));
    // Qt reports false for a translator without a message file of its own,
    // yet installs it.
    auto translator = std::make_unique<Translator>();
    QCoreApplication::installTranslator(translator.get());
    return translator;
}

}  // namespace

void useShippedFontAliases(const QString& programFolder) {
    const QString aliases = programFolder + QStringLiteral("fonts/tarnovelix-fonts.conf");
    if (qEnvironmentVariableIsEmpty("FONTCONFIG_FILE") && QFileInfo::exists(aliases)) {
        qputenv("FONTCONFIG_FILE", QFile::encodeName(aliases));
    }
}

std::unique_ptr<Translator> startInterfaceTables() {
    chooseInterfaceScale();
    registerEmbeddedFonts();
    std::unique_ptr<Translator> translator = startLanguage();
    initArtResources();
    initEmojiSheetResources();
    startStyles();
    App::installEmojiTable();
    return translator;
}
