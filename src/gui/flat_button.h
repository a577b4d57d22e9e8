#pragma once

#include "gui/animation.h"
#include "gui/button.h"
#include "style/style_records.h"

#include <QMargins>
#include <QPixmap>
#include <QTextOption>

// Width of a text button by its configured width w: below 0 the text plus
// |w|, 0 the text plus the room the font leaves vertically (height - font
// height), above 0 w itself.
double buttonWidthFor(double w, int textWidth, double height, int fontHeight);

// A text button on a filled background strip; colours follow the state,
// fading on hover and jumping on press and code changes. Keeps its own copy
// of the style. Like every Button it emits clicked while disabled.
class FlatButton : public Button, public Animated {
    Q_OBJECT

public:
    FlatButton(QWidget *parent, const QString &text, const FlatButtonStyle &st);
    ~FlatButton() override;

    QString text() const { return text_; }
    int textWidth() const;
    void setText(const QString &text);
    // Applies the width rule with the construction-time width.
    void resizeToText();
    // Applies the width rule with `width` and keeps the result.
    void setWidth(int width);
    // A padding other than 0 shrinks the font, down to the scale's minimum
    // fitted size, until `text` fits the width with the padding on each side.
    void setAutoFontSize(int padding, const QString &text);

    void setOpacity(double opacity);
    void setTextMargins(const QMargins &margins);
    const StyleFont &autoFont() const { return autoFont_; }
    const QColor &currentBgColor() const { return bgAnim_.current(); }
    const QColor &currentTextColor() const { return textAnim_.current(); }

    bool step(double ms) override;

public slots:
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    // The strip (or, when given, the background picture) and the text.
    void paintButton(QPainter &p, const QPixmap *background);

    const FlatButtonStyle &style() const { return st_; }

private:
    void fitFont();

    QString text_;
    QString autoFontText_;
    FlatButtonStyle st_;
    int autoFontPadding_ = 0;
    StyleFont autoFont_;
    AnimatedColor bgAnim_, textAnim_;
    double opacity_ = 1.;
    QTextOption textOption_;
    QMargins textMargins_;
    int initialWidth_;
};

// A vote-type choice: a flat button with a radio picture at its left. The
// owner keeps one of a set checked.
class RadioVoteTypeBtn : public FlatButton {
public:
    RadioVoteTypeBtn(QWidget *parent, const QString &text);

    bool checked() const { return checked_; }
    void setChecked(bool checked);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    bool checked_ = false;
};

// A flat button on a picture instead of a filled strip.
class PellidoraBGBtn : public FlatButton {
public:
    PellidoraBGBtn(QWidget *parent, const QString &text, const FlatButtonStyle &st, const QPixmap &background);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QPixmap background_;
};
