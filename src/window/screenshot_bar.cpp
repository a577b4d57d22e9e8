/*
 * Builds the capture toolbar and its picture buttons, and turns clicks into signals for the
 * capture window. The four tools report through toggled, so a tool switched off by code is heard
 * just like one the user clicks. Each tool's slot clears the others before it passes its own state
 * on; the remaining buttons forward their clicks directly. Pictures are read once, when a button
 * is built, so they have to be loaded before the toolbar is created.
 */
#include "window/screenshot_bar.h"

#include "app/media_setup.h"
#include "style/style_constants.h"

#include <QHBoxLayout>
#include <QPainter>

QPixmap screenShotPicture(App::MediaPicture slot) {
    const QPixmap* picture = App::mediaPicture(slot);
    return picture ? *picture : QPixmap();
}

namespace {

const char kBorderless[] = "QPushButton{border:none;}";

// The size in window units: a picture of 48 by 48 pixels at ratio 2 is shown at 24 by 24. A null
// picture gives an invalid size, for which Qt falls back to the style's icon size.
QSize pictureSize(const QPixmap& picture) {
    return picture.isNull() ? QSize() : picture.size() / picture.devicePixelRatio();
}

}  // namespace

IconButton::IconButton(const QPixmap& picture, const QSize& size, QWidget* parent) : QPushButton(parent) {
    setIcon(QIcon(picture));
    setFixedSize(size);
    setIconSize(pictureSize(picture));
    setStyleSheet(QLatin1String(kBorderless));
    // Without this a click on the toolbar could take the keyboard focus from the text box being
    // edited.
    setFocusPolicy(Qt::NoFocus);
}

void IconButton::enterEvent(QEvent* e) {
    setCursor(Qt::PointingHandCursor);
    QPushButton::enterEvent(e);
}

void IconButton::leaveEvent(QEvent* e) {
    setCursor(Qt::ArrowCursor);
    QPushButton::leaveEvent(e);
}

void IconButton::paintEvent(QPaintEvent* e) {
    // The button paints first, so the cover lies over its icon.
    QPushButton::paintEvent(e);
    if (isChecked()) {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(screenshotCheckedCover->brush);
        // The corners are inclusive, so the cover stops one unit short at the right and bottom: a
        // button 30 wide is covered from 0 to 28.
        p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
    }
}

SplitterLine::SplitterLine(int height, QWidget* parent) : QFrame(parent) {
    setFrameShape(QFrame::VLine);
    setFrameShadow(QFrame::Sunken);
    setFixedSize(int(screenshotSplitterWidth), height);
}

ScreenShotBar::ScreenShotBar(QWidget* parent) : QWidget(parent) {
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);

    const int side = int(screenshotButtonSize);
    const QSize tool(side, side);
    const QSize action(int(screenshotWideButtonWidth), side);
    rect_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotRect), tool, this);
    ellipse_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotEllipse), tool, this);
    pen_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotPaint), tool, this);
    text_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotText), tool, this);
    undo_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotUndo), action, this);
    collect_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotCollect), action, this);
    save_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotSave), action, this);
    refuse_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotRefuse), action, this);
    confirm_ = new IconButton(screenShotPicture(App::MediaPicture::screenShotConfirm), action, this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (IconButton* button : {rect_, ellipse_, pen_, text_}) {
        button->setCheckable(true);
        layout->addWidget(button);
    }
    for (IconButton* button : {undo_, collect_, save_, refuse_, confirm_}) {
        layout->addWidget(new SplitterLine(side, this));
        layout->addWidget(button);
    }

    // toggled fires on setChecked() too, which clicked does not; uncheckOtherTools() relies on
    // that to have the old tool reported. Clicking a checked tool again unchecks it and leaves no
    // tool on.
    connect(rect_, &QPushButton::toggled, this, &ScreenShotBar::onRect);
    connect(ellipse_, &QPushButton::toggled, this, &ScreenShotBar::onEllipse);
    connect(pen_, &QPushButton::toggled, this, &ScreenShotBar::onPainting);
    connect(text_, &QPushButton::toggled, this, &ScreenShotBar::onText);
    connect(confirm_, &QPushButton::clicked, this, &ScreenShotBar::shotConfirmed);
    connect(refuse_, &QPushButton::clicked, this, &ScreenShotBar::shotRefused);
    connect(undo_, &QPushButton::clicked, this, &ScreenShotBar::shotPaintUndo);
    connect(save_, &QPushButton::clicked, this, &ScreenShotBar::shotSave);
    connect(collect_, &QPushButton::clicked, this, &ScreenShotBar::shotCollect);
}

void ScreenShotBar::onPainting(bool checked) {
    if (checked) {
        uncheckOtherTools(pen_);
    }
    emit shotPainting(checked);
}

void ScreenShotBar::onEllipse(bool checked) {
    if (checked) {
        uncheckOtherTools(ellipse_);
    }
    emit shotEllipse(checked);
}

void ScreenShotBar::onRect(bool checked) {
    if (checked) {
        uncheckOtherTools(rect_);
    }
    emit shotRect(checked);
}

void ScreenShotBar::onText(bool checked) {
    if (checked) {
        uncheckOtherTools(text_);
    }
    emit shotText(checked);
}

// With the rectangle on, a click on the pen runs onPainting(true), which comes here;
// setChecked(false) runs onRect(false) at once, and only then is shotPainting(true) sent. The
// nested call ends there, as a slot given false unchecks nothing.
void ScreenShotBar::uncheckOtherTools(IconButton* button) {
    for (IconButton* tool : {pen_, rect_, ellipse_, text_}) {
        if (tool != button && tool->isChecked()) {
            tool->setChecked(false);
        }
    }
}

// A widget with no cursor of its own shows its parent's, so the bar sets the arrow to keep the
// capture window's cursor off it.
void ScreenShotBar::enterEvent(QEvent* e) {
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(e);
}
