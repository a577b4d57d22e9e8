#pragma once

#include "gui/animation.h"
#include "gui/input_shared.h"
#include "style/style_records.h"

// A one-line input in the underlined look: a white ground, a thin bottom
// line that becomes a thicker coloured one while focused or showing an
// error, an icon and a sliding placeholder. Always drawn in the default
// input-field style. Its correction hook also sees the cursor. Three
// separate linear animations move its colours, shift and border.
class MaskedInputField : public InputLineEdit {
    Q_OBJECT

public:
    // `st` is not read: the field always takes the default input-field style.
    MaskedInputField(QWidget *parent, const InputFieldStyle &st, const QString &placeholder = QString(),
                     const QString &value = QString());
    ~MaskedInputField() override;

    void setTextMargins(const QMargins &margins);
    // Emptiness is taken from the text last accepted.
    void updatePlaceholder();
    QRect placeholderRect() const;
    void showError();
    void setPlaceholderFast(bool fast) { placeholderFast_ = fast; }

    QString shownPlaceholder() const { return shownPlaceholder_; }
    bool placeholderVisible() const { return placeholderVisible_; }
    bool errorShown() const { return errorShown_; }
    bool focusActive() const { return focusActive_; }
    int oldCursor() const { return oldCursor_; }
    double borderOpacityNow() const { return borderOpacityActive_.current; }
    QColor borderColorNow() const { return borderColor_.current(); }
    QColor placeholderColorNow() const { return placeholderColor_.current(); }
    int placeholderShiftNow() const { return placeholderShift_.current; }
    bool placeholderAnimating() const { return placeholderShiftAnimation_.animating(); }
    QMargins styleTextMargins() const { return customTextMargins_; }

public slots:
    void onTextChange(const QString &text);
    void onCursorPositionChanged(int oldPosition, int position);
    void onTextEdited();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    virtual void correctValue(const QString &was, int wasCursor, QString &now, int &nowCursor);
    virtual void paintPlaceholder(QPainter &p);

    const InputFieldStyle &style() const { return st_; }

private:
    void startBorderAnimation();
    void acceptEdit(QString was, int wasCursor, QString now, int nowCursor);
    void elidePlaceholder();
    bool stepPlaceholderColor(double ms);
    bool stepPlaceholderShift(double ms);
    bool stepBorder(double ms);

    const InputFieldStyle &st_;
    QString oldText_;
    int oldCursor_;
    QString shownPlaceholder_;
    QString fullPlaceholder_;
    bool placeholderVisible_;
    bool placeholderFast_ = false;
    anim::ivalue placeholderShift_;
    anim::fvalue placeholderOpacity_;
    AnimatedColor placeholderColor_;
    Animation placeholderColorAnimation_;
    Animation placeholderShiftAnimation_;
    anim::fvalue borderOpacityActive_;
    AnimatedColor borderColor_;
    Animation borderAnimation_;
    bool focusActive_ = false;
    bool errorShown_ = false;
    QMargins customTextMargins_;
};

// A MaskedInputField in password echo mode, without input methods.
class PasswordField : public MaskedInputField {
public:
    PasswordField(QWidget *parent, const InputFieldStyle &st, const QString &placeholder = QString(),
                  const QString &value = QString());
};
