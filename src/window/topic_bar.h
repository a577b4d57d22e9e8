#pragma once

#include "gui/animation.h"
#include "gui/kwidget.h"
#include "gui/text/rich_text.h"

#include <QRect>
#include <QString>

class FlatButton;
class PlainShadow;

// The bar across the top of the side panel while it shows a topic: a back
// arrow with the topic as its title, which go back together, and the Export
// button. The arrow and the title brighten while the pointer is over the
// bar. In right-to-left layout the whole bar is mirrored against its width.
class TopicBar : public KWidget, public Animated {
    Q_OBJECT

public:
    explicit TopicBar(QWidget* parent);
    ~TopicBar() override;

    // The topic as shown, with its leading "#".
    void setTitle(const QString& title);
    QString title() const { return title_; }
    // Where a press goes back: the arrow and the title, empty without a
    // title.
    QRect backArea() const { return backArea_; }
    QRect titleRect() const;
    double hoverProgress() const { return hover_.current; }
    FlatButton* exportButton() const { return export_; }

    bool step(double ms) override;

signals:
    void goBack();
    void exportTopic();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void onLeaveToChild(QEvent* e) override { leaveEvent(e); }
    void onEnterFromChild(QEvent* e) override { enterEvent(e); }

private:
    void layoutTitle();
    void hoverTo(double value);
    QRect mirrored(const QRect& r) const;
    QSize arrowSize() const;

    QString title_;
    RichText titleText_;
    QRect backArea_ = QRect(0, 0, -1, -1);
    FlatButton* export_;
    PlainShadow* bottomLine_;
    anim::fvalue hover_;
};
