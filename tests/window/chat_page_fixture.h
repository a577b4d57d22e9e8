#pragma once

#include "historyUI/history_widget.h"
#include "main_widget_fixture.h"
#include "storage/settingsvalues.h"
#include "window/kwindow.h"
#include "window/main_widget.h"

// The signed-in main widget with the real chat page, outside the security
// mode unless asked; the window's layer is closed after each test.
class ChatPageTest : public MainWidgetTest {
protected:
    explicit ChatPageTest(bool securityMode = false) : securityMode_(securityMode) {}
    static void SetUpTestSuite() {
        MainWidgetTest::SetUpTestSuite();
        HistoryUI::installChatPage();
    }
    void SetUp() override {
        MainWidgetTest::SetUp();
        securityWas_ = Local::settings().securityMode;
        Local::settings().securityMode = securityMode_;
    }
    void TearDown() override {
        window()->hideLayer(true);
        Local::settings().securityMode = securityWas_;
        MainWidgetTest::TearDown();
    }
    static HistoryWidget* page() { return dynamic_cast<HistoryWidget*>(mainWidget()->historyWidget()); }

    const bool securityMode_;
    bool securityWas_ = false;
};
