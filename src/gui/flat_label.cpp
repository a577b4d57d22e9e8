#include "gui/flat_label.h"

#include "gui/text/text_style.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

// Multi-line; no entity recognition and no in-band commands.
constexpr RichTextOptions kLabelOptions{RichTextMultiline, 0, 0, DirectionAuto};

// The label's text style is the engine's current one for each call.
class TextStyleScope {
public:
    explicit TextStyleScope(const FlatLabelStyle &style) { setCurrentTextStyle(&style); }
    ~TextStyleScope() { setCurrentTextStyle(nullptr); }
};

} // namespace

FlatLabel::FlatLabel(QWidget *parent, const QString &text, const TextStyle &st, const FlatLabelStyle &textStyle)
    : KWidget(parent), text_(st.width ? int(st.width) : RichText::NoResize), style_(st), textStyle_(textStyle) {
    setRichText(text);
}

FlatLabel::~FlatLabel() {
    ownLink_.reset();
}

void FlatLabel::setText(const QString &text) {
    applyText(text, false);
}

void FlatLabel::setRichText(const QString &text) {
    applyText(text, true);
    setMouseTracking(!text_.links().empty());
}

void FlatLabel::applyText(const QString &text, bool rich) {
    int w = 0, h = 0;
    {
        TextStyleScope scope(textStyle_);
        if (rich) {
            text_.setHtmlText(style_.font, text, kLabelOptions);
        } else {
            text_.setText(style_.font, text, kLabelOptions);
        }
        w = style_.width ? int(style_.width) : text_.maxWidth();
        h = text_.heightForWidth(w);
    }
    resize(w, h);
    update();
}

void FlatLabel::paintEvent(QPaintEvent *e) {
    QPainter p(this);
    TextStyleScope scope(textStyle_);
    text_.paint(p, 0, 0, width(), Qt::Alignment(style_.align), e->rect().top(), e->rect().bottom() + 1);
}

void FlatLabel::updateHover() {
    const QPoint point = mapFromGlobal(lastMousePos_);
    TextLinkPtr &hovered = hoveredTextLink();
    const bool wasHovered = ownLink_ == hovered;
    {
        TextStyleScope scope(textStyle_);
        ownLink_ = text_.linkAt(point.x(), point.y(), width(), Qt::Alignment(style_.align));
    }
    if (ownLink_ == hovered) {
        return;
    }
    if (wasHovered || ownLink_ || rect().contains(point)) {
        hovered = ownLink_;
    }
    setCursor(ownLink_ ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

// Screen coordinates from the event's own position: the window's place on the
// screen as Qt knows it may lag behind where the window manager put it.
void FlatLabel::mouseMoveEvent(QMouseEvent *e) {
    lastMousePos_ = mapToGlobal(e->pos());
    updateHover();
}

void FlatLabel::mousePressEvent(QMouseEvent *e) {
    lastMousePos_ = mapToGlobal(e->pos());
    updateHover();
    if (hoveredTextLink()) {
        pressedTextLink() = hoveredTextLink();
        update();
    }
}

void FlatLabel::mouseReleaseEvent(QMouseEvent *e) {
    lastMousePos_ = mapToGlobal(e->pos());
    updateHover();
    const TextLinkPtr clicked = hoveredTextLink();
    const bool click = clicked && clicked == pressedTextLink();
    pressedTextLink().reset();
    if (click) {
        clicked->onClick(e->button());
    }
}

void FlatLabel::leaveEvent(QEvent *) {
    if (!ownLink_) {
        return;
    }
    if (hoveredTextLink() == ownLink_) {
        hoveredTextLink().reset();
        update();
    }
    ownLink_.reset();
    setCursor(Qt::ArrowCursor);
}
