/*
 * Builds the option panels that sit under the capture toolbar and edit a drawing pen in place. A
 * panel holds a pointer to a pen it does not own, so the pen must outlive the binding; setPen
 * shows that pen's values with the signals of the width or size control blocked, while user
 * choices travel by signal from a button or list to the panel, which writes them straight into the
 * pen. The text panel then also emits fontChanged, so that its owner can restyle text.
 */
#include "window/screenshot_panels.h"

#include "painting/scaled.h"
#include "style/style_constants.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

const char kBorderless[] = "QPushButton{border:none;}";

// A white panel whose parts sit side by side with no margin or spacing.
QHBoxLayout* whitePanelRow(QWidget* panel) {
    // A plain child widget does not paint its own background, so without this the white Window
    // colour set below would not show.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::white);
    panel->setPalette(palette);
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

}  // namespace

// The order decides where a colour lands in PaletteGrid, which fills its columns from top to
// bottom: the first two entries form the first column.
QList<QColor> shotPalette() {
    return {screenshotPaletteBlack->color,  screenshotPaletteWhite->color,  screenshotPaletteRed->color,
            screenshotPaletteOrange->color, screenshotPaletteYellow->color, screenshotPaletteGreen->color,
            screenshotPaletteCyan->color,   screenshotPaletteBlue->color,   screenshotPalettePurple->color,
            screenshotPaletteGrey->color};
}

// The width given here is a pen width. DotButton::width() returns it and hides QWidget::width(),
// so it does not tell the size of the button.
DotButton::DotButton(const QPixmap& picture, int width, QWidget* parent)
    : IconButton(picture, QSize(int(screenshotButtonSize), int(screenshotButtonSize)), parent), width_(width) {
    setCheckable(true);
    connect(this, &QPushButton::toggled, this, &DotButton::onToggled);
}

void DotButton::onToggled(bool checked) {
    // In an exclusive group the dot that loses its check is toggled too; only the newly checked
    // one may report a width.
    if (checked) {
        emit dotClicked(width_);
    }
}

ColorButton::ColorButton(const QColor& color, QWidget* parent) : QPushButton(parent), color_(color) {
    setFixedSize(int(screenshotColorSize), int(screenshotColorSize));
    setFlat(true);
    setStyleSheet(QLatin1String(kBorderless));
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QPushButton::clicked, this, &ColorButton::onClicked);
}

void ColorButton::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ColorButton::onClicked() {
    emit colorClicked(color_);
}

void ColorButton::paintEvent(QPaintEvent* e) {
    QPushButton::paintEvent(e);
    QPainter p(this);
    p.setBrush(color_);
    // The comparison covers alpha as well, so only opaque white gets the outline.
    if (color_ == QColor(Qt::white)) {
        p.setPen(screenshotSwatchOutline->color);
    } else {
        p.setPen(Qt::NoPen);
    }
    // QRect's corners are inclusive and a one-pixel outline adds a pixel on the right and bottom.
    // A button 20 wide gives a rectangle from 0 to 18, whose outline is drawn at 0 and 19, just
    // inside the button.
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 2, height() - 2)));
}

NowColorButton::NowColorButton(QWidget* parent) : ColorButton(QColor(), parent) {
    // Replaces the smaller fixed size set by the base constructor. The colour stays invalid until
    // a panel's setPen supplies one.
    setFixedSize(int(screenshotCurrentColorSize), int(screenshotCurrentColorSize));
    setEnabled(false);
}

PaletteGrid::PaletteGrid(QWidget* parent) : QWidget(parent), swatch_(new NowColorButton(this)) {
    auto* grid = new QGridLayout(this);
    const int margin = int(screenshotSizeRowMargin);
    grid->setContentsMargins(margin, margin, margin, margin);
    grid->setVerticalSpacing(int(screenshotGridVSpacing));
    grid->setHorizontalSpacing(int(screenshotGridHSpacing));
    grid->addWidget(swatch_, 0, 0, 2, 2);
    const QList<QColor> colors = shotPalette();
    for (int i = 0; i < colors.size(); ++i) {
        auto* button = new ColorButton(colors.at(i), this);
        // Even indexes go to the upper row and odd ones to the lower; columns start at 2 because
        // the swatch takes up 0 and 1. Index 5 lands in row 1, column 5 / 2 + 2 = 4.
        grid->addWidget(button, i % 2, i / 2 + 2);
        connect(button, &ColorButton::colorClicked, this, &PaletteGrid::colorChosen);
        colors_.append(button);
    }
}

ScreenShotPaint::ScreenShotPaint(QWidget* parent, QPen* pen) : QWidget(parent) {
    QHBoxLayout* layout = whitePanelRow(this);
    auto* dots = new QHBoxLayout();
    dots->setContentsMargins(0, 0, 0, 0);
    dots->setSpacing(0);
    small_ = new DotButton(screenShotPicture(App::MediaPicture::screenShotSmallDot), int(screenshotPenWidth), this);
    middle_ = new DotButton(screenShotPicture(App::MediaPicture::screenShotMidDot), int(screenshotMidPenWidth), this);
    big_ = new DotButton(screenShotPicture(App::MediaPicture::screenShotBigDot), int(screenshotBigPenWidth), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    for (DotButton* dot : {small_, middle_, big_}) {
        group->addButton(dot);
        dots->addWidget(dot);
        connect(dot, &DotButton::dotClicked, this, &ScreenShotPaint::onDotChosen);
    }
    layout->addLayout(dots);
    palette_ = new PaletteGrid(this);
    layout->addWidget(palette_);
    connect(palette_, &PaletteGrid::colorChosen, this, &ScreenShotPaint::onColorChosen);
    // Comes last because setPen uses the three dots and the palette's swatch. The pen must not be
    // null here, as setPen reads it at once.
    setPen(pen);
}

void ScreenShotPaint::setPen(QPen* pen) {
    pen_ = pen;
    palette_->swatch()->setColor(pen->color());
    const int width = pen->width();
    // Compares pen widths, not widget sizes. A width that matches neither the small nor the middle
    // dot checks the big one and leaves the pen as it is.
    DotButton* dot = width == small_->width() ? small_ : width == middle_->width() ? middle_ : big_;
    // Checking the dot must not write its width back into the pen.
    const QSignalBlocker block(dot);
    dot->setChecked(true);
}

void ScreenShotPaint::onDotChosen(int width) {
    if (pen_) {
        pen_->setWidth(width);
    }
}

void ScreenShotPaint::onColorChosen(const QColor& color) {
    palette_->swatch()->setColor(color);
    if (pen_) {
        pen_->setColor(color);
    }
}

void ScreenShotPaint::enterEvent(QEvent* e) {
    // A child without its own cursor inherits the parent's, and the capture window keeps changing
    // its own to resize, cross and text shapes.
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(e);
}

ScreenShotText::ScreenShotText(QWidget* parent, QPen* pen) : QWidget(parent) {
    QHBoxLayout* layout = whitePanelRow(this);
    auto* row = new QHBoxLayout();
    const int margin = int(screenshotSizeRowMargin);
    row->setContentsMargins(margin, margin, margin, margin);
    row->setSpacing(int(screenshotGridHSpacing));
    auto* picture = new QLabel(this);
    picture->setPixmap(screenShotPicture(App::MediaPicture::screenShotText));
    picture->setFixedSize(int(screenshotButtonSize), int(screenshotButtonSize));
    row->addWidget(picture);
    sizes_ = new QComboBox(this);
    sizes_->setFixedSize(int(screenshotSizeListWidth), int(screenshotSizeListHeight));
    sizes_->setMaxVisibleItems(5);
    for (int n : {9, 10, 11}) {
        sizes_->addItem(QString::number(App::scaled(n)));
    }
    // With 9, 10 and 11 above, this makes 46 entries: 43 even sizes from 12 to 96. The text shown
    // is the scaled number, and that same number becomes the pen's width.
    for (int n = 12; n <= 96; n += 2) {
        sizes_->addItem(QString::number(App::scaled(n)));
    }
    row->addWidget(sizes_);
    layout->addLayout(row);
    palette_ = new PaletteGrid(this);
    layout->addWidget(palette_);
    connect(palette_, &PaletteGrid::colorChosen, this, &ScreenShotText::onColorChosen);
    setPen(pen);
    // Connected only after filling and binding, since the first item added to an empty list
    // becomes current and emits this signal.
    connect(sizes_, &QComboBox::currentTextChanged, this, &ScreenShotText::onSizeChosen);
}

void ScreenShotText::setPen(QPen* pen) {
    pen_ = pen;
    palette_->swatch()->setColor(pen->color());
    // Showing the bound pen's size is no choice of a size.
    const QSignalBlocker block(sizes_);
    // The list is not editable, so a width that matches no entry's text leaves the current entry
    // selected.
    sizes_->setCurrentText(QString::number(pen->width()));
}

void ScreenShotText::onSizeChosen(const QString& text) {
    bool ok = false;
    const int size = text.toInt(&ok);
    // Only a positive whole number may reach the pen; with other text, or before a pen is bound,
    // neither the pen nor the listeners hear of it.
    if (!ok || size <= 0 || !pen_) {
        return;
    }
    pen_->setWidth(size);
    emit fontChanged();
}

void ScreenShotText::onColorChosen(const QColor& color) {
    palette_->swatch()->setColor(color);
    if (pen_) {
        pen_->setColor(color);
    }
    // The signal stands for a new colour too, although its name speaks of the font.
    emit fontChanged();
}

void ScreenShotText::enterEvent(QEvent* e) {
    setCursor(Qt::ArrowCursor);
    QWidget::enterEvent(e);
}
