#pragma once

#include "gui/animation.h"
#include "gui/input_shared.h"
#include "style/style_records.h"

// The toolkit's one-line text field: no native frame; it paints its own
// background, border and icon, and a placeholder that slides right and fades
// out while the field holds text. Colours follow the focus, showError()
// flashes the border, and subclasses rewrite what the user typed in
// correctValue(). All animated values share the one Animated base.
class FlatInput : public InputLineEdit, public Animated {
    Q_OBJECT

public:
    FlatInput(QWidget *parent, const FlatInputStyle &st, const QString &placeholder = QString(),
              const QString &value = QString());
    ~FlatInput() override;

    void setPlaceholder(const QString &text);
    QString placeholder() const { return fullPlaceholder_; }
    QString shownPlaceholder() const { return shownPlaceholder_; }
    bool placeholderVisible() const { return placeholderVisible_; }
    // Placeholder changes jump to their end instead of animating.
    void setPlaceholderFast(bool fast);
    // Programmatic text changes call it themselves; setText alone does not.
    void updatePlaceholder();
    QRect placeholderRect() const;
    // Flashes the border to the error colour and back; the caller selects
    // the text and gives the focus first.
    void showError();

    int errorState() const { return errorState_; }
    int placeholderShiftNow() const { return placeholderShift_.current; }
    double placeholderOpacityNow() const { return placeholderOpacity_.current; }
    QColor borderColorNow() const { return borderColor_.current(); }
    QColor bgColorNow() const { return bgColor_.current(); }
    QColor placeholderColorNow() const { return placeholderColor_.current(); }
    QMargins styleTextMargins() const { return st_.textMargins; }

    bool step(double ms) override;

public slots:
    void onTextChange(const QString &text);
    void onTextEdited();

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

    // The edit-correction hook: `now` is the text after an edit and may be
    // rewritten in place (a subclass that does also sets the text itself).
    virtual void correctValue(const QString &was, QString &now);

    const FlatInputStyle &style() const { return st_; }
    const QString &oldText() const { return oldText_; }
    QColor placeholderPen() const { return placeholderColor_.current(); }

private:
    // Steps 2 to 5 of the edit-correction cycle.
    void acceptEdit(QString was, QString now);
    void elidePlaceholder();
    void jumpPlaceholder();

    QString oldText_;
    QString shownPlaceholder_;
    QString fullPlaceholder_;
    bool placeholderFast_ = false;
    bool placeholderVisible_;
    anim::ivalue placeholderShift_;
    anim::fvalue placeholderOpacity_;
    AnimatedColor placeholderColor_, borderColor_, bgColor_;
    int errorState_ = 0;
    FlatInputStyle st_;
};

// A FlatInput in password echo mode, without input methods.
class PasswordFlatInput : public FlatInput {
public:
    PasswordFlatInput(QWidget *parent, const FlatInputStyle &st, const QString &placeholder = QString(),
                      const QString &value = QString());
};
