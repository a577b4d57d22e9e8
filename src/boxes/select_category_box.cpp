/*
 * Shows copied category rows in a scrolled list and reports the one clicked. The box owns the
 * copies, while the inner widget works on them by reference and lays them out again when it is
 * resized. A left-button release goes through the widget's callback to choose(), which closes the
 * box before it runs the caller's action.
 */
#include "boxes/select_category_box.h"

#include "boxes/category_rows.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

// The rows, each painted by itself at its top; the one under the mouse is
// drawn hovered, and a release over one chooses it.
class SelectCategoryInner : public QWidget {
public:
    SelectCategoryInner(CategoryRowList &rows, std::function<void(quint64)> chosen)
        : rows_(rows), chosen_(std::move(chosen)) {
        // Without tracking, Qt sends move events only while a button is held, and the hover would
        // not follow the mouse.
        setMouseTracking(true);
        setCursor(Qt::PointingHandCursor);
        resize(width(), rows_.totalHeight());
    }

protected:
    void resizeEvent(QResizeEvent *) override {
        rows_.setWidth(width());
        rows_.relayoutFrom(0);
    }
    void mouseMoveEvent(QMouseEvent *e) override { setHovered(rowAt(e->pos())); }
    void leaveEvent(QEvent *) override { setHovered(nullptr); }
    void mouseReleaseEvent(QMouseEvent *e) override {
        if (const CategoryRow *row = rowAt(e->pos()); row && e->button() == Qt::LeftButton) {
            chosen_(row->id());
        }
    }
    void paintEvent(QPaintEvent *e) override {
        QPainter p(this);
        p.fillRect(e->rect(), windowBg.brush());
        for (int i = 0; i < rows_.size(); ++i) {
            const CategoryRow *row = rows_.rowAt(i);
            // Skips rows outside the repainted area. bottom() is the last pixel inside it, hence
            // the plain >; a row at 0 with height 40 ends at pixel 39, so an area starting at 40
            // skips it through <=.
            if (row->top() > e->rect().bottom() || row->top() + row->height() <= e->rect().top()) {
                continue;
            }
            p.save();
            p.translate(0, row->top());
            row->paint(p, hovered_ && row->id() == hoveredId_, false);
            p.restore();
        }
    }

private:
    const CategoryRow *rowAt(const QPoint &point) const {
        // While a button is held, Qt keeps sending mouse events from outside the widget; a release
        // there must choose nothing.
        return rect().contains(point) ? rows_.categoryAt(point) : nullptr;
    }
    void setHovered(const CategoryRow *row) {
        const bool hovered = row != nullptr;
        const quint64 id = row ? row->id() : 0;
        // The flag is compared beside the id, so a row whose id is 0 is told apart from no row.
        if (hovered != hovered_ || id != hoveredId_) {
            hovered_ = hovered;
            hoveredId_ = id;
            update();
        }
    }

    CategoryRowList &rows_;
    std::function<void(quint64)> chosen_;
    bool hovered_ = false;
    quint64 hoveredId_ = 0;
};

}  // namespace

SelectCategoryBox::SelectCategoryBox(const CategoryRowList &categories, Choice choice)
    : ItemListBox(int(baseBoxWidth), boxDoubleScroll, langText(lng_overview_type_box_title), langText(lng_cancel),
                  baseBoxCancelButton),
      rows_(categories.makeEmpty()), choice_(std::move(choice)) {
    for (int i = 0; i < categories.size(); ++i) {
        rows_->insert(categories.rowAt(i)->clone());
    }
    setList(std::make_unique<SelectCategoryInner>(*rows_, [this](quint64 id) { choose(id); }),
            int(boxCategoryRowHeight));
}

SelectCategoryBox::~SelectCategoryBox() = default;

QRect SelectCategoryBox::rowRect(int index) const {
    const CategoryRow *row = rows_->rowAt(index);
    return row ? QRect(0, row->top(), list()->width(), row->height()) : QRect();
}

void SelectCategoryBox::choose(quint64 categoryId) {
    // The action may close the layer; the box is done either way.
    const Choice choice = choice_;
    // The box may be gone after this signal, so the lines below use only the local copy and the
    // argument.
    emit closed();
    if (choice) {
        choice(categoryId);
    }
}
