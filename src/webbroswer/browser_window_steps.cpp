/*
 * Holds one pointer to the current steps and answers with a do-nothing object while it is null.
 */
#include "webbroswer/browser_window_steps.h"

namespace {

BrowserWindowSteps* current = nullptr;

}  // namespace

BrowserWindowSteps& browserWindowSteps() {
    static BrowserWindowSteps none;
    return current ? *current : none;
}

void setBrowserWindowSteps(BrowserWindowSteps* steps) {
    current = steps;
}
