/*
 * Draws a topic's header bar and handles its mouse input, sized from the style constants and the
 * sprite. The title and the bar's width meet in layoutTitle, which cuts the text and sets the back
 * area that the mouse handlers test, so both setTitle and resizeEvent must run it. Entering and
 * leaving start the hover value, step advances it and asks for a repaint, and paintEvent turns it
 * into opacity.
 */
#include "window/topic_bar.h"

#include "boxes/plain_shadow.h"
#include "gui/flat_button.h"
#include "gui/gui_media.h"
#include "lang/langtext.h"
#include "style/style_constants.h"
#include "style/style_screen.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

TopicBar::TopicBar(QWidget* parent)
    : KWidget(parent),
      export_(new FlatButton(this, langText(lng_topbar_export_topic), windowTopBarButtonStyle)),
      bottomLine_(new PlainShadow(this, windowTopBarShadowColor)) {
    connect(export_, &Button::clicked, this, &TopicBar::exportTopic);
    resize(width(), int(baseTopBarHeight));
}

TopicBar::~TopicBar() {
    animationStop(this);
}

QSize TopicBar::arrowSize() const {
    return QSize(int(baseBackIcon.width() / retinaFactor), int(baseBackIcon.height() / retinaFactor));
}

// In right-to-left layout a rectangle keeps its size and its distance from the edge, counted from
// the other side: in a bar 300 wide, x 10 and width 40 become x 250.
QRect TopicBar::mirrored(const QRect& r) const {
    return rtlFlag ? QRect(width() - r.x() - r.width(), r.y(), r.width(), r.height()) : r;
}

void TopicBar::setTitle(const QString& title) {
    title_ = title;
    layoutTitle();
    update();
}

void TopicBar::layoutTitle() {
    const QSize arrow = arrowSize();
    const int left = baseBackPadding.left();
    const int right = baseBackPadding.right();
    // The room left of the Export button; a longer word is cut to fit.
    const int exportX = width() - export_->width();
    // The width stays at 1 or more even when the bar is too narrow for the arrow, the paddings and
    // the button.
    titleText_ = RichText(baseBackFont, title_, defaultRichTextOptions, qMax(exportX - right - arrow.width() - left, 1));
    if (title_.isEmpty()) {
        // A size of -1 makes the rectangle invalid: no point of the bar lies in it, so an untitled
        // bar neither shows the hand cursor nor goes back.
        backArea_ = QRect(0, 0, -1, -1);
        return;
    }
    const int top = int((int(baseTopBarHeight) - arrow.height()) * 0.5);
    backArea_ = mirrored(QRect(left, top, arrow.width() + right + titleText_.maxWidth(), arrow.height()));
}

QRect TopicBar::titleRect() const {
    const int x = arrowSize().width() + baseBackPadding.right() + baseBackPadding.left();
    const int y = int((int(baseTopBarHeight) - baseBackFont->height) * 0.5);
    return mirrored(QRect(x, y, titleText_.maxWidth(), baseBackFont->height));
}

void TopicBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), windowTopBarBg.brush());
    // Set after the background is filled, which so stays opaque. With an idle opacity of 0.6, a
    // half-done hover gives 0.6 + 0.4 * 0.5 = 0.8 for the arrow and the title.
    p.setOpacity(baseBackIconOpacity + (1. - baseBackIconOpacity) * hover_.current);
    const QSize arrow = arrowSize();
    const QRect arrowRect = mirrored(QRect(QPoint(baseBackPadding.left(), int((int(baseTopBarHeight) - arrow.height()) * 0.5)), arrow));
    p.drawPixmap(arrowRect.topLeft(), guiMedia().sprite, baseBackIcon);
    p.setPen(baseBackColor.pen());
    const QRect title = titleRect();
    titleText_.paint(p, title.x(), title.y(), title.width(), rtlFlag ? Qt::AlignRight : Qt::AlignLeft);
}

void TopicBar::resizeEvent(QResizeEvent*) {
    export_->move(rtlFlag ? 0 : width() - export_->width(), 0);
    layoutTitle();
    const int line = int(windowTopBarShadowWidth);
    bottomLine_->setGeometry(0, height() - line, width(), line);
}

void TopicBar::mouseMoveEvent(QMouseEvent* e) {
    setCursor(backArea_.contains(e->pos()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void TopicBar::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton && backArea_.contains(e->pos())) {
        emit goBack();
    }
}

void TopicBar::hoverTo(double value) {
    hover_.start(value);
    animationStart(this);
}

void TopicBar::enterEvent(QEvent*) {
    hoverTo(1.);
    // Without tracking, Qt sends moves only while a button is down, and the cursor would not
    // follow the back area.
    setMouseTracking(true);
}

void TopicBar::leaveEvent(QEvent*) {
    hoverTo(0.);
    setCursor(Qt::ArrowCursor);
    setMouseTracking(false);
}

bool TopicBar::step(double ms) {
    const bool running = stepValues(ms, windowTopBarHoverDuration, easeLinear, hover_);
    update();
    return running;
}
