/*
 * Shows a popup list of group members or recent hashtags that match what is being typed, and
 * reports the picked row through the chosen signal. showMembers and showHashtags build the rows
 * and hand them to showRows, which selects the first, sizes the list and shows it, or closes it
 * when nothing matches. Painting, mouse and keys all work on the shared rows_ and selected_, so
 * hovering and the arrow keys move the same highlight. The position given to placeAbove is kept,
 * and showRows reuses it whenever the number of rows changes.
 */
#include "historyUI/mentions_dropdown.h"

#include "app/peer_photo.h"
#include "gui/scroll_area.h"
#include "historyUI/message_field.h"
#include "storage/recenthashtags.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"
#include "xmpp/model/user.h"
#include "xmpp/model/sessioncontext.h"
#include "xmpp/store/peerstore.h"

#include <QMouseEvent>
#include <QPainter>

// Draws the rows and turns mouse positions into row indexes; it holds no list state and reads the
// owner's. Mouse tracking lets the highlight follow the pointer with no button held.
class MentionsDropdown::Inner : public KWidget {
public:
    explicit Inner(MentionsDropdown* owner) : KWidget(nullptr), owner_(owner) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        const QRect clip = e->rect();
        p.fillRect(clip, windowBg.brush());
        const int rowHeight = int(chatMentionHeight);
        const QVector<Row>& rows = owner_->rows_;
        // Paints just the rows the clip touches: with rows of 40 pixels and a clip from y 50 to
        // 130, those are rows 1 to 3.
        const int first = qMax(0, clip.top() / rowHeight);
        const int last = qMin(int(rows.size()) - 1, clip.bottom() / rowHeight);
        const int textRight = width() - int(chatMentionScroll.thickness) - chatMentionPadding.right();
        p.setFont(chatMentionFont->font);
        for (int i = first; i <= last; ++i) {
            const Row& row = rows[i];
            const int top = i * rowHeight;
            const bool over = i == owner_->selected_;
            if (over) {
                p.fillRect(0, top, width(), rowHeight, chatMentionOverBg.brush());
            }
            int left = int(chatMentionTextLeft);
            if (!row.userName.isEmpty()) {
                const int photo = int(chatMentionPhotoSize);
                App::paintPeerPhoto(p, row.userName, chatMentionPadding.left(), top + (rowHeight - photo) / 2, photo,
                                    memberPhotoPlaceholder());
                left = 2 * chatMentionPadding.left() + photo;
            }
            const int baseline = top + int(chatMentionTextTop) + chatMentionFont->ascent;
            const int infoWidth = row.info.isEmpty() ? 0 : chatMentionFont->metrics.horizontalAdvance(row.info);
            // The info text keeps its full width at the right edge, and the title is elided into
            // what remains. The clamp to 0 covers an info text wider than the row.
            const int titleWidth = qMax(0, textRight - left - (infoWidth ? infoWidth + chatMentionPadding.left() : 0));
            p.setPen((over ? chatMentionNameOverColor : chatMentionNameColor).color());
            p.drawText(left, baseline, chatMentionFont->metrics.elidedText(row.title, Qt::ElideRight, titleWidth));
            if (infoWidth) {
                p.setPen((over ? chatMentionInfoOverColor : chatMentionInfoColor).color());
                p.drawText(textRight - infoWidth, baseline, row.info);
            }
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override { owner_->select(e->pos().y() / int(chatMentionHeight)); }
    void mousePressEvent(QMouseEvent* e) override {
        if (e->button() == Qt::LeftButton) {
            owner_->choose(e->pos().y() / int(chatMentionHeight));
        }
    }

private:
    MentionsDropdown* owner_;
};

MentionsDropdown::MentionsDropdown(QWidget* parent)
    : KWidget(parent), scroll_(new ScrollArea(this, chatMentionScroll)), inner_(std::make_unique<Inner>(this)) {
    scroll_->setWidget(inner_.get());
    hide();
}

// Defined here because deleting inner_ needs the complete Inner type.
MentionsDropdown::~MentionsDropdown() = default;

namespace {

bool containsFilter(const QString& text, const QString& filter) {
    return text.contains(filter, Qt::CaseInsensitive);
}

}  // namespace

// A member matches when the filter occurs anywhere, in any case, in the shown name, the username
// or the user's search name. An empty filter lists everyone but the current user; a null group
// yields no rows, which closes the list and returns false.
bool MentionsDropdown::showMembers(Xmpp::Group* group, const QString& filter) {
    QVector<Row> rows;
    if (group) {
        const QString self = Xmpp::Session::currentUsername();
        Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
        for (const QString& member : group->members()) {
            if (member.isEmpty() || member == self) {
                continue;
            }
            Xmpp::User* user = peers ? peers->user(member) : nullptr;
            const QString name = memberName(group, member);
            if (!filter.isEmpty() && !containsFilter(name, filter) && !containsFilter(member, filter) &&
                !(user && containsFilter(user->searchName(), filter))) {
                continue;
            }
            rows.push_back({QLatin1Char('@') + name, member, name, member});
        }
    }
    return showRows(rows);
}

bool MentionsDropdown::showHashtags(const QString& filter) {
    Local::readRecentHashtags();
    QVector<Row> rows;
    for (const auto& [tag, uses] : Local::recentHashtags()) {
        (void)uses;
        // Tags match by prefix in any case, but a tag already typed exactly is left out. That
        // comparison is case-sensitive, so typing "news" still offers "News".
        if (!tag.isEmpty() && tag.startsWith(filter, Qt::CaseInsensitive) && tag != filter) {
            rows.push_back({QLatin1Char('#') + tag, QString(), QLatin1Char('#') + tag, QString()});
        }
    }
    return showRows(rows);
}

bool MentionsDropdown::showRows(QVector<Row> rows) {
    rows_ = std::move(rows);
    if (rows_.isEmpty()) {
        close();
        return false;
    }
    selected_ = 0;
    // Sized here as well as in resizeEvent, since the popup's own size may not change: 6 and 10
    // rows are both capped at 4.5 rows high, and no resize event would follow.
    inner_->resize(width_, int(rows_.size() * chatMentionHeight));
    placeAbove(left_, bottom_, width_, available_);
    scroll_->scrollToY(0);
    show();
    raise();
    inner_->update();
    return true;
}

void MentionsDropdown::close() {
    rows_.clear();
    selected_ = -1;
    hide();
}

int MentionsDropdown::fullHeight() const {
    const double rowsHeight = rows_.size() * chatMentionHeight;
    // The half row at the cap hints that the list scrolls. With rows of 40 pixels, 10 rows and 300
    // available, the height is min(400, 300, 180) = 180.
    return int(qMin(qMin(rowsHeight, double(available_)), 4.5 * chatMentionHeight));
}

// The bottom edge stays fixed and the list grows upwards: bottom 500 with height 120 puts the top
// at 380.
void MentionsDropdown::placeAbove(int left, int bottom, int width, int availableHeight) {
    left_ = left;
    bottom_ = bottom;
    width_ = width;
    available_ = availableHeight;
    const int height = fullHeight();
    setGeometry(left, bottom - height, width, height);
}

void MentionsDropdown::resizeEvent(QResizeEvent*) {
    scroll_->setGeometry(rect());
    inner_->resize(width(), int(rows_.size() * chatMentionHeight));
}

// Takes the member's nick in the group, then the user's full name, then the username itself if
// both are empty once control characters are removed.
QString MentionsDropdown::memberName(const Xmpp::Group* group, const QString& member) {
    // Members pick their names, and a mention carries the name into the
    // message: a control character there would keep it from going out.
    QString name = group ? MessageField::withoutControls(group->memberNicks().value(member).toString()) : QString();
    Xmpp::XmppPeerStorage* peers = Xmpp::XmppPeerStorage::instance();
    Xmpp::User* user = peers ? peers->user(member) : nullptr;
    if (name.isEmpty() && user) {
        name = MessageField::withoutControls(user->fullName());
    }
    if (name.size() > kMaxNameLength) {
        // A name the server passes on may be of any length; the chip is one
        // character of the field and is spelled out in the message, so a
        // whole one would pass the field's length.
        int keep = kMaxNameLength;
        // Cutting after a high surrogate would leave half a character, so the cut moves one unit
        // back.
        if (name.at(keep - 1).isHighSurrogate()) {
            --keep;
        }
        name.truncate(keep);
    }
    return name.isEmpty() ? member : name;
}

QColor MentionsDropdown::memberPhotoPlaceholder() {
    QColor color = chatMentionInfoColor.color();
    color.setAlphaF(color.alphaF() * 0.3);
    return color;
}

// A hidden popup keeps its last geometry, hence the visibility test first.
bool MentionsDropdown::overlaps(const QRect& globalRect) const {
    return !isHidden() && QRect(mapToGlobal(QPoint(0, 0)), size()).intersects(globalRect);
}

void MentionsDropdown::select(int index) {
    if (index < 0 || index >= rows_.size() || index == selected_) {
        return;
    }
    selected_ = index;
    const int rowHeight = int(chatMentionHeight);
    const int top = index * rowHeight;
    // Scrolls just far enough to show the whole row. With rows of 40, a height of 180 and no
    // scroll, row 4 ends at 200, so the list scrolls to 20.
    if (top < scroll_->scrollTop()) {
        scroll_->scrollToY(top);
    } else if (top + rowHeight > scroll_->scrollTop() + height()) {
        scroll_->scrollToY(top + rowHeight - height());
    }
    inner_->update();
}

void MentionsDropdown::choose(int index) {
    if (index < 0 || index >= rows_.size()) {
        return;
    }
    // Copied, not referenced, because close() clears rows_ before the signal is sent. Closing
    // first also lets a receiver open the list again.
    const Row row = rows_[index];
    close();
    emit chosen(row.insert, row.userName);
}

// Returns true when the key was used here, so the caller can handle the others itself. Up and Down
// wrap around: of 3 rows, Up from row 0 goes to row 2.
bool MentionsDropdown::handleKey(int key) {
    if (isHidden() || rows_.isEmpty()) {
        return false;
    }
    switch (key) {
    case Qt::Key_Up:
        select(selected_ > 0 ? selected_ - 1 : int(rows_.size()) - 1);
        return true;
    case Qt::Key_Down:
        select(selected_ + 1 < rows_.size() ? selected_ + 1 : 0);
        return true;
    case Qt::Key_Enter:
    case Qt::Key_Return:
    case Qt::Key_Tab:
        choose(selected_);
        return true;
    case Qt::Key_Escape:
        close();
        return true;
    default:
        return false;
    }
}
