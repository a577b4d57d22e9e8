// Arbitrary bytes as what the input bar takes from outside: a bot's menu
// JSON (every button it makes clicked, every address checked) and a pasted
// text in the message field, then sent.
#include "fuzz_widget_app.h"

#include "gui/flat_button.h"
#include "historyUI/bot_menu_bar.h"
#include "historyUI/message_field.h"
#include "xmpp/model/botmenu.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (startFuzzWidgetApplication(), true);
    (void)started;
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));

    BotMenuBar menu(nullptr);
    menu.resize(500, 50);
    int clicks = 0;
    QObject::connect(&menu, &BotMenuBar::clickURL, [&clicks](const QString& content) {
        Xmpp::botMenuLink(content);
        ++clicks;
    });
    QObject::connect(&menu, &BotMenuBar::clickText, [&clicks](const QString&) { ++clicks; });
    menu.setMenu(text);
    for (int i = 0; i < menu.buttonCount(); ++i) {
        emit menu.button(i)->clicked();
    }
    if (clicks != menu.buttonCount()) {
        __builtin_trap();
    }

    MessageField field(nullptr, QString());
    field.resize(300, 100);
    auto* pasted = new QMimeData;
    pasted->setText(text);
    QGuiApplication::clipboard()->setMimeData(pasted);
    field.paste();
    const QString composed = field.composedText();
    if (composed.size() > MessageField::kMaxLength) {
        __builtin_trap();
    }
    for (const QChar ch : composed) {
        if (ch.unicode() < 0x20 && ch != QLatin1Char('\n') && ch != QLatin1Char('\t')) {
            __builtin_trap();
        }
    }
    return 0;
}
