#pragma once

#include <functional>

class HistoryItem;

// Calls from the toolkit to the layers above it (the main widget and the
// message history). Each does nothing until the application sets it.
struct GuiHooks {
    // Whether the main widget exists now.
    std::function<bool()> mainWidgetExists;
    std::function<void(HistoryItem *)> repaintHistoryItem;
    std::function<void(HistoryItem *)> historyItemResized;
    std::function<void(HistoryItem *)> recountDimensions;
};

GuiHooks &guiHooks();

// Helpers that skip an unset hook.
bool mainWidgetExists();
void repaintHistoryItem(HistoryItem *item);
void historyItemResized(HistoryItem *item);
void recountHistoryItem(HistoryItem *item);
