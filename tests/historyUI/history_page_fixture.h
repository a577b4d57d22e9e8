#pragma once

#include "history_fixture.h"

#include "historyUI/history_widget.h"

#include <memory>

// The history fixture with a chat page of its own, shown at 720 × 520 once
// the test's data is in place; it goes before the store does.
class ChatPageTest : public HistoryTest {
protected:
    void TearDown() override {
        page.reset();
        HistoryTest::TearDown();
    }
    void showPage() {
        page = std::make_unique<HistoryWidget>(nullptr);
        page->resize(720, 520);
        page->show();
    }

    std::unique_ptr<HistoryWidget> page;
};
