#pragma once

#include "xmpp/codec/votecodecs.h"

#include <QList>
#include <QString>
#include <QStringList>

// What a member's client may ask of a group vote or review. Each check
// returns an empty text when the request may go, else why it may not (for
// the one log line of a refused request). Texts are compared trimmed, as
// they are sent.
namespace Xmpp {

namespace GroupTaskLimits {
constexpr int kSubjectMin = 2;
constexpr int kSubjectMax = 1000;
constexpr int kOptionsMin = 2;
constexpr int kOptionsMax = 15;
constexpr int kOptionLengthMax = 100;
constexpr int kAttachmentsMax = 5;
constexpr int kFeedbackMax = 300;
constexpr int kItemsMax = 20;
constexpr int kItemNameMax = 20;
}  // namespace GroupTaskLimits

QString voteCreateRefusal(const QString &subject, const QStringList &options, int maxOptionsPerVoter,
                          const QList<AttachmentPair> &attachments);
// The vote's own options are the server's to check; here only what any
// answer must be: 1 to kOptionsMax distinct indexes that can exist.
QString voteAnswerRefusal(const QList<int> &optionIndexes, const QString &feedback);
QString reviewCreateRefusal(const QString &subject, const QList<AttachmentPair> &attachments,
                            const QList<ReviewItem> &items);
// One score per item at most, none empty; a review without scores needs
// a comment.
QString reviewAnswerRefusal(const QString &feedback, const QList<ReviewScore> &scores);

// The two forms of a score range: "lower-upper" with whole numbers 0 to
// 100 and lower < upper, or two different letters of one case in either
// order. Anything else is no range.
enum class ScoreRangeForm { None, Numbers, Letters };
ScoreRangeForm scoreRangeForm(const QString &maxScore);
// Whether score is admissible for an item with that range: a whole number
// within numeric bounds, one letter within letter bounds, or for any other
// range text a non-empty score.
bool scoreFitsRange(const QString &maxScore, const QString &score);

}  // namespace Xmpp
