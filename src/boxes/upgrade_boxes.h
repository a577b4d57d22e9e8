#pragma once

#include "boxes/confirm_box.h"

#include <functional>

// A new version waits: its button runs the caller's action (the title
// bar's update button), by default the update's install and restart.
class UpgradeBox : public ConfirmBox {
    Q_OBJECT

public:
    explicit UpgradeBox(const QString &text = QString(), Action action = Action());
};

// The server refuses this version: the only way on is the upgrade, so the
// box has no cancel and closes only by its button, which quits for the
// update (or a restart when none is ready).
class ForceUpgradeBox : public ConfirmBox {
    Q_OBJECT

public:
    explicit ForceUpgradeBox(const QString &text = QString());

    void onCloseRequested() override;
};
