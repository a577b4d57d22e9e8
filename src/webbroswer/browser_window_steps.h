#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// What the browser controller asks of the main window and the main widget:
// building messages for the cloud notes, the forward chooser, a channel's
// profile, bringing the window forward and the monitor it is on. The main
// window fills it; until then (and on the sign-in screens) every step does
// nothing and reports that nothing was made. GUI thread.
class BrowserWindowSteps {
public:
    virtual ~BrowserWindowSteps() = default;

    // The main widget exists (the user is signed in and it is shown).
    virtual bool hasMainWidget() { return false; }
    // Builds and sends a text message to the peer; the new message's id,
    // empty when none was built.
    virtual QString buildOutgoingMessage(const QString& peerName, const QString& text) {
        (void)peerName;
        (void)text;
        return QString();
    }
    // One article message per element of the article record (JSON array)
    // sent to the peer; the new ids in order.
    virtual QStringList storeArticleMessages(const QString& peerName, const QString& articleRecord) {
        (void)peerName;
        (void)articleRecord;
        return QStringList();
    }
    // The forward chooser for a text, or for an article record.
    virtual void showForwardText(const QString& text) { (void)text; }
    virtual void showShareArticle(const QString& articleRecord) { (void)articleRecord; }
    virtual void showPeerProfile(const QString& peerName) { (void)peerName; }
    // Restores a minimized main window (maximized when its saved position
    // says so) and activates it.
    virtual void raiseMainWindow() {}
    // The work area of the monitor nearest the main window; empty when
    // there is no main window.
    virtual QRect workArea() { return QRect(); }
};

// The steps in force: the ones set last, else steps that do nothing.
BrowserWindowSteps& browserWindowSteps();
// Not owned; null puts back the steps that do nothing.
void setBrowserWindowSteps(BrowserWindowSteps* steps);
