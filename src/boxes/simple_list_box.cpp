/*
 * Lists group members as painted rows and passes the chosen one to the main widget as the group's
 * new owner. The rows widget copies the display names on construction and keeps the index of the
 * row under the mouse, which moves and leaves update and painting reads. A left release goes
 * through the same hit test, then through the box's callback, which turns the row into a user id
 * for onGroupOwnerTransfer.
 */
#include "boxes/simple_list_box.h"

#include "app/app_registry.h"
#include "app/peer_photo.h"
#include "app/services.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <functional>

namespace {

// Painting, hit testing, the widget's height and rowRect all use this one sum, so they agree on
// where a row lies. Padding of 6 above and below a picture of 40 gives 52.
int rowHeight() {
    const QMargins &pad = baseListRowPadding;
    return pad.top() + int(baseListPhotoSize) + pad.bottom();
}

// The member rows: picture and name, the row under the mouse highlighted; a
// release over a row chooses it.
class MemberRows : public QWidget {
public:
    MemberRows(const QStringList &users, std::function<void(int)> chosen)
        : users_(users), chosen_(std::move(chosen)) {
        Xmpp::XmppPeerStorage *peers = Xmpp::XmppPeerStorage::instance();
        for (const QString &id : users_) {
            const Xmpp::User *user = peers ? peers->user(id) : nullptr;
            // A user who is unknown or has no display name is listed by id, so names_ keeps one
            // entry per user.
            names_ << (user && !user->displayName().isEmpty() ? user->displayName() : id);
        }
        // Without tracking, Qt sends moves only while a button is held, and the highlight would
        // not follow the mouse.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        resize(width(), int(users_.size()) * rowHeight());
    }

protected:
    void mouseMoveEvent(QMouseEvent *e) override { setOver(rowAt(e->pos())); }
    void leaveEvent(QEvent *) override { setOver(-1); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        const int row = rowAt(e->pos());
        if (e->button() == Qt::LeftButton && row >= 0) {
            chosen_(row);
        }
    }
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        const int height = rowHeight();
        const QMargins &pad = baseListRowPadding;
        const int photo = int(baseListPhotoSize);
        // The left padding counts twice, before the picture and between picture and name: 10 and
        // 40 put the name at 60.
        const int nameLeft = pad.left() + photo + pad.left();
        p.setFont(baseListNameFont->font);
        for (int i = qMax(0, e->rect().top() / height); i < users_.size() && i * height <= e->rect().bottom(); ++i) {
            const QRect row(0, i * height, width(), height);
            p.fillRect(row, (i == over_ ? baseListOverBgColor : windowBg).brush());
            // A grey disc until the picture arrived.
            App::paintPeerPhoto(p, users_[i], pad.left(), row.top() + pad.top(), photo, baseListOverBgColor.color());
            // Names come from the users themselves: drawn as they stand.
            p.setPen(baseRowNameColor->pen);
            const int room = width() - nameLeft - pad.right();
            p.drawText(QRect(nameLeft, row.top(), room, height), Qt::AlignLeft | Qt::AlignVCenter,
                       p.fontMetrics().elidedText(names_[i], Qt::ElideRight, room));
        }
    }

private:
    int rowAt(const QPoint &point) const {
        const int row = point.y() / rowHeight();
        return rect().contains(point) && row >= 0 && row < users_.size() ? row : -1;
    }
    void setOver(int row) {
        // Moves within one row change nothing, so they cause no repaint.
        if (row != over_) {
            over_ = row;
            update();
        }
    }
    QStringList users_, names_;
    std::function<void(int)> chosen_;
    int over_ = -1;
};

}  // namespace

SimpleListBox::SimpleListBox(const QString &title, const QStringList &users, const QString &group)
    : ItemListBox(int(baseBoxWidth), boxListScroll, title, langText(lng_cancel), baseBoxCancelButton), users_(users),
      group_(group) {
    setList(std::make_unique<MemberRows>(users_, [this](int row) { onGroupOwnerTransfer(users_.value(row)); }),
            rowHeight());
}

QRect SimpleListBox::rowRect(int index) const {
    return QRect(0, index * rowHeight(), list()->width(), rowHeight());
}

void SimpleListBox::onGroupOwnerTransfer(const QString &user) {
    App::MainWidgetSeam *widget = App::mainWidget();
    // With no main widget to close the layer, or no user to hand the group to, the box asks to be
    // closed itself.
    if (!widget || user.isEmpty()) {
        emit closed();
        return;
    }
    // The main widget closes the layer, and this box with it.
    widget->transferGroupOwner(group_, user);
}
