/*
 * Lists the waiting friend requests and group applications and passes the user's answer to each on
 * to the manager. The requests are read once, in the constructor; from then on applications_ is
 * what counts, and the row widgets are built anew from it whenever an entry leaves. A click on a
 * link calls answer with the row's index, which tells the manager, drops the entry and rebuilds
 * the rows. Positions are worked out in resizeEvent, which is also called directly with null after
 * the rows or the height change.
 */
#include "boxes/application_inform_box.h"

#include "core/logs.h"
#include "gui/box_button.h"
#include "gui/link_button.h"
#include "gui/scroll_area.h"
#include "lang/langfunctions.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/session/xmppmanager.h"
#include "xmpp/store/peerstore.h"

#include <QEvent>
#include <QPainter>

namespace {

// Without a peer store, for an unknown user or for an empty display name the given string itself
// is returned, so the row still tells who asks.
QString userName(const QString &user) {
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    const Xmpp::User *known = peers ? peers->user(user) : nullptr;
    return known && !known->displayName().isEmpty() ? known->displayName() : user;
}

QString groupName(const QString &group) {
    Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
    const Xmpp::Group *known = peers ? peers->group(group) : nullptr;
    return known && !known->nickname().isEmpty() ? known->nickname() : group;
}

// One application: its two lines (who and what) painted, the links placed
// by the box.
class ApplicationRow : public QWidget {
public:
    // Only the height is final here; the box's resizeEvent sets the width and places the links.
    ApplicationRow(QWidget *parent, QString head, QString text)
        : QWidget(parent), head_(std::move(head)), text_(std::move(text)) {
        resize(width(), int(boxLabelsRowHeight));
    }
    // Null until rebuildRows sets them. Painting copes with a null accept link, but the box's
    // resizeEvent uses both unchecked, so they must be set before the next layout.
    LinkButton *accept = nullptr;
    LinkButton *refuse = nullptr;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        // The text stops a gap short of the accept link: with the link at x 260 and a gap of 10,
        // both lines are cut to 250 pixels.
        const int room = (accept ? accept->x() : width()) - int(boxPeerNameSkip);
        const int half = height() / 2;
        // Names and texts come from peers: drawn as they stand.
        p.setFont(baseBoxFont->font);
        p.setPen(boxPlainTitleFg->pen);
        // The head sits at the bottom of the upper half and the text at the top of the lower one,
        // so the two lines meet in the middle of the row.
        p.drawText(QRect(0, 0, room, half), Qt::AlignLeft | Qt::AlignBottom,
                   p.fontMetrics().elidedText(head_, Qt::ElideRight, room));
        p.setFont(boxErrorFont->font);
        p.setPen(boxArticleDigestFg->pen);
        p.drawText(QRect(0, half, room, half), Qt::AlignLeft | Qt::AlignTop,
                   p.fontMetrics().elidedText(text_, Qt::ElideRight, room));
        p.fillRect(0, height() - int(baseLineWidth), width(), int(baseLineWidth), boxLabelsRowBgOver.brush());
    }

private:
    QString head_, text_;
};

}  // namespace

ApplicationInformBox::ApplicationInformBox()
    : AbstractBox(int(baseBoxWideWidth)), scroll_(new ScrollArea(this, boxScroll)),
      done_(new BoxButton(this, langText(lng_box_ok), baseBoxButton)) {
    connect(done_, &Button::clicked, this, &ApplicationInformBox::onCloseRequested);
    collect();
    rebuildRows();
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    // Half the list height whatever the number of entries, so the box keeps its size while
    // answered rows leave and the scroll area takes up the difference.
    setMaxHeight(int(baseBoxTitleHeight) + pad.top() + int(boxMaxListHeight) / 2 + buttons.top() + done_->height() +
                 buttons.bottom());
    // rebuildRows has laid the box out already, but at the height before setMaxHeight; the second
    // pass puts everything in its final place before the picture is taken.
    resizeEvent(nullptr);
    prepareSnapshot();
}

// Members go before the QWidget base deletes its children, so rows_ is destroyed first and takes
// itself out of the scroll area.
ApplicationInformBox::~ApplicationInformBox() = default;

// Friend requests come first, then the group applications, each part in the key order of its map.
// Without a manager the list stays empty.
void ApplicationInformBox::collect() {
    applications_.clear();
    const Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (!manager) {
        return;
    }
    const QMap<QString, QString> friends = manager->friendRequests();
    for (auto i = friends.cbegin(); i != friends.cend(); ++i) {
        applications_.push_back({i.key(), QString(), i.value()});
    }
    const auto lists = manager->groupApplicationLists();
    for (auto group = lists.cbegin(); group != lists.cend(); ++group) {
        // Each record maps requesters to their texts: a group with one record of two requesters
        // gives two entries that share the group's key.
        for (const QMap<QString, QString> &record : group.value()) {
            for (auto requester = record.cbegin(); requester != record.cend(); ++requester) {
                applications_.push_back({requester.key(), group.key(), requester.value()});
            }
        }
    }
}

// findChildren returns the rows in the order rebuildRows created them, which is the order of
// applications_, so one index serves both. An index past the last row gives null.
LinkButton *ApplicationInformBox::acceptLink(int row) const {
    const auto rows = rows_ ? rows_->findChildren<ApplicationRow *>(QString(), Qt::FindDirectChildrenOnly)
                            : QList<ApplicationRow *>();
    return row < rows.size() ? rows[row]->accept : nullptr;
}

LinkButton *ApplicationInformBox::refuseLink(int row) const {
    const auto rows = rows_ ? rows_->findChildren<ApplicationRow *>(QString(), Qt::FindDirectChildrenOnly)
                            : QList<ApplicationRow *>();
    return row < rows.size() ? rows[row]->refuse : nullptr;
}

// An empty group marks a friend request, and that decides which manager calls are used. A friend
// request the manager still holds afterwards keeps its row and sets the error; a group answer is
// not checked this way, and its row leaves at once.
void ApplicationInformBox::answer(int row, bool accept) {
    if (row < 0 || row >= applications_.size()) {
        return;
    }
    const Application application = applications_[row];
    Xmpp::XmppManager *manager = Xmpp::XmppManager::instance();
    if (application.group.isEmpty()) {
        if (accept) {
            manager->acceptSubscription(application.user, QString(), true);
        } else {
            manager->refuseSubscription(application.user, QString());
        }
        // The answer is a presence that goes out only while the stream is
        // up; the manager drops the request once it was answered, and one it
        // still holds must stay offered, not leave as if the requester had
        // been told.
        if (manager->hasFriendRequest(application.user)) {
            LOG_WARNING(QStringLiteral("friend request answer not sent"));
            error_ = langText(lng_velk_error_server_tiemout);
            update();
            return;
        }
    } else {
        // Here the key is the group and the value the requester, unlike the records read in
        // collect, where the requester is the key.
        const QMap<QString, QString> record{{application.group, application.user}};
        if (accept) {
            manager->acceptJoinRequest(record);
        } else {
            manager->rejectJoinRequest(record);
        }
    }
    error_.clear();
    applications_.removeAt(row);
    // The links hold the index they were built with, so they must be made anew: after row 1 of
    // three is answered, the old row 2 becomes row 1 and its links have to say 1.
    rebuildRows();
    update();
}

void ApplicationInformBox::rebuildRows() {
    // Replacing the container deletes the former one together with its rows and links.
    rows_ = std::make_unique<QWidget>();
    const int rowHeight = int(boxLabelsRowHeight);
    for (int i = 0; i < applications_.size(); ++i) {
        const Application &application = applications_[i];
        const QString head = application.group.isEmpty()
                                 ? userName(application.user) + QLatin1Char(' ') +
                                       langText(lng_box_inform_user_subscription)
                                 : userName(application.user) + QStringLiteral(" → ") + groupName(application.group);
        auto *row = new ApplicationRow(rows_.get(), head, lng_box_inform_user_sub_reason(lt_reason_tag, application.text));
        row->accept = new LinkButton(row, langText(application.group.isEmpty() ? lng_box_accept
                                                                                : lng_profile_application_accept),
                                     baseLinkButton);
        row->refuse = new LinkButton(row, langText(application.group.isEmpty() ? lng_box_ignore
                                                                                : lng_profile_application_reject),
                                     baseLinkButton);
        connect(row->accept, &Button::clicked, this, [this, i] { answer(i, true); });
        connect(row->refuse, &Button::clicked, this, [this, i] { answer(i, false); });
        // A filter belongs to one object, so newly built links need it installed again.
        row->accept->installEventFilter(this);
        row->refuse->installEventFilter(this);
        row->move(0, i * rowHeight);
    }
    rows_->resize(scroll_->width(), int(applications_.size()) * rowHeight);
    scroll_->setWidget(rows_.get());
    resizeEvent(nullptr);
}

// With a null event only the layout runs and the base class is not told. The scroll area gets what
// is left between the title and the button line, never less than zero.
void ApplicationInformBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    const QMargins &pad = baseBoxPadding;
    const QMargins &buttons = baseBoxButtonPadding;
    const int top = int(baseBoxTitleHeight) + pad.top();
    const int bottom = height() - buttons.bottom() - done_->height() - buttons.top();
    scroll_->setGeometry(pad.left(), top, width() - pad.left() - pad.right(), qMax(0, bottom - top));
    if (rows_) {
        rows_->resize(scroll_->width(), rows_->height());
        for (ApplicationRow *row : rows_->findChildren<ApplicationRow *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The scroll bar's width is kept free so that it doesn't cover the links.
            row->resize(rows_->width() - int(boxScroll.thickness), row->height());
            // Laid out from the right: in a row 400 wide, a refuse link of 60 starts at 340, and
            // with a gap of 10 an accept link of 70 starts at 260.
            row->refuse->move(row->width() - row->refuse->width(), (row->height() - row->refuse->height()) / 2);
            row->accept->move(row->refuse->x() - int(boxPeerNameSkip) - row->accept->width(), row->refuse->y());
        }
    }
    placeButtons(done_, nullptr);
}

bool ApplicationInformBox::eventFilter(QObject *watched, QEvent *e) {
    // The answered row leaves and the next one moves up under the pointer,
    // where a double click's second press would answer it unseen: only the
    // first click of a double click counts.
    if (e->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    return AbstractBox::eventFilter(watched, e);
}

void ApplicationInformBox::paintEvent(QPaintEvent *) {
    QPainter p(this);
    if (paintBackground(p)) {
        return;
    }
    paintTitle(p, langText(lng_box_inform_title));
    if (error_.isEmpty()) {
        return;
    }
    // On the buttons' line, left of Done.
    const int left = baseBoxPadding.left();
    const QRect line(left, done_->y(), done_->x() - left - baseBoxButtonPadding.left(), done_->height());
    p.setFont(boxErrorFont->font);
    p.setPen(boxErrorFg->pen);
    p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter,
               p.fontMetrics().elidedText(error_, Qt::ElideRight, line.width()));
}
