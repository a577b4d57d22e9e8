#include "dialogs/dialog_row_events.h"

DialogRowEvents* DialogRowEvents::instance() {
    static DialogRowEvents events;
    static const int registered = qRegisterMetaType<DialogRow*>();
    (void)registered;
    return &events;
}
