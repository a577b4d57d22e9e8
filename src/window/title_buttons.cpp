/*
 * Draws the title bar's buttons and runs their clicks. SysBtn paints an icon, tinted from the
 * sprite or taken from a picture, with an optional text to its left; a hover change starts a
 * colour animation that step advances and paintColor reads on each repaint. The lock and update
 * buttons add only a style and a click action. WindowButton instead shows a ready picture chosen
 * for the interface scale and calls the function it was given.
 */
#include "window/title_buttons.h"

#include "app/quitting.h"
#include "app/window_pages.h"
#include "app/update_restart.h"
#include "core/text_measure.h"
#include "gui/gui_media.h"
#include "style/style_constants.h"
#include "style/style_scaling.h"
#include "style/style_screen.h"
#include "window/kwindow.h"

#include <QImage>
#include <QPainter>

SysBtn::SysBtn(QWidget* parent, const SysButtonStyle& st, const QString& text, const QPixmap& picture)
    : Button(parent), st_(st), color_(st.color), picture_(picture), text_(text) {
    resizeToText();
    connect(this, &Button::stateChanged, this, &SysBtn::onStateChange);
    connect(this, &Button::clicked, this, &SysBtn::onClick);
}

SysBtn::~SysBtn() {
    // A running animation refers to this button and must not step it after it is gone.
    animationStop(this);
}

int SysBtn::iconWidth() const {
    if (!picture_.isNull()) {
        // Pixel sizes are divided by the picture's ratio to get layout units: 48 pixels at ratio 2
        // take up 24.
        return int(picture_.width() / picture_.devicePixelRatio());
    }
    return int(st_.img.width() / guiMedia().sprite.devicePixelRatio());
}

int SysBtn::iconHeight() const {
    if (!picture_.isNull()) {
        return int(picture_.height() / picture_.devicePixelRatio());
    }
    return int(st_.img.height() / guiMedia().sprite.devicePixelRatio());
}

void SysBtn::resizeToText() {
    const int w = st_.size.width(), h = st_.size.height();
    if (text_.isEmpty()) {
        resize(w, h);
        return;
    }
    // The margin beside the icon is used again between text and icon. With a style width of 40, an
    // icon of 20 and a text of 70, the margin is 10 and the button 120 wide: paintEvent puts the
    // text at 10 to 80 and the icon at 90 to 110.
    const int margin = (w - iconWidth()) / 2;
    resize(w + App::textWidth(text_, titleFont->font) + margin, h);
}

void SysBtn::setText(const QString& text) {
    text_ = text;
    resizeToText();
    update();
}

void SysBtn::setSysBtnStyle(const SysButtonStyle& st) {
    st_ = st;
    // The colour jumps to the new style's value for the present hover state, without a fade.
    color_ = AnimatedColor((getState() & StateOver) ? st_.overColor : st_.color);
    resizeToText();
    update();
}

void SysBtn::setOverLevel(double level) {
    overLevel_ = level;
    update();
}

void SysBtn::onStateChange(int, ButtonStateChangeSource source) {
    // The target comes from the state the button has now, not from the signal's first argument,
    // which is ignored.
    const QColor& target = (getState() & StateOver) ? st_.overColor->color : st_.color->color;
    if (source == ButtonStateChangeSource::ByHover) {
        color_.start(target);
        animationStart(this);
    } else {
        // The animation is stopped before the colour is set, so an unfinished hover fade does not
        // go on after the jump.
        animationStop(this);
        color_ = AnimatedColor(target);
        update();
    }
}

bool SysBtn::step(double ms) {
    // stepValues changes color_ as well as telling whether the fade goes on, so it has to run
    // before the repaint is asked for.
    const bool running = stepValues(ms, st_.duration, easeLinear, color_);
    update();
    return running;
}

QColor SysBtn::paintColor() const {
    const QColor& current = color_.current();
    // The level set from outside is laid over the button's own fade: 0 or less leaves the fade's
    // colour, 1 or more gives the full hover colour.
    if (overLevel_ <= 0) {
        return current;
    }
    const QColor& over = st_.overColor->color;
    if (overLevel_ >= 1) {
        return over;
    }
    // In between, the channels are mixed linearly: at level 0.25 a red of 100 moving towards 200
    // becomes 125. The alpha stays that of the current colour.
    const double keep = 1. - overLevel_;
    return QColor::fromRgbF(keep * current.redF() + overLevel_ * over.redF(),
                            keep * current.greenF() + overLevel_ * over.greenF(),
                            keep * current.blueF() + overLevel_ * over.blueF(), current.alphaF());
}

void SysBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int iconW = iconWidth(), iconH = iconHeight();
    // Measured from the right edge, so the icon keeps its place there when a text widens the
    // button.
    const QPoint at(width() - (st_.size.width() + iconW) / 2, (height() - iconH) / 2);
    const QColor color = paintColor();
    if (picture_.isNull()) {
        // The sprite's icon is a shape on transparent pixels: it is drawn in
        // the colour, the title bar showing around it in either of its
        // colours, instead of as a coloured square.
        const QPixmap& sprite = guiMedia().sprite;
        QImage icon = sprite.copy(st_.img).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter tint(&icon);
        // SourceIn weights the fill by the icon's own alpha, so clear pixels stay clear and soft
        // edges stay soft.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(icon.rect(), color);
        tint.end();
        // The ratio makes the image draw at the size iconWidth and iconHeight worked out, not at
        // its pixel size.
        icon.setDevicePixelRatio(sprite.devicePixelRatio());
        p.drawImage(at, icon);
    } else {
        // A picture keeps its own colours; the computed colour then reaches only the text.
        p.drawPixmap(at, picture_);
    }
    if (!text_.isEmpty()) {
        p.setFont(titleFont->font);
        p.setPen(color);
        p.drawText((st_.size.width() - iconW) / 2, titleFont->ascent + int(titleSysTextTop), text_);
    }
}

LockBtn::LockBtn(QWidget* parent, KWindow* window) : SysBtn(parent, titleLockStyle), window_(window) {}

void LockBtn::onClick() {
    if (!window_) {
        return;
    }
    // A passcode page exists while the window is locked, so the same button submits the passcode
    // then and locks the window otherwise.
    if (App::WindowPage* lock = window_->passcodePage()) {
        lock->submit();
    } else {
        window_->lockWithPasscode();
    }
}

UpdateBtn::UpdateBtn(QWidget* parent) : SysBtn(parent, titleUpdateStyle) {}

void UpdateBtn::onClick() {
    // A second click while the first one quits would prepare the update
    // again.
    if (App::quitting()) {
        return;
    }
    App::quitForUpdateOrRestart(false);
}

namespace {

// The picture at the interface scale: the double-size one on a dense
// screen, else the double-size one shrunk to the scale's size.
QPixmap windowButtonPicture(const QString& name) {
    const QString base = QStringLiteral(":/gui/art/") + name;
    const int scale = interfaceScale();
    if (!retinaFlag && scale <= 1) {
        return QPixmap(base + QStringLiteral(".png"));
    }
    QPixmap picture(base + QStringLiteral("@2x.png"));
    if (retinaFlag) {
        // The pixels stay as they are; the ratio alone makes the picture count as smaller in the
        // layout.
        picture.setDevicePixelRatio(retinaFactor);
        return picture;
    }
    // Half the double-size picture is the unscaled size that scaleStyleValue starts from: 48
    // pixels go in as 24.
    const QSize size(scaleStyleValue(picture.width() / 2, scale), scaleStyleValue(picture.height() / 2, scale));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

}  // namespace

WindowButton::WindowButton(QWidget* parent, const QString& name, std::function<void()> action)
    : ImageButton(parent, windowButtonPicture(name)), action_(std::move(action)) {
    connect(this, &Button::clicked, this, [this] {
        // Calling an empty std::function would throw, so a button without an action ignores its
        // clicks.
        if (action_) {
            action_();
        }
    });
}
