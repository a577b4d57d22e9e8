#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Requests of group votes and reviews. Vote and review ids are the server's
// 64-bit ids throughout. Each returns the base64 text of its message; a
// visibility the schema does not know leaves its field out. Answers are
// read with readMessage(): MucVote*Response and MucReview*Response, and the
// cards inside chat messages, MucVoteMessageInfo and MucReviewMessageInfo.
namespace Xmpp {

// A file attached to a vote or review; one without a URL is not sent.
struct AttachmentPair {
    QString fileName;
    QString url;
};

// An item to be scored in a new review.
struct ReviewItem {
    QString name;
    QString maxScore;
};

// One's score for an item of a review.
struct ReviewScore {
    qint64 itemId = 0;
    QString score;
};

QByteArray buildMucVoteCreateRequest(const QString &group, const QString &subject,
                                     const QStringList &options, int maxOptionsPerVoter,
                                     int visibility, const QList<AttachmentPair> &attachments);
QByteArray buildMucVoteInfoListRequest(const QString &group);
QByteArray buildMucVoteInfoQueryRequest(const QString &group, quint64 voteId);
// Empty feedback is left out.
QByteArray buildMucVoteRequest(const QString &group, quint64 voteId, const QString &voter,
                               const QList<int> &optionIndexes, const QString &feedback);
QByteArray buildMucVoteCloseRequest(const QString &group, quint64 voteId);
QByteArray buildMucVoteDeleteRequest(const QString &group, quint64 voteId);

// Items are numbered from 0 in list order.
QByteArray buildMucReviewCreateRequest(const QString &group, const QString &subject,
                                       const QList<AttachmentPair> &attachments,
                                       const QList<ReviewItem> &items, int visibility);
QByteArray buildMucReviewInfoListRequest(const QString &group);
QByteArray buildMucReviewInfoQueryRequest(const QString &group, quint64 reviewId);
// Feedback is sent even when empty.
QByteArray buildMucReviewRequest(const QString &group, quint64 reviewId, const QString &reviewer,
                                 const QString &feedback, const QList<ReviewScore> &scores);
QByteArray buildMucReviewCloseRequest(const QString &group, quint64 reviewId);
QByteArray buildMucReviewDeleteRequest(const QString &group, quint64 reviewId);

}  // namespace Xmpp
