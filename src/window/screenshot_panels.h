#pragma once

#include "window/screenshot_bar.h"

#include <QColor>
#include <QPen>
#include <QWidget>

class QComboBox;

// A pen width of the pen panel, checked while the bound pen has it.
class DotButton : public IconButton {
    Q_OBJECT

public:
    DotButton(const QPixmap& picture, int width, QWidget* parent = nullptr);
    int width() const { return width_; }

signals:
    void dotClicked(int width);

public slots:
    void onToggled(bool checked);

private:
    int width_;
};

// A palette swatch: a click chooses its colour. Only white gets an outline,
// so that it shows on the white panels.
class ColorButton : public QPushButton {
    Q_OBJECT

public:
    explicit ColorButton(const QColor& color, QWidget* parent = nullptr);
    QColor color() const { return color_; }
    void setColor(const QColor& color);

signals:
    void colorClicked(const QColor& color);

public slots:
    void onClicked();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor color_;
};

// The larger swatch of the colour in use; not clickable.
class NowColorButton : public ColorButton {
    Q_OBJECT

public:
    explicit NowColorButton(QWidget* parent = nullptr);
};

// The swatch in use beside the ten palette colours in two rows.
class PaletteGrid : public QWidget {
    Q_OBJECT

public:
    explicit PaletteGrid(QWidget* parent);
    NowColorButton* swatch() const { return swatch_; }
    ColorButton* colorButton(int index) const { return colors_.at(index); }
    int colorCount() const { return colors_.size(); }

signals:
    void colorChosen(const QColor& color);

private:
    NowColorButton* swatch_;
    QList<ColorButton*> colors_;
};

// The options of the pen, rectangle and ellipse tools: three widths and the
// palette, bound to the pen of the tool in use.
class ScreenShotPaint : public QWidget {
    Q_OBJECT

public:
    ScreenShotPaint(QWidget* parent, QPen* pen);
    // Binds the panel to the pen and shows its colour and width.
    void setPen(QPen* pen);
    DotButton* smallDot() const { return small_; }
    DotButton* middleDot() const { return middle_; }
    DotButton* bigDot() const { return big_; }
    PaletteGrid* palette() const { return palette_; }

public slots:
    void onColorChosen(const QColor& color);
    void onDotChosen(int width);

protected:
    void enterEvent(QEvent* e) override;

private:
    QPen* pen_ = nullptr;
    DotButton* small_;
    DotButton* middle_;
    DotButton* big_;
    PaletteGrid* palette_;
};

// The options of the text tool: the font size and the palette, bound to
// the text pen (its width is the size in points).
class ScreenShotText : public QWidget {
    Q_OBJECT

public:
    ScreenShotText(QWidget* parent, QPen* pen);
    void setPen(QPen* pen);
    QComboBox* sizeList() const { return sizes_; }
    PaletteGrid* palette() const { return palette_; }

signals:
    void fontChanged();

public slots:
    void onColorChosen(const QColor& color);
    void onSizeChosen(const QString& text);

protected:
    void enterEvent(QEvent* e) override;

private:
    PaletteGrid* palette_;
    QComboBox* sizes_;
    QPen* pen_ = nullptr;
};

// The ten colours of both panels, in their order.
QList<QColor> shotPalette();
