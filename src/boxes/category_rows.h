#pragma once

#include <QPoint>
#include <QtGlobal>

#include <memory>

class QPainter;

// The rows of the cloud notebook's category column, as the category
// chooser shows them too: the column's records and their ordered list
// stand behind these two interfaces. GUI thread.
class CategoryRow {
public:
    virtual ~CategoryRow() = default;
    virtual quint64 id() const = 0;
    // The row's place inside its list.
    virtual int top() const = 0;
    virtual int height() const = 0;
    // A new record with the same picture, name, id, count and geometry.
    virtual std::unique_ptr<CategoryRow> clone() const = 0;
    // Draws the row at the painter's origin.
    virtual void paint(QPainter &p, bool hovered, bool selected) const = 0;
};

// The rows in ascending id order; the list owns them.
class CategoryRowList {
public:
    virtual ~CategoryRowList() = default;
    // An empty list of the same kind.
    virtual std::unique_ptr<CategoryRowList> makeEmpty() const = 0;

    virtual int size() const = 0;
    // The index-th row in id order, null outside them.
    virtual const CategoryRow *rowAt(int index) const = 0;
    // Adds the row, or for a known id takes only its name.
    virtual void insert(std::unique_ptr<CategoryRow> row) = 0;
    // The row whose height covers the point's y; null for none.
    virtual const CategoryRow *categoryAt(const QPoint &point) = 0;
    virtual void relayoutFrom(int index) = 0;
    virtual void setWidth(int width) = 0;
    virtual int totalHeight() = 0;
};
