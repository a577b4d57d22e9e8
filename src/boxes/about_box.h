#pragma once

#include "boxes/confirm_box.h"

// The program's name over its version, and one button that closes it; the
// title bar's About entry opens it.
class AboutBox : public ConfirmBox {
    Q_OBJECT

public:
    AboutBox();
};
