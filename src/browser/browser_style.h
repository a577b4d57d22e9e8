#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>

// The browser program's process-wide style values. Every value has a built-in
// default that init() sets once, fitted to the screen; the messenger replaces
// most of them through the link's config and event records. Setters store
// without checking, scaling or notifying: widgets read the values when they
// are built or laid out. GUI thread only.
namespace BrowserStyle {

// Sets every value to its default for the primary screen's logical DPI and
// the application's device pixel ratio. Needs the application object.
void init();
// The same for a given DPI and pixel ratio (what init() reads from the screen).
void initFor(double logicalDpi, double devicePixelRatio);

// 1 = 100 %, 2 = 125 %, 3 = 150 %, 4 = 200 % for a logical DPI.
int screenScaleForDpi(double logicalDpi);

int screenScale();
bool retina();
double retinaFactor();
int configScale();
int interfaceScale();

// A length written for 100 %, for the interface scale.
int scaled(int length);

// The font every text of the program's own widgets starts from.
QFont appFont();

// Besides the look: accessToken, the user's token for the application server,
// and appServerOrigin, that server's https origin ("https://host:port"), the
// only origin whose requests get the token and whose pages the script bridge
// answers.

// Every stored value: its type, getter name and setter suffix. The getter
// returns a copy; the setter is "set" followed by the suffix.
#define BROWSER_STYLE_VALUES(X) \
    X(QString, windowTitle, WindowTitle) \
    X(int, titleHeight, TitleHeight) \
    X(int, titleLeft, TitleLeft) \
    X(int, titleRight, TitleRight) \
    X(int, titleSkip, TitleSkip) \
    X(int, miniWidth, MiniWidth) \
    X(QBrush, titleBackground, TitleBackground) \
    X(QColor, shadowColor, ShadowColor) \
    X(QRect, windowsRect, WindowsRect) \
    X(bool, windowMaximized, WindowMaximized) \
    X(QSize, infoBoxSize, InfoBoxSize) \
    X(QMargins, infoBoxMargin, InfoBoxMargin) \
    X(QString, accessToken, AccessToken) \
    X(QString, appServerOrigin, AppServerOrigin) \
    X(bool, openOutsideButtonVisible, OpenOutsideButtonVisible) \
    X(bool, channelButtonVisible, ChannelButtonVisible) \
    X(bool, storeButtonVisible, StoreButtonVisible) \
    X(bool, shareButtonVisible, ShareButtonVisible) \
    X(QString, refreshText, RefreshText) \
    X(QString, collectText, CollectText) \
    X(QString, shareText, ShareText) \
    X(QString, channelText, ChannelText) \
    X(QString, openoutsideText, OpenoutsideText) \
    X(QString, webFileText, WebFileText) \
    X(QString, webFileBackText, WebFileBackText) \
    X(QString, webFileEmptyText, WebFileEmptyText) \
    X(QString, webFileFailedText, WebFileFailedText) \
    X(QString, webFileOpenInFolderText, WebFileOpenInFolderText) \
    X(QString, webFileRedownloadText, WebFileRedownloadText) \
    X(QString, webFileMissedText, WebFileMissedText) \
    X(QString, webFileRemoveAllText, WebFileRemoveAllText) \
    X(QString, webFileRemoveTipsText, WebFileRemoveTipsText) \
    X(QString, webFileRemoveAllTipsText, WebFileRemoveAllTipsText) \
    X(QString, infoBoxOk, InfoBoxOk) \
    X(QString, infoBoxCancel, InfoBoxCancel) \
    X(QString, infoBoxDelete, InfoBoxDelete) \
    X(QString, infoBoxClean, InfoBoxClean)

#define BROWSER_STYLE_DECLARE(Type, name, Name) \
    Type name();                                \
    void set##Name(const Type& value);
BROWSER_STYLE_VALUES(BROWSER_STYLE_DECLARE)
#undef BROWSER_STYLE_DECLARE

}  // namespace BrowserStyle
