#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPixmap>
#include <QWidget>

// The browser program's own clickable controls: a widget with a hover and
// press state machine, and its picture and text forms. They react to the
// mouse only and take no keyboard focus.
class Button : public QWidget
{
    Q_OBJECT

public:
    enum State { Hovered = 1, Pressed = 2, Disabled = 4 };

    explicit Button(QWidget* parent);

    void setHovered(bool hovered);
    // Only recorded and reported: a disabled button still clicks.
    void setStateDisabled(bool disabled);
    // Always reports, even when the state was already 0.
    void resetState();
    int state() const { return stateBits; }
    // Presses with any mouse button count, not only the left one.
    void setAnyButton(bool any) { anyButton = any; }
    Qt::KeyboardModifiers clickModifiers() const { return modifiers; }

signals:
    void clicked();
    void stateChanged(int oldState);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void setBit(int bit, bool on);

    Qt::KeyboardModifiers modifiers;
    int stateBits = 0;
    bool anyButton = false;
};

// A button that paints a picture at its logical size; its look does not
// follow the state.
class ImageButton : public Button
{
    Q_OBJECT

public:
    ImageButton(QWidget* parent, const QPixmap& pixmap);
    explicit ImageButton(QWidget* parent);

    void setPixmap(const QPixmap& pixmap);
    void setOpacity(double opacity);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture;
    double opacity = 1.0;
};

// A button that paints one line of centred text, one pixel lower and in its
// hover font and colour while hovered.
class TextButton : public Button
{
    Q_OBJECT

public:
    TextButton(QWidget* parent, const QString& text, const QFont& font, const QColor& color);

    void setHoverFont(const QFont& font) { hoverFont = font; }
    void setHoverColor(const QColor& color) { hoverColor = color; }
    QString text() const { return label; }

public slots:
    void onStateChanged(int oldState);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString label;
    QColor color;
    QColor hoverColor;
    QFont font;
    QFont hoverFont;
    QFontMetrics metrics;
    int textWidth = 0;
    int textHeight = 0;
};
