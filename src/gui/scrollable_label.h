#pragma once

#include "gui/flat_textarea.h"
#include "gui/kwidget.h"
#include "gui/scroll_area.h"

// A long read-only text in a scroll area that grows with the text between a
// minimum and a maximum height (0 or less: no bound). The text is always
// plain: outside text shows as it stands.
class ScrollableLabel : public KWidget {
    Q_OBJECT

public:
    ScrollableLabel(QWidget *parent, const QString &text);
    ~ScrollableLabel() override;

    // Scrolls back to the top, unless the text is the one shown.
    void setText(const QString &text);
    // A minimum above a positive maximum, or a maximum below a positive
    // minimum, is refused; without a maximum a minimum h sets it to h + 1.
    void setMinHeight(int height);
    void setMaxHeight(int height);

    int minHeight() const { return minHeight_; }
    int maxHeight() const { return maxHeight_; }
    ScrollArea &area() { return area_; }
    FlatTextarea &textArea() { return textArea_; }

signals:
    void resized();

public slots:
    void onInnerResize();

protected:
    void resizeEvent(QResizeEvent *e) override;

private:
    ScrollAreaStyle scrollStyle_;
    ScrollArea area_;
    FlatTextarea textArea_;
    int minHeight_ = 0, maxHeight_ = 0;
    QString currentText_;
};
