/*
 * Measures a text, sizes the widget around it once and then animates trailing dots with a timer.
 * Showing the widget starts the timer; each tick changes the shown text, measures it again and
 * asks for a repaint. The first tick after hiding stops the timer.
 */
#include "gui/waiting_label.h"

#include "gui/text/rich_text.h"
#include "gui/text/text_style.h"
#include "painting/round_rect.h"
#include "style/style_constants.h"

#include <QPainter>
#include <QTimerEvent>

namespace {

constexpr RichTextOptions kWaitingOptions{RichTextMultiline | RichTextLinks, 0, 0, DirectionAuto};
// The corner set drawn in the service colour.
constexpr int kServiceCorners = 2;

} // namespace

WaitingLabel::WaitingLabel(QWidget *parent, const QString &text, int intervalMs)
    : KWidget(parent), interval_(intervalMs), baseText_(text), shownText_(text) {
    // The size below needs the text's measures, so this call must come before it.
    updateTextGeometry();
    const QMargins &m = baseServicePadding;
    resize(textWidth_ + m.left() + m.right(), textHeight_ + m.top() + m.bottom());
    // Centred in the size just taken, not in the size the widget had.
    updateTextGeometry();
}

WaitingLabel::~WaitingLabel() {
    if (timerId_) {
        killTimer(timerId_);
    }
}

void WaitingLabel::updateTextGeometry() {
    RichText text(qMax(width(), int(baseServiceMinWidth)));
    ensureTextStyle();
    text.setText(baseServiceFont, shownText_, kWaitingOptions);
    textHeight_ = text.minHeight();
    textWidth_ = text.maxWidth();
    // The widget keeps its size while the dots change, so the text shifts to stay centred: in a
    // width of 120 a text of 100 starts at 10 and one of 106 at 7.
    textX_ = (width() - textWidth_) / 2;
    // drawText takes the baseline, hence the ascent on top of the padding.
    textY_ = baseServiceFont->ascent + baseServicePadding.top();
}

void WaitingLabel::showEvent(QShowEvent *e) {
    // A repeated show event replaces the running timer; otherwise two would tick and only the
    // newer id would be known.
    if (timerId_) {
        killTimer(timerId_);
    }
    timerId_ = startTimer(interval_, Qt::CoarseTimer);
    KWidget::showEvent(e);
}

void WaitingLabel::timerEvent(QTimerEvent *e) {
    Q_UNUSED(e);
    if (isHidden() && timerId_) {
        killTimer(timerId_);
        timerId_ = 0;
        return;
    }
    // The index moves before it is used, so the bare text is followed by two dots, then three,
    // then one.
    dotIndex_ = (dotIndex_ + 1) % dots_.size();
    // Both arguments go in at once, so a "%1" or "%2" inside the base text is left as it is.
    shownText_ = QStringLiteral("%1%2").arg(baseText_, dots_[dotIndex_]);
    updateTextGeometry();
    update();
}

void WaitingLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    App::paintRoundRect(p, 0, 0, width(), height(), appServiceBg.brush(), kServiceCorners);
    p.setBrush(Qt::NoBrush);
    p.setPen(baseServiceColor.pen());
    p.setFont(baseServiceFont->font);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.drawText(textX_, textY_, shownText_);
}
