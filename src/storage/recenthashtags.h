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

// Counts one use of the tag, trimmed (an empty tag counts nothing): a
// known tag gains a use, a new one enters with one use after the list was
// cut to 63 entries; either then moves up past the tags with no more uses.
// Once a count passes 16,384 every count is halved, a 1 staying 1.
void bumpRecentHashtag(HashtagList& list, const QString& tag);
// The list with every tag trimmed, empty ones dropped and repeats merged
// into the first, their uses summed (at most 65,535), in order of use.
HashtagList tidyHashtags(const HashtagList& list);

// Stores both lists; both empty removes the file.
void writeRecentHashtags();
// Loads both lists, tidied; only the first call of a process reads.
void readRecentHashtags();
// Empties both lists at log-out, when their file goes.
void forgetRecentHashtags();

}  // namespace Local
