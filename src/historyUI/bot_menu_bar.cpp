/*
 * Turns a bot's menu JSON into a row of buttons whose clicks leave as one of two signals.
 */
#include "historyUI/bot_menu_bar.h"

#include "gui/flat_button.h"
#include "style/style_constants.h"

BotMenuBar::BotMenuBar(QWidget* parent) : QWidget(parent) {}

bool BotMenuBar::setMenu(const QString& json) {
    // JSON that gave no buttons is parsed again on each call.
    if (json == json_ && !buttons_.isEmpty()) {
        return true;
    }
    json_ = json;
    qDeleteAll(buttons_);
    buttons_.clear();
    entries_ = Xmpp::readBotMenu(json);
    for (const Xmpp::BotMenuButton& entry : entries_) {
        auto* button = new FlatButton(this, entry.name, chatBotMenuButton);
        const Xmpp::BotMenuButton copy = entry;
        connect(button, &FlatButton::clicked, this, [this, copy] {
            if (copy.kind == Xmpp::BotMenuButton::Text) {
                emit clickText(copy.content);
            } else {
                emit clickURL(copy.content);
            }
        });
        button->show();
        buttons_.push_back(button);
    }
    // A new menu need not change the widget's size, so the buttons are placed at once; the handler
    // ignores its event.
    resizeEvent(nullptr);
    return !buttons_.isEmpty();
}

void BotMenuBar::resizeEvent(QResizeEvent*) {
    if (buttons_.isEmpty()) {
        return;
    }
    const int count = int(buttons_.size());
    const int top = (height() - int(chatBotMenuButton.height)) / 2;
    for (int i = 0; i < count; ++i) {
        // Both edges come from the full width, so rounding leaves no gap: width 100 and three
        // buttons give edges 0, 33, 66 and 100.
        const int left = width() * i / count;
        const int right = width() * (i + 1) / count;
        buttons_[i]->setWidth(right - left);
        buttons_[i]->move(left, top);
    }
}
