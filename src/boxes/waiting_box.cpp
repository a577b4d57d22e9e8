/*
 * Centres a waiting label in a fixed-width box and relays exportHistoryFinish to closed.
 */
#include "boxes/waiting_box.h"

#include "gui/waiting_label.h"
#include "lang/langtext.h"
#include "style/style_constants.h"

#include <QKeyEvent>

WaitingBox::WaitingBox(const QString &text)
    : AbstractBox(int(baseInformBoxWidth)),
      label_(new WaitingLabel(this, text.isEmpty() ? langText(lng_group_export_history_msg) : text, int(boxWaitingInterval))) {
    connect(this, &WaitingBox::exportHistoryFinish, this, &LayeredWidget::closed);
    setMaxHeight(int(baseInformBoxHeight));
    // Places the label before the snapshot is taken; the null event marks this direct call, which
    // must not reach the base class.
    resizeEvent(nullptr);
    prepareSnapshot();
}

void WaitingBox::resizeEvent(QResizeEvent *e) {
    if (e) {
        AbstractBox::resizeEvent(e);
    }
    label_->move((width() - label_->width()) / 2, (height() - label_->height()) / 2);
}

void WaitingBox::keyPressEvent(QKeyEvent *e) {
    // Escape stops here; other keys go on to the base.
    if (e->key() == Qt::Key_Escape) {
        return;
    }
    AbstractBox::keyPressEvent(e);
}
