/*
 * Lays a group's members out as a scrolled grid of equal tiles and reports the one pressed.
 * showMembers fills members_ and names_, two lists kept in step by index, then sets the width,
 * from which layoutGrid derives columns, rows and the panel's height. The inner grid holds no copy
 * of the lists: it paints, hovers and picks through the owner's tileRect and indexAt, so what is
 * drawn and what is hit agree. The panel itself takes the focus and turns keys into scrolling or
 * closing.
 */
#include "historyUI/group_member_dropdown.h"

#include "app/peer_photo.h"
#include "gui/scroll_area.h"
#include "historyUI/mentions_dropdown.h"
#include "style/style_constants.h"
#include "xmpp/model/group.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>

namespace {

int cellWidth() {
    return int(chatMemberCellWidth);
}

int cellHeight() {
    return int(chatMemberCellHeight);
}

// The photo fills the tile's width inside its padding, leaving room below
// for one line of the name.
int photoSize() {
    const int across = cellWidth() - int(chatMemberCellPaddingLeft) - int(chatMemberCellPaddingRight);
    const int down = cellHeight() - 2 * int(chatMemberCellPaddingTop) - int(chatMemberCellPaddingBottom) -
                     chatMentionFont->height;
    // The photo is square, so the tighter limit decides: across 70 and down 60 give 60, which
    // paintEvent centres in the tile. The floor of 1 covers a style whose paddings eat up the
    // cell.
    return qMax(1, qMin(across, down));
}

}  // namespace

class GroupMemberDropdown::Grid : public KWidget {
public:
    explicit Grid(GroupMemberDropdown* owner) : KWidget(nullptr), owner_(owner) {
        // Without tracking, Qt sends moves only while a button is held, and the hover would not
        // follow the pointer.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        QPainter p(this);
        p.fillRect(e->rect(), windowBg.brush());
        p.setFont(chatMentionFont->font);
        const int photo = photoSize();
        const int nameWidth = cellWidth() - int(chatMemberCellPaddingLeft) - int(chatMemberCellPaddingRight);
        // Only the rows the repaint reaches: a large group has thousands.
        const int perRow = owner_->columns();
        // Both bounds are whole rows. With cells 100 high and 4 per row, a repaint from y 250 to
        // 449 starts at 2 * 4 = 8 and ends before (4 + 1) * 4 = 20, or at the list's end if that
        // comes first.
        const int first = qMax(0, e->rect().top() / cellHeight()) * perRow;
        const int end = qMin(int(owner_->members_.size()), (e->rect().bottom() / cellHeight() + 1) * perRow);
        for (int i = first; i < end; ++i) {
            const QRect tile = owner_->tileRect(i);
            if (i == hovered_) {
                p.fillRect(tile, chatMentionOverBg.brush());
            }
            const int photoTop = tile.top() + int(chatMemberCellPaddingTop);
            App::paintPeerPhoto(p, owner_->members_[i], tile.left() + (tile.width() - photo) / 2, photoTop, photo,
                                MentionsDropdown::memberPhotoPlaceholder());
            const QString name =
                chatMentionFont->metrics.elidedText(owner_->names_[i], Qt::ElideRight, nameWidth);
            p.setPen((i == hovered_ ? chatMentionNameOverColor : chatMentionNameColor).color());
            p.drawText(QRect(tile.left(), photoTop + photo + int(chatMemberCellPaddingTop), tile.width(),
                             chatMentionFont->height),
                       Qt::AlignHCenter | Qt::AlignTop, name);
        }
    }
    void mouseMoveEvent(QMouseEvent* e) override { hover(owner_->indexAt(e->pos())); }
    void leaveEvent(QEvent*) override { hover(-1); }
    void mousePressEvent(QMouseEvent* e) override {
        const int index = e->button() == Qt::LeftButton ? owner_->indexAt(e->pos()) : -1;
        if (index >= 0) {
            emit owner_->memberChosen(owner_->members_[index]);
        }
    }

public:
    // Resets the index without a repaint, which showMembers asks for itself. An index left from
    // the previous list would highlight an unrelated member.
    void forgetHover() { hovered_ = -1; }

private:
    void hover(int index) {
        if (index == hovered_) {
            return;
        }
        // The old tile is marked for repaint before the index moves on, or its highlight would
        // stay. Going from 3 to 4 repaints those two tiles, going to -1 just the old one.
        if (hovered_ >= 0) {
            update(owner_->tileRect(hovered_));
        }
        hovered_ = index;
        if (hovered_ >= 0) {
            update(owner_->tileRect(hovered_));
        }
        // A tile's name is cut to its width: the whole one on hover. Members
        // choose their names, and a tip reads text that looks like markup as
        // markup, so the name goes in as the text of a paragraph.
        setToolTip(hovered_ >= 0 ? QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                                       .arg(owner_->names_[hovered_].toHtmlEscaped())
                                 : QString());
    }

    GroupMemberDropdown* owner_;
    int hovered_ = -1;
};

GroupMemberDropdown::GroupMemberDropdown(QWidget* parent)
    : KWidget(parent), scroll_(new ScrollArea(this, chatMentionScroll)), grid_(std::make_unique<Grid>(this)) {
    scroll_->setWidget(grid_.get());
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

// Defined here because the unique_ptr needs the complete Grid to delete it; the header only
// declares the class.
GroupMemberDropdown::~GroupMemberDropdown() = default;

bool GroupMemberDropdown::showMembers(const Xmpp::Group* group, int width) {
    members_.clear();
    names_.clear();
    QSet<QString> taken;
    // A group can hide its members from all but its owner and managers; the
    // top bar then offers no grid, and one already open closes at the next
    // update of the group instead of showing them on.
    const bool shown = group && !group->hiddenForAccount();
    // Empty and repeated names are dropped and the first occurrence keeps its place: "a", "", "b",
    // "a" gives a and b. Both lists grow in the same step, since one index must mean the same
    // member in each.
    for (const QString& member : shown ? group->members() : QStringList()) {
        if (!member.isEmpty() && !taken.contains(member)) {
            taken.insert(member);
            members_ << member;
            names_ << MentionsDropdown::memberName(group, member);
        }
    }
    if (members_.isEmpty()) {
        close();
        return false;
    }
    grid_->forgetHover();
    setPanelWidth(width);
    scroll_->scrollToY(0);
    show();
    raise();
    setFocus();
    // A new list of the same length changes no geometry, so nothing else would be sure to repaint
    // the tiles.
    grid_->update();
    return true;
}

void GroupMemberDropdown::close() {
    members_.clear();
    names_.clear();
    hide();
}

void GroupMemberDropdown::setPanelWidth(int width) {
    // The rows, and so the height, follow from the width.
    setGeometry(0, 0, width, qMax(1, height()));
    // Qt sends no resize event for an unchanged size and holds it back while the panel is hidden,
    // so the layout is not left to resizeEvent.
    layoutGrid();
}

int GroupMemberDropdown::gridWidth() const {
    return qMax(0, width() - int(chatMemberListPaddingLeft) - int(chatMemberListPaddingRight));
}

int GroupMemberDropdown::columns() const {
    // At least one column, even in a panel narrower than a cell, since callers divide by the
    // result. With cells 100 wide, a grid of 350 gives 3 and one of 40 gives 1.
    return qMax(gridWidth(), cellWidth()) / cellWidth();
}

int GroupMemberDropdown::gridHeight() const {
    const int perRow = columns();
    // Rounds up so that a part-filled last row counts: 9 members at 4 per row give (9 + 3) / 4 = 3
    // rows.
    return int((members_.size() + perRow - 1) / perRow) * cellHeight();
}

int GroupMemberDropdown::panelHeight() const {
    if (members_.isEmpty()) {
        return 0;
    }
    return qMin(gridHeight(), int(chatMemberListMaxHeight)) + int(chatMemberListPaddingTop) +
           int(chatMemberListPaddingBottom);
}

void GroupMemberDropdown::layoutGrid() {
    scroll_->setGeometry(int(chatMemberListPaddingLeft), int(chatMemberListPaddingTop), gridWidth(),
                         qMin(gridHeight(), int(chatMemberListMaxHeight)));
    grid_->resize(gridWidth(), gridHeight());
    // The resize can come back here through resizeEvent. The height then equals panelHeight, so
    // the second pass ends the recursion.
    if (height() != panelHeight()) {
        resize(width(), panelHeight());
    }
}

QRect GroupMemberDropdown::tileRect(int index) const {
    // Rows fill from left to right: at 4 per row, index 5 lies in column 1 of row 1. The index is
    // not checked against the list.
    const int perRow = columns();
    const int x = (index % perRow) * cellWidth();
    const int y = (index / perRow) * cellHeight();
    return QRect(x + int(chatMemberCellPaddingLeft), y + int(chatMemberCellPaddingTop),
                 cellWidth() - int(chatMemberCellPaddingLeft) - int(chatMemberCellPaddingRight),
                 cellHeight() - int(chatMemberCellPaddingTop) - int(chatMemberCellPaddingBottom));
}

int GroupMemberDropdown::indexAt(const QPoint& gridPoint) const {
    // Division truncates towards zero, so a point slightly left of or above the grid would
    // otherwise count as column or row 0.
    if (gridPoint.x() < 0 || gridPoint.y() < 0) {
        return -1;
    }
    const int perRow = columns();
    const int column = gridPoint.x() / cellWidth();
    const int index = (gridPoint.y() / cellHeight()) * perRow + column;
    // Right of the last column the sum runs into the next row: at 4 per row, column 4 of row 0
    // gives index 4. The size check covers the free cells of the last row, and the rectangle
    // leaves out the padding around the tiles.
    if (column >= perRow || index >= members_.size() || !tileRect(index).contains(gridPoint)) {
        return -1;
    }
    return index;
}

QString GroupMemberDropdown::memberAt(const QPoint& gridPoint) const {
    const int index = indexAt(gridPoint);
    return index < 0 ? QString() : members_[index];
}

bool GroupMemberDropdown::overlaps(const QRect& globalRect) const {
    return !isHidden() && QRect(mapToGlobal(QPoint(0, 0)), size()).intersects(globalRect);
}

void GroupMemberDropdown::paintEvent(QPaintEvent* e) {
    QPainter p(this);
    p.fillRect(e->rect(), windowBg.brush());
    // The edge between the panel and the messages below it.
    p.fillRect(0, height() - 1, width(), 1, dropdownDefault.borderColor.brush());
}

void GroupMemberDropdown::resizeEvent(QResizeEvent*) {
    layoutGrid();
}

void GroupMemberDropdown::keyPressEvent(QKeyEvent* e) {
    // The scroll position is clamped at both ends: with a step of 50, Up from 30 goes to 0, not to
    // -20.
    const int step = cellHeight() / 2;
    switch (e->key()) {
    case Qt::Key_Up:
        scroll_->scrollToY(qMax(0, scroll_->scrollTop() - step));
        break;
    case Qt::Key_Down:
        scroll_->scrollToY(qMin(scroll_->maxScrollTop(), scroll_->scrollTop() + step));
        break;
    case Qt::Key_Escape:
        close();
        break;
    default:
        KWidget::keyPressEvent(e);
    }
}
