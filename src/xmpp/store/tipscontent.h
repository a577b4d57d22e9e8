#pragma once

#include <QString>

namespace Xmpp {

// The content of a tips message: one compact JSON object carried as UTF-8.
struct TipsContent {
    int type = 0;
    QString source;
    QString sourceNick;
    QString target;
    QString targetNick;
    bool sw = false;
    QString info;

    // Absent or mistyped members read as 0, empty or false; an unreadable
    // text gives the empty record. Always true.
    bool fromJson(const QString &text);
    QString toJson() const;
};

}  // namespace Xmpp
