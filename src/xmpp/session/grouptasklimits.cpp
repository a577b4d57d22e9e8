#include "xmpp/session/grouptasklimits.h"

#include <QRegularExpression>
#include <QSet>

namespace Xmpp {

using namespace GroupTaskLimits;

namespace {

QString subjectRefusal(const QString &subject)
{
    const int length = subject.trimmed().size();
    if (length < kSubjectMin || length > kSubjectMax)
        return QStringLiteral("subject of %1 characters, not %2 to %3").arg(length).arg(kSubjectMin).arg(kSubjectMax);
    return QString();
}

QString attachmentsRefusal(const QList<AttachmentPair> &attachments)
{
    int sent = 0;
    for (const AttachmentPair &pair : attachments)
        sent += pair.url.isEmpty() ? 0 : 1;
    if (sent > kAttachmentsMax)
        return QStringLiteral("%1 attachments, at most %2").arg(sent).arg(kAttachmentsMax);
    return QString();
}

QString feedbackRefusal(const QString &feedback)
{
    const int length = feedback.trimmed().size();
    if (length > kFeedbackMax)
        return QStringLiteral("feedback of %1 characters, at most %2").arg(length).arg(kFeedbackMax);
    return QString();
}

// Both bounds of a range, split at its one hyphen.
bool splitRange(const QString &range, QString *lower, QString *upper)
{
    const int hyphen = range.indexOf(QLatin1Char('-'));
    if (hyphen < 0 || range.indexOf(QLatin1Char('-'), hyphen + 1) >= 0)
        return false;
    *lower = range.left(hyphen);
    *upper = range.mid(hyphen + 1);
    return true;
}

bool isBoundNumber(const QString &text)
{
    // Anchored by \A and \z: "$" would also match before a final line break.
    static const QRegularExpression pattern(QStringLiteral("\\A(100|[0-9]{1,2})\\z"));
    return pattern.match(text).hasMatch();
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

}  // namespace

ScoreRangeForm scoreRangeForm(const QString &maxScore)
{
    QString lower, upper;
    if (!splitRange(maxScore, &lower, &upper))
        return ScoreRangeForm::None;
    if (isBoundNumber(lower) && isBoundNumber(upper))
        return lower.toInt() < upper.toInt() ? ScoreRangeForm::Numbers : ScoreRangeForm::None;
    if (lower.size() == 1 && upper.size() == 1 && isAsciiLetter(lower[0]) && isAsciiLetter(upper[0])
        && lower[0].isUpper() == upper[0].isUpper() && lower[0] != upper[0])
        return ScoreRangeForm::Letters;
    return ScoreRangeForm::None;
}

bool scoreFitsRange(const QString &maxScore, const QString &score)
{
    QString lower, upper;
    switch (scoreRangeForm(maxScore)) {
    case ScoreRangeForm::Numbers: {
        splitRange(maxScore, &lower, &upper);
        static const QRegularExpression whole(QStringLiteral("\\A[0-9]{1,3}\\z"));
        if (!whole.match(score).hasMatch())
            return false;
        const int value = score.toInt();
        return value >= lower.toInt() && value <= upper.toInt();
    }
    case ScoreRangeForm::Letters: {
        splitRange(maxScore, &lower, &upper);
        if (score.size() != 1)
            return false;
        const QChar low = qMin(lower[0], upper[0]);
        const QChar high = qMax(lower[0], upper[0]);
        return score[0] >= low && score[0] <= high;
    }
    case ScoreRangeForm::None:
        break;
    }
    return !score.isEmpty();
}

QString voteCreateRefusal(const QString &subject, const QStringList &options, int maxOptionsPerVoter,
                          const QList<AttachmentPair> &attachments)
{
    QString why = subjectRefusal(subject);
    if (!why.isEmpty())
        return why;
    if (options.size() < kOptionsMin || options.size() > kOptionsMax)
        return QStringLiteral("%1 options, not %2 to %3").arg(options.size()).arg(kOptionsMin).arg(kOptionsMax);
    QSet<QString> seen;
    for (const QString &option : options) {
        const QString text = option.trimmed();
        if (text.isEmpty() || text.size() > kOptionLengthMax)
            return QStringLiteral("an option of %1 characters, not 1 to %2").arg(text.size()).arg(kOptionLengthMax);
        if (seen.contains(text))
            return QStringLiteral("an option given twice");
        seen.insert(text);
    }
    if (maxOptionsPerVoter < 1 || maxOptionsPerVoter > options.size())
        return QStringLiteral("%1 options per voter, not 1 to %2").arg(maxOptionsPerVoter).arg(options.size());
    return attachmentsRefusal(attachments);
}

QString voteAnswerRefusal(const QList<int> &optionIndexes, const QString &feedback)
{
    if (optionIndexes.isEmpty() || optionIndexes.size() > kOptionsMax)
        return QStringLiteral("%1 chosen options, not 1 to %2").arg(optionIndexes.size()).arg(kOptionsMax);
    QSet<int> seen;
    for (int index : optionIndexes) {
        if (index < 0 || index >= kOptionsMax)
            return QStringLiteral("option index %1 out of range").arg(index);
        if (seen.contains(index))
            return QStringLiteral("option index %1 chosen twice").arg(index);
        seen.insert(index);
    }
    return feedbackRefusal(feedback);
}

QString reviewCreateRefusal(const QString &subject, const QList<AttachmentPair> &attachments,
                            const QList<ReviewItem> &items)
{
    QString why = subjectRefusal(subject);
    if (why.isEmpty())
        why = attachmentsRefusal(attachments);
    if (!why.isEmpty())
        return why;
    if (items.size() > kItemsMax)
        return QStringLiteral("%1 score items, at most %2").arg(items.size()).arg(kItemsMax);
    QSet<QString> seen;
    for (const ReviewItem &item : items) {
        const QString name = item.name.trimmed();
        if (name.isEmpty() || name.size() > kItemNameMax)
            return QStringLiteral("an item name of %1 characters, not 1 to %2").arg(name.size()).arg(kItemNameMax);
        if (seen.contains(name))
            return QStringLiteral("an item name given twice");
        seen.insert(name);
        if (scoreRangeForm(item.maxScore) == ScoreRangeForm::None)
            return QStringLiteral("an item whose range is neither two numbers nor two letters");
    }
    return QString();
}

QString reviewAnswerRefusal(const QString &feedback, const QList<ReviewScore> &scores)
{
    QString why = feedbackRefusal(feedback);
    if (!why.isEmpty())
        return why;
    if (scores.size() > kItemsMax)
        return QStringLiteral("%1 scores, at most %2").arg(scores.size()).arg(kItemsMax);
    if (scores.isEmpty() && feedback.trimmed().isEmpty())
        return QStringLiteral("a review without scores needs a comment");
    QSet<qint64> seen;
    for (const ReviewScore &score : scores) {
        if (score.score.trimmed().isEmpty())
            return QStringLiteral("an empty score for item %1").arg(score.itemId);
        if (seen.contains(score.itemId))
            return QStringLiteral("item %1 scored twice").arg(score.itemId);
        seen.insert(score.itemId);
    }
    return QString();
}

}  // namespace Xmpp
