/*
 * Forwards toolkit calls to functions that the application stores in one shared GuiHooks object.
 * Each helper tests its hook before the call, because calling an empty std::function throws.
 */
#include "gui/gui_hooks.h"

GuiHooks &guiHooks() {
    static GuiHooks hooks;
    return hooks;
}

bool mainWidgetExists() {
    // False has two meanings here: the hook is unset, or it reports no main widget.
    return guiHooks().mainWidgetExists && guiHooks().mainWidgetExists();
}

void repaintHistoryItem(HistoryItem *item) {
    if (guiHooks().repaintHistoryItem) {
        guiHooks().repaintHistoryItem(item);
    }
}

void historyItemResized(HistoryItem *item) {
    if (guiHooks().historyItemResized) {
        guiHooks().historyItemResized(item);
    }
}

void recountHistoryItem(HistoryItem *item) {
    if (guiHooks().recountDimensions) {
        guiHooks().recountDimensions(item);
    }
}

void updateGlobalMenu() {
    if (guiHooks().updateGlobalMenu) {
        guiHooks().updateGlobalMenu();
    }
}

QVector<int> phoneGroupLengths(const QString &code) {
    // An unset hook gives the same empty list as an unknown calling code, so callers handle one
    // case.
    return guiHooks().phoneGroupLengths ? guiHooks().phoneGroupLengths(code) : QVector<int>();
}

void closeLayer() {
    if (guiHooks().closeLayer) {
        guiHooks().closeLayer();
    }
}

QString hookedWorkingDir() {
    return guiHooks().workingDir ? guiHooks().workingDir() : QString();
}

QString hookedExeDir() {
    return guiHooks().exeDir ? guiHooks().exeDir() : QString();
}
