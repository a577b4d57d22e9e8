#pragma once

#include "historyUI/history_widget.h"
#include "main_widget_fixture.h"
#include "storage/settingsvalues.h"
#include "window/kwindow.h"
#include "window/main_widget.h"

// The signed-in main widget with the real chat page, outside the security
// mode; the window's layer is closed after each test.
class ChatPageTest : public MainWidgetTest {
protected:
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        securityWas_ = Local::settings().securityMode;
        Local::settings().securityMode = false;
    }
    void TearDown() override {
        window()->hideLayer(true);
        Local::settings().securityMode = securityWas_;
        MainWidgetTest::TearDown();
    }
    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }

    bool securityWas_ = false;
};
