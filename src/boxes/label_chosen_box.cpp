/*
 * Edits a working copy of the caller's labels: the field adds to it, the row links remove from it,
 * and the caller's list changes only after a save was sent. The label texts are painted while
 * their delete links are child widgets, so resizeEvent and paintEvent must compute the rows from
 * the same ownTop and row height.
 */
#include "boxes/label_chosen_box.h"

#include "boxes/property_set_box.h"
#include "gui/flat_input.h"
#include "gui/link_button.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "xmpp/session/xmppmanager.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>

namespace {

constexpr int kMostLabels = 5;
constexpr int kLabelLimit = 20;

}  // namespace

LabelChosenBox::LabelChosenBox(QStringList &labels)
    : FieldsBox(langText(lng_set_label_title), langText(lng_settings_save)), target_(labels), labels_(labels) {
    addField(new FlatInput(nullptr, boxFieldInput, langText(lng_set_label_ph)));
    // Enter in the field adds its label; the save button sends the list.
    disconnect(field(), &QLineEdit::returnPressed, this, nullptr);
    connect(field(), &QLineEdit::returnPressed, this, &LabelChosenBox::onAddLabel);
    // Room for all five rows is set aside at once, so the box keeps its height as labels come and
    // go.
    finishFields(kMostLabels * int(boxLabelsRowHeight));
    rebuildRows();
    prepareSnapshot();
}

void LabelChosenBox::onAddLabel() {
    // The handler cut off in the constructor made this check, so the new one has to make it too.
    if (busy()) {
        return;
    }
    const QString label = field()->text().trimmed();
    if (label.isEmpty()) {
        showError(langText(lng_set_label_empty));
    } else if (label.size() > kLabelLimit) {
        showError(langText(lng_set_label_too_long));
    } else if (labels_.size() >= kMostLabels) {
        // This comes before the duplicate test: with five labels in the list, even a repeated one
        // gets this message.
        showError(langText(lng_set_label_too_many));
    } else {
        clearError();
        // A repeated label is dropped without a message, and the field is cleared as if it had
        // been added.
        if (!labels_.contains(label)) {
            labels_.append(label);
            rebuildRows();
        }
        field()->clear();
    }
}

void LabelChosenBox::onSubmit() {
    if (!sessionConnected()) {
        showError(langText(lng_velk_error_server_tiemout));
        return;
    }
    // The labels travel as one JSON array in a string: work and home become ["work","home"], and
    // no labels become [].
    const QString list =
        QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(labels_)).toJson(QJsonDocument::Compact));
    if (!Xmpp::XmppManager::instance()->setUserPublicLabel(list)) {
        showError(langText(lng_set_label_error));
        return;
    }
    // Written before the signal, so a slot that reads the caller's list finds the new labels.
    target_ = labels_;
    emit labelsChanged();
    emit closed();
}

// Each link holds the row number it was made with, so every change to the list needs new links:
// once row 0 of three is gone, the old row 2 is row 1.
void LabelChosenBox::rebuildRows() {
    qDeleteAll(deletes_);
    deletes_.clear();
    for (int row = 0; row < labels_.size(); ++row) {
        auto *link = new LinkButton(this, langText(lng_set_label_delete_exist), baseLinkButton);
        connect(link, &Button::clicked, this, [this, row] {
            if (!busy() && row < labels_.size()) {
                labels_.removeAt(row);
                rebuildRows();
            }
        });
        // A child made after its parent is shown stays hidden until it is shown itself.
        link->show();
        deletes_.push_back(link);
    }
    resizeEvent(nullptr);
    update();
}

void LabelChosenBox::resizeEvent(QResizeEvent *e) {
    FieldsBox::resizeEvent(e);
    const QMargins &pad = baseBoxPadding;
    const int rowHeight = int(boxLabelsRowHeight);
    for (int row = 0; row < deletes_.size(); ++row) {
        LinkButton *link = deletes_[row];
        link->move(width() - pad.right() - link->width(), ownTop() + row * rowHeight + (rowHeight - link->height()) / 2);
    }
}

void LabelChosenBox::paintEvent(QPaintEvent *e) {
    FieldsBox::paintEvent(e);
    // The rows are left out until the box is fully opaque and while it hides.
    if (opacity() < 1. || hiding()) {
        return;
    }
    QPainter p(this);
    const QMargins &pad = baseBoxPadding;
    const int rowHeight = int(boxLabelsRowHeight);
    p.setFont(baseBoxFont->font);
    p.setPen(boxPlainTitleFg->pen);
    for (int row = 0; row < labels_.size(); ++row) {
        const QRect line(pad.left(), ownTop() + row * rowHeight, width() - pad.left() - pad.right(), rowHeight);
        // The separator lies on the top edge of each row but the first.
        if (row > 0) {
            p.fillRect(line.left(), line.top(), line.width(), int(baseLineWidth), boxLabelsRowBgOver.brush());
        }
        // A label is the user's own text: drawn as it stands.
        p.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("<%1>").arg(labels_[row]));
    }
}
