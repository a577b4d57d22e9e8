#pragma once

#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "app/window_pages.h"
#include "support/dev_server.h"

class KWindow;
class IntroWidget;

// Failure messages show texts as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The main content until it is built: a blank page that says it exists.
class BlankMainPage : public QWidget, public App::WindowPage {
public:
    explicit BlankMainPage(QWidget* parent) : QWidget(parent) {}
    QWidget* pageWidget() override { return this; }
    void slideIn(const QPixmap&, bool) override {}
    void stopAnimation() override {}
    void setInnerFocus() override {}
};

// The messenger as its program puts it together, in this process: the
// application object over the real session, saved accounts, main window and
// login page, with a deployment file that points at one local organisation
// server for the test program. Each test starts signed out on the login
// page, with no saved account.
class LoginWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static KWindow* window();
    static IntroWidget* introPage();
    // The modal box the layer shows now, or null.
    static QWidget* shownBox();
    static QString shownBoxText();
    // Clicks the shown box's confirming button.
    static void confirmShownBox();
    static void signOut();
    // The login page's own route, as a user types it; true once the main
    // page shows.
    static bool signInOnThePage(const QString& account, const QString& password, bool remember);
    // The same typed and submitted, without waiting for its end.
    static bool submitOnThePage(const QString& account, const QString& password, bool remember);
    static void settle(int ms);

    static DevServer* server;
};
