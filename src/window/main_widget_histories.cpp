// The main widget's share of the chat histories. They come with the
// message history; until it is built here each of these steps is skipped,
// so that an incoming message, a receipt or a reload changes no history.
#include "window/main_widget.h"

#include "app/services.h"

QString MainWidget::addToHistory(Xmpp::Message*) {
    return QString();
}

void MainWidget::ensureHistory(const QString&) {}

void MainWidget::bringHistoryUp(const QString&) {}

void MainWidget::setHistoryUnread(const QString&, int) {}

void MainWidget::emptyHistory(const QString&) {}

void MainWidget::historyAfterRemoval(const QString&) {}

void MainWidget::clearHistories() {
    if (App::HistorySeam* history = App::services().history) {
        history->clearAll();
    }
}

App::MessageItem* MainWidget::rebuildItem(const QString&, const QString&, Xmpp::Message*) {
    return nullptr;
}

void MainWidget::refreshMessageItem(const QString&, const QString&) {}

// The readers' box comes with the general boxes.
void MainWidget::showGroupReaders(const QString&, int, const QStringList&, const QStringList&) {}
