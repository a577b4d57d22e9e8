#pragma once

#include "dialogs/dialog_row.h"

#include <QMetaType>
#include <QObject>

// Tells the views that keep a row pointer that a list deleted the row; they
// switch to `replacedBy`, which may be null. GUI thread.
class DialogRowEvents : public QObject {
    Q_OBJECT

public:
    static DialogRowEvents* instance();

signals:
    void dialogRowReplaced(DialogRow* row, DialogRow* replacedBy);
};

Q_DECLARE_METATYPE(DialogRow*)
