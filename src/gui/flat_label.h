#pragma once

#include "gui/kwidget.h"
#include "gui/text/rich_text.h"
#include "style/style_records.h"

// The toolkit's ordinary text label: a rich text laid out by the text
// engine, sized to it (as wide as its longest line, or wrapped to the
// style's width). Its links act only when the button is released over the
// link it was pressed on; hover and press open nothing.
class FlatLabel : public KWidget {
    Q_OBJECT

public:
    // The text is the program's own (setRichText).
    FlatLabel(QWidget *parent, const QString &text, const TextStyle &st, const FlatLabelStyle &textStyle);
    ~FlatLabel() override;

    // Outside text: shown as it stands, bracket tags included.
    void setText(const QString &text);
    // The program's own texts only, with [b], [i], [u] and [a href=...]
    // tags; outside text goes through setText or is escaped first. Mouse
    // tracking follows whether the text has links.
    void setRichText(const QString &text);

    // The text as shown, without its formatting.
    QString text() const { return text_.text(); }
    const TextLinkPtr &ownLink() const { return ownLink_; }

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void applyText(const QString &text, bool rich);
    void updateHover();

    RichText text_;
    TextStyle style_;
    FlatLabelStyle textStyle_;
    QPoint lastMousePos_;
    TextLinkPtr ownLink_;
};
