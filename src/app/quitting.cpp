#include "app/quitting.h"

#include <QCoreApplication>

#include "app/app_registry.h"
#include "app/services.h"

namespace App {
namespace {

bool quittingFlag = false;

}  // namespace

bool quitting() {
    return quittingFlag;
}

void setQuitting() {
    quittingFlag = true;
}

void quit() {
    if (quittingFlag) {
        return;
    }
    quittingFlag = true;
    if (!app()) {
        return;
    }
    if (MainWindowSeam* window = mainWindow()) {
        window->quit();
    }
    QCoreApplication::exit(0);
}

void sendBotCommand(const QString&) {}

}  // namespace App
