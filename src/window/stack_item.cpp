/*
 * Removes entries from the back stack, handing ownership to the caller, and searches it from the
 * newest end.
 */
#include "window/stack_item.h"

std::unique_ptr<StackItem> PageStack::takeLast() {
    if (items_.empty()) {
        return nullptr;
    }
    std::unique_ptr<StackItem> last = std::move(items_.back());
    items_.pop_back();
    return last;
}

StackItemHistory* PageStack::lastHistory() const {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if ((*it)->kind() == StackItem::History) {
            // The cast relies on kind(): only StackItemHistory returns History.
            return static_cast<StackItemHistory*>(it->get());
        }
    }
    return nullptr;
}

void PageStack::clear() {
    // Resetting one by one fixes the order of deletion, which the vector's own clear() does not
    // promise.
    for (std::unique_ptr<StackItem>& item : items_) {
        item.reset();
    }
    items_.clear();
}
