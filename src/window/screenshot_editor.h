#pragma once

#include <QRect>
#include <QTextEdit>

// A text box laid over a capture window's selection: transparent, without
// scroll bars, growing with its text up to the selection's right and bottom
// edges and never smaller than three times its font size. A dashed frame
// shows while it is edited or under the mouse; the picture of a shot is
// taken with the frame off.
class ScreenShotEditor : public QTextEdit {
    Q_OBJECT

public:
    // selection is the window's own selection, read at each use.
    ScreenShotEditor(QWidget* parent, int textIndex, const QRect* selection);

    int textIndex() const { return textIndex_; }
    bool showFrame() const { return showFrame_; }
    void setShowFrame(bool shown);
    int fontSize() const { return font().pointSize(); }

    // Moves the box there (window coordinates) and wraps and sizes it for
    // the room left to the selection's right.
    void placeAt(const QPoint& point);
    QSize sizeHint() const override;

signals:
    void textsIndexChanged(int index);
    void cursorRectChanged(const QRect& caret);
    void fontChanged();
    void mouseInTextChanged(int index);

public slots:
    void onTextChanged();
    void onPositionChanged();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    // A box that is not being edited leaves presses to the window, which
    // starts dragging it.
    void mousePressEvent(QMouseEvent* e) override;

private:
    int textIndex_;
    bool showFrame_ = true;
    const QRect* selection_;
};
