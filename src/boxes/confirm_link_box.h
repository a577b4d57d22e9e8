#pragma once

#include "boxes/confirm_box.h"

#include <QUrl>

// Asks before a hidden link opens: the whole address shows as plain text,
// in the form the browser gets it, and only the confirmation opens it (with
// the system's handler, or through open when one is given).
class ConfirmLinkBox : public ConfirmBox {
    Q_OBJECT

public:
    explicit ConfirmLinkBox(const QString &url, Action open = Action());

    QString url() const { return url_; }

public slots:
    void onOpenLink();

private:
    QString url_;
};
