#pragma once

#include "webbroswer/browser_window_steps.h"

class MainWidget;

// The browser controller's steps on the signed-in window: the page's address
// or articles as messages, the forward choosers, a channel's profile, the
// window brought forward and its monitor's work area. The main widget owns
// them and puts them in force while it is the window's one. GUI thread.
class MainWidgetBrowserSteps : public BrowserWindowSteps {
public:
    explicit MainWidgetBrowserSteps(MainWidget* main) : main_(main) {}

    bool hasMainWidget() override;
    QString buildOutgoingMessage(const QString& peerName, const QString& text) override;
    QStringList storeArticleMessages(const QString& peerName, const QString& articleRecord) override;
    void showForwardText(const QString& text) override;
    void showShareArticle(const QString& articleRecord) override;
    void showPeerProfile(const QString& peerName) override;
    void raiseMainWindow() override;
    QRect workArea() override;

private:
    MainWidget* main_;
};
