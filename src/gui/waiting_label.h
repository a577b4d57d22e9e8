#pragma once

#include "gui/kwidget.h"

#include <QStringList>

// A text followed by one, two or three dots that step every `interval` ms
// on a rounded service-coloured ground, while something runs. It animates
// only while shown.
class WaitingLabel : public KWidget {
public:
    WaitingLabel(QWidget *parent, const QString &text, int intervalMs);
    ~WaitingLabel() override;

    QString shownText() const { return shownText_; }
    int textX() const { return textX_; }
    bool ticking() const { return timerId_ != 0; }

protected:
    void timerEvent(QTimerEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void showEvent(QShowEvent *e) override;

private:
    void updateTextGeometry();

    int timerId_ = 0;
    int interval_;
    QString baseText_;
    QString shownText_;
    int textX_ = 0, textY_ = 0;
    int textWidth_ = -1, textHeight_ = -1;
    const QStringList dots_{QStringLiteral("."), QStringLiteral(".."), QStringLiteral("...")};
    int dotIndex_ = 0;
};
