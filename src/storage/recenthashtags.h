#pragma once

#include <QPair>
#include <QString>
#include <QVector>

// The recently written hashtags with their use counts (list A feeds the
// chat view's drop-down; list B is kept and written back as read).
namespace Local {

using HashtagList = QVector<QPair<QString, quint16>>;

HashtagList& recentHashtags();
HashtagList& recentHashtagsExtra();

// Stores both lists; both empty removes the file.
void writeRecentHashtags();
// Loads both lists; only the first call of a process reads.
void readRecentHashtags();

}  // namespace Local
