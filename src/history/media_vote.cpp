/*
 * Shows votes and reviews of a group as cards with a logo, a shortened subject and a separator
 * line, which open the poll on a click. PollMedia reads the fields from the message's JSON and
 * does the shared layout, painting and hit test. The derived classes supply the JSON keys and the
 * logo and set openLink_ in their constructors, since it needs the id that the base has read.
 * While painting, draw() calls drawBelowSubject() between the subject and the separator, where a
 * vote adds its options.
 */
#include "history/media_vote.h"

#include "app/media_setup.h"
#include "gui/image.h"
#include "gui/text/text_style.h"
#include "history/media_articles.h"
#include "history/shortened_text.h"
#include "history/media_common.h"
#include "history/message_links.h"
#include "lang/langtext.h"
#include "painting/scaled.h"
#include "style/style_constants.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

#include <cmath>
#include <map>

namespace {

constexpr int kSubjectCut = 100;
constexpr int kSubjectLines = 3;
// 2^53: from here on a JSON number no longer tells an id from its
// neighbour (2^53 + 1 reads as 2^53), so it names no vote for sure.
constexpr double kFirstInexactId = 9007199254740992.;

int iconSide() {
    return int(historyVoteIconSize);
}

int iconLeft() {
    return int(historyVoteIconLeft);
}

int subjectLeft() {
    return iconLeft() + iconSide() + int(historyVoteTextSkip);
}

// The separator's y below the icon row.
int separatorTop() {
    // The icon has the same padding above and below: an icon of 40 with a padding of 10 would put
    // the line at 60.
    return iconSide() + 2 * int(historyVotePaddingTop);
}

}  // namespace

// One image per logo for every poll message, made from the interface's
// picture on first use and, like the default avatars, never deleted.
Image* pollLogo(App::MediaPicture slot) {
    static auto* made = new std::map<int, Image*>;
    // A reference into the map, so the assignment below stores the image for later calls. When the
    // picture isn't there yet the entry stays null and the next call tries again.
    Image*& held = (*made)[int(slot)];
    if (!held) {
        const QPixmap* picture = App::mediaPicture(slot);
        if (!picture || picture->isNull()) {
            return nullptr;
        }
        held = new LocalImage(*picture, "PNG");
    }
    return held;
}

PollFields readPollFields(const QString& content, const char* idKey, const char* subjectKey) {
    // Text that is not a JSON object gives an empty object here, so the subject comes out empty
    // and the options take their default names.
    const QJsonObject object = QJsonDocument::fromJson(content.toUtf8()).object();
    PollFields fields;
    const QJsonValue id = object.value(QLatin1String(idKey));
    if (id.isDouble()) {
        const double value = id.toDouble();
        // Only a finite whole number below the limit becomes an id: 12 passes, while 12.5 and
        // 9007199254740992 leave fields.id at its initial value. The check comes before the cast
        // because converting a double outside the range of qint64 is undefined.
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < kFirstInexactId) {
            fields.id = qint64(value);
        }
    }
    // toString() gives an empty string for a value of another type. The cut bounds the text that
    // has to be laid out, however long the message is.
    fields.subject = object.value(QLatin1String(subjectKey)).toString().left(kSubjectCut);
    fields.option1 = object.value(QLatin1String("vote_option1")).toString();
    fields.option2 = object.value(QLatin1String("vote_option2")).toString();
    if (fields.option1.isEmpty()) {
        fields.option1 = langText(lng_group_vote_msg_option_1);
    }
    if (fields.option2.isEmpty()) {
        fields.option2 = langText(lng_group_vote_msg_option_2);
    }
    return fields;
}

PollMedia::PollMedia(const QString& groupId, const QString& content, const char* idKey, const char* subjectKey,
                     Image* icon, const StyleFont& subjectFont)
    : groupId_(groupId), content_(content), fields_(readPollFields(content, idKey, subjectKey)), icon_(icon) {
    // Has to be set before the subject is shortened, as subjectColumn() is derived from it.
    maxWidth = int(historyVoteWidth);
    // Shortened once, here: the text stays as long as the message.
    subjectText_ = shortenedText(fields_.subject, subjectFont, subjectColumn(), kSubjectLines, kSubjectCut, 1);
}

PollMedia::~PollMedia() = default;

int PollMedia::subjectColumn() const {
    return maxWidth - subjectLeft() - int(historyVotePaddingRight);
}

void PollMedia::measure(const HistoryItem* parent) {
    // Neither the subject nor the options enter the height, so cards differ only by the sender's
    // name. That is why the subject is limited to kSubjectLines.
    minHeight = separatorTop() + historyMsgNameFont->height + App::scaled(6) + MediaCommon::nameHeight(parent);
    height = minHeight;
}

void PollMedia::draw(QPainter& p, const HistoryItem* parent, bool selected, int w) const {
    // A negative w means the card's own width; in either case it stops at maxWidth.
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    const int H = height;
    const int top = MediaCommon::nameHeight(parent);
    MediaCommon::paintBubble(p, QRect(0, 0, W, H), MediaCommon::isOutgoing(parent), selected);
    MediaCommon::paintName(p, parent, int(historyMsgPadding.left()), W);
    // pollLogo() may have had no picture to give; the subject keeps its place all the same.
    if (icon_) {
        p.drawPixmap(iconLeft(), int(historyVotePaddingTop) + top, icon_->pixRounded(iconSide(), iconSide()));
    }
    p.setPen(historyMsgTextFg.pen());
    const int subjectTop = int(historyVoteTitleTop) + top;
    subjectText_.paint(p, subjectLeft(), subjectTop, W - subjectLeft() - int(historyVotePaddingRight));
    // The hook gets the top of the subject, not its end, so an override has to add the subject's
    // height itself.
    drawBelowSubject(p, W, subjectTop);
    p.fillRect(0, separatorTop() + top, W, 1, historyDocSeparatorFg.brush());
    if (parent) {
        parent->drawInfo(p, W, H, selected, 0, false);
    }
}

void PollMedia::getState(TextLinkPtr& link, int& cursor, int x, int y, const HistoryItem* parent, int w) const {
    const int W = qMin(w < 0 ? width : w, maxWidth);
    if (W < 1) {
        return;
    }
    // The name's link is tried first and ends the search, so a click on the sender does not open
    // the poll.
    if (TextLinkPtr sender = MediaCommon::nameLinkAt(parent, int(historyMsgPadding.left()), W, x, y)) {
        link = sender;
        return;
    }
    int top = MediaCommon::nameHeight(parent);
    if (MediaCommon::quotes(parent)) {
        top += parent->quoteHeight() + App::scaled(7);
    }
    if (x >= 0 && x < W && y >= top && y < height) {
        // The whole card below top is one link. Over the time the cursor changes as well, but the
        // link stays.
        link = openLink_;
        if (parent && parent->pointInTime(W, height, x, y, 0)) {
            cursor = HistoryItem::CursorTime;
        }
    }
}

HistoryVote::HistoryVote(const QString& groupId, const QString& content)
    : PollMedia(groupId, content, "vote_id", "vote_subject", pollLogo(App::MediaPicture::voteMsgLogo),
                historyVoteTitleFont) {
    openLink_ = std::make_shared<GroupVoteOpenLink>(groupId_, fields_.id);
    const int lineHeight = historyVoteTitleFont->height;
    // An empty subject counts as height 0, so the options then start at the subject's own top.
    subjectHeight_ = fields_.subject.isEmpty() ? 0 : subjectText_.heightForWidth(subjectColumn());
    // Full lines in the measured height: 34 at a line height of 17 gives 2. The qMax avoids
    // dividing by 0, and the result stays within 0..kSubjectLines.
    subjectLines_ = qBound(0, subjectHeight_ / qMax(lineHeight, 1), kSubjectLines);
    option1Text_.setText(historyVoteOptionFont, fields_.option1, plainRichTextOptions);
    option2Text_.setText(historyVoteOptionFont, fields_.option2, plainRichTextOptions);
}

QString HistoryVote::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_vote_sent), langText(lng_in_dlg_vote_recv), out, withName);
}

void HistoryVote::drawBelowSubject(QPainter& p, int W, int top) const {
    const int options = shownOptions();
    if (!options) {
        return;
    }
    const QPixmap* bullet = App::mediaPicture(App::MediaPicture::vote_msg_optioin);
    const int indent = int(historyVoteOptionIndent);
    const int bulletTop = int(historyVoteOptionBulletTop);
    // Kept at 1 or more, as a narrow card can leave nothing once the icon, paddings and indent are
    // taken off.
    const int textWidth = qMax(1, W - subjectLeft() - int(historyVotePaddingRight) - indent);
    int y = top + subjectHeight_;
    p.setPen(historyMsgTimeFg.pen());
    for (const RichText* option : {&option1Text_, &option2Text_}) {
        // With room for one option only the first is painted; the addresses tell the two apart.
        if (option == &option2Text_ && options < 2) {
            break;
        }
        // Without the bullet picture the text keeps its indent, so the rows line up either way.
        if (bullet) {
            p.drawPixmap(subjectLeft(), y + bulletTop, *bullet);
        }
        option->paintElided(p, subjectLeft() + indent, y + bulletTop - int(historyVoteOptionRaise), textWidth, 1);
        // The next option starts below the height of this one, while a long option is elided to a
        // single line.
        y += option->minHeight();
    }
}

// Uses the vote's title font and layout with its own keys, logo and link; option texts are still
// filled in by readPollFields(), from the defaults if the message has none.
HistoryReview::HistoryReview(const QString& groupId, const QString& content)
    : PollMedia(groupId, content, "review_id", "review_subject", pollLogo(App::MediaPicture::reviewMsgLogo),
                historyVoteTitleFont) {
    openLink_ = std::make_shared<GroupReviewOpenLink>(groupId_, fields_.id);
}

QString HistoryReview::previewPhrase(const QString& senderName, bool out, bool withName) const {
    return composePhrase(senderName, langText(lng_in_dlg_review_sent), langText(lng_in_dlg_review_recv), out,
                         withName);
}
