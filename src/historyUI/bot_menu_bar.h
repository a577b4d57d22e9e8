#pragma once

#include "xmpp/model/botmenu.h"

#include <QList>
#include <QWidget>

class FlatButton;

// The row of a bot's menu buttons in the input bar, one per usable entry
// of its menu, sharing the row's width. An address button raises clickURL
// with its content, a text button clickText.
class BotMenuBar : public QWidget {
    Q_OBJECT

public:
    explicit BotMenuBar(QWidget* parent);

    // The bot's menu JSON; false when it gives no button.
    bool setMenu(const QString& json);
    int buttonCount() const { return int(buttons_.size()); }
    const QList<Xmpp::BotMenuButton>& entries() const { return entries_; }
    FlatButton* button(int index) const { return buttons_.value(index); }

signals:
    void clickURL(const QString& content);
    void clickText(const QString& text);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QList<Xmpp::BotMenuButton> entries_;
    QList<FlatButton*> buttons_;
    QString json_;
};
