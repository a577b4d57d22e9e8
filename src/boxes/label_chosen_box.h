#pragma once

#include "boxes/fields_box.h"

#include <QStringList>
#include <QVector>

class LinkButton;

// The signed-in user's labels: at most five, each of 1 to 20 characters.
// A label typed in the field is added with Enter, a row's link deletes it;
// saving sends the whole list and, once it went out, writes it into the
// caller's list and emits labelsChanged.
class LabelChosenBox : public FieldsBox {
    Q_OBJECT

public:
    // The list stays the caller's and must outlive the box.
    explicit LabelChosenBox(QStringList &labels);

    QStringList shownLabels() const { return labels_; }
    LinkButton *deleteLink(int row) const { return deletes_.value(row); }

signals:
    void labelsChanged();

public slots:
    void onSubmit() override;
    void onAddLabel();

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void rebuildRows();

    QStringList &target_;
    QStringList labels_;
    QVector<LinkButton *> deletes_;
};
