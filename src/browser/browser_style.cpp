/*
 * Holds the style values in one process-wide record and serves them through plain getters and
 * setters. initFor() rebuilds that record in a fixed order: the resources are registered, the
 * scale is settled, and then lengths and the font are derived from it through scaled(), which
 * reads the same record. Setters overwrite single fields afterwards, so running init() again
 * discards what they stored.
 */
#include "browser/browser_style.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

#include "browser/browser_resources.h"

namespace BrowserStyle {
namespace {

struct Values
{
    int screenScale = 1;
    bool retina = false;
    double retinaFactor = 1.0;
    // Zero means unset, and interfaceScale() then falls back to screenScale.
    int configScale = 0;
    QFont appFont;

#define BROWSER_STYLE_FIELD(Type, name, Name) Type name{};
    BROWSER_STYLE_VALUES(BROWSER_STYLE_FIELD)
#undef BROWSER_STYLE_FIELD
};

Values& values() {
    static Values v;
    return v;
}

void setDefaultTexts(Values& v) {
    v.refreshText = QStringLiteral("Refresh");
    v.collectText = QStringLiteral("Collect");
    v.shareText = QStringLiteral("Share");
    v.channelText = QStringLiteral("Channel");
    v.openoutsideText = QStringLiteral("Open Outside");
    v.webFileText = QStringLiteral("Download History");
    v.webFileBackText = QStringLiteral("Back");
    v.webFileEmptyText = QStringLiteral("Download Empty");
    v.webFileFailedText = QStringLiteral("Dwonload failed");
    v.webFileOpenInFolderText = QStringLiteral("Open in folder");
    v.webFileRedownloadText = QStringLiteral("Download again");
    v.webFileMissedText = QStringLiteral("File has been moved or deleted");
    v.webFileRemoveAllText = QStringLiteral("Clean");
    v.webFileRemoveTipsText = QStringLiteral("Delete this download record?");
    v.webFileRemoveAllTipsText = QStringLiteral("Clean all download record?");
    v.infoBoxOk = QStringLiteral("Ok");
    v.infoBoxCancel = QStringLiteral("Cancel");
    v.infoBoxDelete = QStringLiteral("Delete");
    v.infoBoxClean = QStringLiteral("Clean");
}

// The bundled font only acts as a test here: if it cannot be loaded, Qt's default font is returned
// at its own size. scaled() needs the scale in the record already, so this runs late in initFor().
QFont chooseAppFont() {
    const int id = QFontDatabase::addApplicationFont(QStringLiteral(":/font/OpenSans-Regular.ttf"));
    if (id < 0 || QFontDatabase::applicationFontFamilies(id).isEmpty()) {
        return QFont();
    }
    // The interface asks for the Windows family by name; fontconfig's aliases
    // give it a free font with the same glyph coverage elsewhere.
    QFont font(QStringLiteral("Microsoft YaHei"));
    font.setPixelSize(scaled(13));
    return font;
}

}  // namespace

// The limits lie midway between the usual DPI steps 96, 120, 144 and 192, so a reading of 110
// counts as 120 and gives 2.
int screenScaleForDpi(double logicalDpi) {
    if (logicalDpi <= 108) {
        return 1;
    }
    if (logicalDpi <= 132) {
        return 2;
    }
    if (logicalDpi <= 168) {
        return 3;
    }
    return 4;
}

void init() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    initFor(screen ? screen->logicalDotsPerInch() : 96.0, qApp ? qApp->devicePixelRatio() : 1.0);
}

void initFor(double logicalDpi, double devicePixelRatio) {
    initBrowserResources();
    Values& v = values();
    v = Values();
    v.screenScale = screenScaleForDpi(logicalDpi);
    // Above a ratio of 1 Qt already enlarges logical lengths, so configScale pins scaled() to 100
    // %; otherwise a screen with 192 DPI and ratio 2 would be doubled twice.
    if (devicePixelRatio > 1.0) {
        v.retina = true;
        v.retinaFactor = devicePixelRatio;
        v.configScale = 1;
    }
    // These lengths are stored as written for 100 %, while the rectangle, size and margins below
    // are stored already scaled.
    v.titleHeight = 40;
    v.titleLeft = 5;
    v.titleRight = 5;
    v.titleSkip = 5;
    v.miniWidth = 520;
    v.titleBackground = QBrush(QColor(Qt::lightGray));
    v.shadowColor = QColor(Qt::gray);
    setDefaultTexts(v);
    v.windowsRect = QRect(scaled(10), scaled(10), scaled(520), scaled(850));
    v.infoBoxSize = QSize(scaled(300), scaled(100));
    v.infoBoxMargin = QMargins(scaled(20), scaled(20), scaled(22), scaled(16));
    v.appFont = chooseAppFont();
    v.storeButtonVisible = true;
    v.shareButtonVisible = true;
}

int screenScale() {
    return values().screenScale;
}

bool retina() {
    return values().retina;
}

double retinaFactor() {
    return values().retinaFactor;
}

int configScale() {
    return values().configScale;
}

int interfaceScale() {
    const Values& v = values();
    return v.configScale != 0 ? v.configScale : v.screenScale;
}

// Taking off 0.01 makes exact halves round down: at 125 %, 10 gives 12.49 and so 12, where plain
// rounding would give 13.
int scaled(int length) {
    switch (interfaceScale()) {
    case 2:
        return int(std::lround(length * 1.25 - 0.01));
    case 3:
        return int(std::lround(length * 1.5 - 0.01));
    case 4:
        return length * 2;
    default:
        return length;
    }
}

QFont appFont() {
    return values().appFont;
}

#define BROWSER_STYLE_DEFINE(Type, name, Name) \
    Type name() {                              \
        return values().name;                  \
    }                                          \
    void set##Name(const Type& value) {        \
        values().name = value;                 \
    }
BROWSER_STYLE_VALUES(BROWSER_STYLE_DEFINE)
#undef BROWSER_STYLE_DEFINE

}  // namespace BrowserStyle
