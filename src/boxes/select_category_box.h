#pragma once

#include "boxes/item_list_box.h"

#include <functional>
#include <memory>

class CategoryRowList;

// The cloud notebook's categories, one row each as the category column
// paints them; a click on a row hands its id to the caller and closes the
// box.
class SelectCategoryBox : public ItemListBox {
    Q_OBJECT

public:
    using Choice = std::function<void(quint64 categoryId)>;
    // The box shows copies of the rows; the caller's list stays as it is.
    SelectCategoryBox(const CategoryRowList &categories, Choice choice);
    ~SelectCategoryBox() override;

    const CategoryRowList &rows() const { return *rows_; }
    // The index-th row in the list's own coordinates; empty outside them.
    QRect rowRect(int index) const;

private:
    void choose(quint64 categoryId);

    std::unique_ptr<CategoryRowList> rows_;
    Choice choice_;
};
