#pragma once

#include <QString>
#include <QVector>

#include <functional>

class HistoryItem;
class QObject;
class QWidget;

// Calls from the toolkit to the layers above it (the main widget and the
// message history). Each does nothing until the application sets it.
struct GuiHooks {
    // Whether the main widget exists now.
    std::function<bool()> mainWidgetExists;
    std::function<void(HistoryItem *)> repaintHistoryItem;
    std::function<void(HistoryItem *)> historyItemResized;
    std::function<void(HistoryItem *)> recountDimensions;

    // The main window's global menu follows the selection of an input.
    std::function<void()> updateGlobalMenu;
    // How numbers of a calling code are grouped: the length of the code it
    // recognised, then the group lengths of the national number; empty when
    // unknown.
    std::function<QVector<int>(const QString &code)> phoneGroupLengths;
    // Closes the main window's layer and hides a visible photo viewer.
    std::function<void()> closeLayer;
    // The login screens' server search box, made but not shown yet; it has
    // the signals eServerSelected() and eServerSearching().
    std::function<QWidget *()> createEnterpriseBox;
    // Shows a box in the main window's layer, animated.
    std::function<void(QWidget *box)> showLayer;
    // The chosen server's name, its information made first when missing.
    std::function<QString()> enterpriseServerName;
    // The parent of a file dialog opened without one: the visible photo
    // viewer, else the main window; none without a main window.
    std::function<QWidget *()> fileDialogParent;
    // The working folder (ending in "/") and the program's folder.
    std::function<QString()> workingDir;
    std::function<QString()> exeDir;
    // The remembered dialog folder of the user settings, and writing it
    // there when it moved.
    std::function<QString()> storedDialogLastPath;
    std::function<void(const QString &path)> storeDialogLastPath;
};

GuiHooks &guiHooks();

// Helpers that skip an unset hook.
bool mainWidgetExists();
void repaintHistoryItem(HistoryItem *item);
void historyItemResized(HistoryItem *item);
void recountHistoryItem(HistoryItem *item);
void updateGlobalMenu();
QVector<int> phoneGroupLengths(const QString &code);
void closeLayer();
QString hookedWorkingDir();
QString hookedExeDir();

