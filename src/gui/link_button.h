#pragma once

#include "gui/button.h"
#include "style/style_records.h"

// Text drawn like a link: colour and font follow the state, no background.
class LinkButton : public Button {
    Q_OBJECT

public:
    LinkButton(QWidget *parent, const QString &text, const LinkButtonStyle &st);

    QString text() const { return text_; }
    void setText(const QString &text);

public slots:
    void onStateChange(int oldState, ButtonStateChangeSource source);

protected:
    void paintEvent(QPaintEvent *e) override;

private:
    QString text_;
    LinkButtonStyle st_;
};
