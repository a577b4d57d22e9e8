#pragma once

#include <QSharedPointer>
#include <QString>
#include <QVector>

namespace Xmpp {

// One field of a peer that holds the keyword: its label, its text, and the
// keyword's place in it (0 and 0 when only the pinyin form held it).
struct PeerSearchMatch {
    QString label;
    QString text;
    int start = 0;
    int end = 0;
};

struct PeerSearchResult {
    QString name;
    QVector<QSharedPointer<PeerSearchMatch>> matches;
};

using PeerSearchResultPtr = QSharedPointer<PeerSearchResult>;

}  // namespace Xmpp
