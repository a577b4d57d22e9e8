/*
 * Shows in two columns which members have read or burnt a message and which have not. The
 * constructor does all the work: it removes repeated members, turns account names into shown
 * names, counts them for the headings and builds the scrolled columns. The headings are painted by
 * the box itself and stay in place while the names scroll, so both must split the width alike.
 */
#include "boxes/members_read_box.h"

#include "gui/box_button.h"
#include "gui/scroll_area.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/message.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QPaintEvent>
#include <QPainter>
#include <QSet>

namespace {

// The member's name as the user knows it; the account name when the peer
// store holds no one of that name.
QStringList shownNames(const QStringList &members) {
    QStringList names;
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    for (const QString &member : members) {
        const Xmpp::User *user = peers ? peers->user(member) : nullptr;
        const QString name = user ? user->displayName() : QString();
        // Each member gives exactly one entry, in the same order, so the size of the result serves
        // as the count in the heading.
        names << (name.isEmpty() ? member : name);
    }
    return names;
}

// The members of the list in their order, each once and none of `taken`.
// The server builds the lists: a member repeated would be counted again,
// and one who read a message has read it, whatever the unread list says.
QStringList distinctMembers(const QStringList &members, const QStringList &taken = QStringList()) {
    // Starting with the taken names treats them as already seen: a, b, a, c with c taken gives a,
    // b.
    QSet<QString> seen(taken.cbegin(), taken.cend());
    QStringList kept;
    for (const QString &member : members) {
        if (!seen.contains(member)) {
            seen.insert(member);
            kept << member;
        }
    }
    return kept;
}

// The two columns of names, painted one row each.
class NameColumns : public QWidget {
public:
    NameColumns(QWidget *parent, const QStringList &left, const QStringList &right)
        : QWidget(parent), left_(left), right_(right) {
        // Only the height counts here, as the box sets the width later. The longer column decides
        // it: 3 names beside 5 give 5 rows, and two empty lists give 0.
        resize(width(), int(qMax(left_.size(), right_.size())) * int(boxCategoryRowHeight));
    }

protected:
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.setFont(baseBoxFont->font);
        p.setPen(boxPlainTitleFg->pen);
        const int row = int(boxCategoryRowHeight), half = width() / 2;
        // Paints only the rows the exposed rectangle touches: with rows of 30, a rectangle from 65
        // to 130 covers rows 2 to 4.
        const int first = qMax(0, e->rect().top() / row), last = e->rect().bottom() / row;
        for (int i = first; i <= last; ++i) {
            for (int column = 0; column < 2; ++column) {
                const QStringList &names = column ? right_ : left_;
                // The columns may differ in length, and the last row can lie past the end of both.
                if (i < names.size()) {
                    // The skip on the right keeps a long name in the left column from touching the
                    // right one.
                    const QRect cell(column * half, i * row, half - int(boxPeerNameSkip), row);
                    p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter,
                               p.fontMetrics().elidedText(names[i], Qt::ElideRight, cell.width()));
                }
            }
        }
    }

private:
    QStringList left_, right_;
};

}  // namespace

// Repeats are removed by account name before the names are looked up, because two members may
// share a display name and must both stay. Readers are taken out of the unread list: a and b read
// with b and c unread gives counts of 2 and 1.
MembersReadGroupMessageBox::MembersReadGroupMessageBox(const QString &groupName, int burnType,
                                                       const QStringList &unreadMembers,
                                                       const QStringList &readMembers)
    : AbstractBox(int(baseBoxWideWidth)), groupName_(groupName),
      done_(shownNames(distinctMembers(readMembers))),
      notDone_(shownNames(distinctMembers(unreadMembers, readMembers))), scroll_(new ScrollArea(this, boxScroll)),
      ok_(new BoxButton(this, langText(lng_box_ok), baseBoxButton)) {
    // Every other burn type gets the wording for read and unread.
    const bool burnt = burnType == Xmpp::Message::BurnShould;
    doneTitle_ = QStringLiteral("%1 (%2)").arg(langText(burnt ? lng_burn_message_members : lng_read_message_members))
                     .arg(done_.size());
    notDoneTitle_ =
        QStringLiteral("%1 (%2)").arg(langText(burnt ? lng_not_burn_message_members : lng_unread_message_members))
            .arg(notDone_.size());
    // The heading keeps the name passed in unless the store knows the group and it has a nickname.
    if (Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance()) {
        if (const Xmpp::Group *group = peers->group(groupName)) {
            if (!group->nickname().isEmpty()) {
                groupName_ = group->nickname();
            }
        }
    }
    columns_ = std::make_unique<NameColumns>(scroll_, done_, notDone_);
    scroll_->setWidget(columns_.get());
    connect(ok_, &Button::clicked, this, &MembersReadGroupMessageBox::onCloseRequested);
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    // Short lists make a short box; from half the list boxes' height on, the names scroll. The
    // extra row added below is for the column headings.
    const int listHeight = qMin(columns_->height(), int(boxMaxListHeight) / 2);
    setMaxHeight(int(baseBoxTitleHeight) + pad.top() + int(boxCategoryRowHeight) + listHeight + buttons.top() +
                 ok_->height() + buttons.bottom());
    // Gives the scroll area and the columns their sizes, which the snapshot on the next line
    // needs.
    resizeEvent(nullptr);
    prepareSnapshot();
}

MembersReadGroupMessageBox::~MembersReadGroupMessageBox() = default;

void MembersReadGroupMessageBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    // Starts one row lower than the padding, leaving the strip where paintEvent draws the
    // headings.
    const int top = int(baseBoxTitleHeight) + pad.top() + int(boxCategoryRowHeight);
    const int bottom = height() - buttons.bottom() - ok_->height() - buttons.top();
    scroll_->setGeometry(pad.left(), top, width() - pad.left() - pad.right(), qMax(0, bottom - top));
    // The columns follow the scroll area's width but keep the height their names need.
    if (QWidget *columns = scroll_->widget()) {
        columns->resize(scroll_->width(), columns->height());
    }
    placeButtons(ok_, nullptr);
}

void MembersReadGroupMessageBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    // When this returns true, the title and headings are not drawn in this pass.
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, groupName_);
    const QMargins &pad = baseBoxPadding;
    // The scroll area has this same inner width, so its columns split at the same point: 400 gives
    // 200 here and in NameColumns, and each heading stands over its names.
    const int half = (width() - pad.left() - pad.right()) / 2;
    const QRect heads(pad.left(), int(baseBoxTitleHeight) + pad.top(), half, int(boxCategoryRowHeight));
    p.setFont(baseBoxTitleFont->font);
    p.setPen(boxPlainTitleFg->pen);
    p.drawText(heads, Qt::AlignLeft | Qt::AlignVCenter, doneTitle_);
    p.drawText(heads.translated(half, 0), Qt::AlignLeft | Qt::AlignVCenter, notDoneTitle_);
}
