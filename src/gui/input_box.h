#pragma once

#include "gui/animation.h"
#include "gui/input_shared.h"
#include "gui/kwidget.h"
#include "gui/text/emoji.h"
#include "style/style_records.h"

#include <QTextEdit>

class InputBox;

// The text edit inside an input box; it reports to the box, its parent.
class InputBoxInner : public QTextEdit {
public:
    explicit InputBoxInner(InputBox *box);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    QVariant loadResource(int type, const QUrl &name) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    InputBox *box_;
    InputTouchGesture touch_;
};

// The style fields both input boxes read, kept by reference: the record
// must outlive the box.
struct InputBoxLook {
    const double &border, &borderActive;
    const StyleColor &borderFg, &borderFgActive, &borderFgError;
    const double &duration;
    const StyleFont &font;
    const int &placeholderAlign;
    const StyleColor &placeholderFg, &placeholderFgActive;
    const QMargins &placeholderMargins;
    const double &placeholderShift;
    const StyleColor &textFg;
    const QMargins &textMargins;
    const double &width;
};

// What the multi-line input area and the one-line input field share: a
// white ground with a bottom line that animates to the focus or error
// colour, a sliding placeholder, emoji as images in the document, a length
// limit, keys that become signals, and the popup menu.
class InputBox : public KWidget {
    Q_OBJECT

public:
    // -1: no limit.
    int maxLength = -1;

    QTextEdit *inner() { return &inner_; }
    const QString &lastText() const { return lastText_; }
    QString composedText(int start = 0, int end = -1) const;
    void insertEmojiImage(EmojiPtr emoji, QTextCursor cursor);
    void refreshPlaceholderVisibility();
    void setPlaceholderText(const QString &text);
    void highlightInputError();
    // The border shows the error colour until the next edit.
    void showError();
    void setCustomUpDown(bool custom) { customUpDown_ = custom; }

    bool error() const { return error_; }
    bool inFocus() const { return inFocus_; }
    bool placeholderVisible() const { return placeholderVisible_; }
    int placeholderLeftNow() const { return placeholderLeft_.current; }
    double borderOpacityNow() const { return borderOpacity_.current; }
    QColor borderColorNow() const { return borderColor_.current(); }
    bool undoIsAvailable() const { return undoAvailable_; }
    bool redoIsAvailable() const { return redoAvailable_; }

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

signals:
    void changed();
    void submitted(bool ctrlShiftEnter);
    void cancelled();
    void tabbed();
    void focused();
    void blurred();
    // The input area's height followed its text.
    void resized();

public slots:
    void onDocumentContentsChange(int position, int charsRemoved, int charsAdded);
    void onDocumentContentsChanged();
    void onUndoAvailable(bool available) { undoAvailable_ = available; }
    void onRedoAvailable(bool available) { redoAvailable_ = available; }

protected:
    enum class Lines { Many, One };
    InputBox(QWidget *parent, const InputBoxLook &look, Lines lines, const QString &placeholder,
             const QString &text);
    ~InputBox() override;

    // Starts the text and clears the undo steps; the subclass calls it last.
    void setInitialText(const QString &text);
    // Automatic height; false for a field of one line.
    virtual bool fitHeightToText() { return false; }

    void mousePressEvent(QMouseEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    // The edit takes the box less the text margins.
    void placeInner();
    // The one-line field draws its icon here.
    virtual void paintIcon(QPainter &p) { Q_UNUSED(p); }

    const InputBoxLook look_;
    InputBoxInner inner_;

private:
    friend class InputBoxInner;

    void innerFocusIn();
    void innerFocusOut();
    // False when the key goes no further.
    bool keyToSignals(QKeyEvent *e);
    bool stepPlaceholderColor(double ms);
    bool stepPlaceholderShift(double ms);
    bool stepBorder(double ms);
    void elidePlaceholder();
    int fontHeight() const;

    const Lines lines_;
    QString lastText_;
    bool undoAvailable_ = false, redoAvailable_ = false;
    bool customUpDown_;
    QString placeholderElided_, placeholder_;
    bool placeholderVisible_;
    anim::ivalue placeholderLeft_;
    anim::fvalue placeholderOpacity_;
    AnimatedColor placeholderColor_;
    Animation placeholderColorAnimation_, placeholderShiftAnimation_;
    anim::fvalue borderOpacity_;
    AnimatedColor borderColor_;
    Animation borderAnimation_;
    bool inFocus_ = false, error_ = false;
    bool inCorrection_ = false;
};

// A multi-line input that grows with its text from heightMin to heightMax.
// Enter and Ctrl+Shift+Enter submit, Ctrl+Enter adds a paragraph and
// Shift+Enter a line.
class InputArea : public InputBox {
    Q_OBJECT

public:
    InputArea(QWidget *parent, const InputAreaStyle &st, const QString &placeholder = QString(),
              const QString &text = QString());

    bool fitHeightToText() override;

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    const InputAreaStyle &st_;
    bool inHeightCheck_ = false;
};

// A one-line input with an optional icon; every Enter submits, line breaks
// typed or pasted become spaces, and Up and Down go to the owner.
class InputField : public InputBox {
    Q_OBJECT

public:
    InputField(QWidget *parent, const InputFieldStyle &st, const QString &placeholder = QString(),
               const QString &text = QString());

    void setText(const QString &text);

public slots:
    void selectAll();

protected:
    void paintIcon(QPainter &p) override;

private:
    const InputFieldStyle &st_;
};
