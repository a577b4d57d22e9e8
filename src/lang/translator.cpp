#include "lang/translator.h"

#include "lang/langfunctions.h"
#include "lang/langtext.h"

#include <cstring>

namespace {

bool same(const char *a, const char *b) {
    return std::strcmp(a, b) == 0;
}

// The Mac application menu puts the program's name at %1.
const QString &programNameSlot() {
    static const QString slot = QStringLiteral("%1");
    return slot;
}

QString menuBarText(const char *source) {
    if (same(source, "Services")) return langText(lng_mac_menu_services);
    if (same(source, "Hide %1")) return lng_mac_menu_hide_ostrevin(lt_ostrevin_tag, programNameSlot());
    if (same(source, "Hide Others")) return langText(lng_mac_menu_hide_others);
    if (same(source, "Show All")) return langText(lng_mac_menu_show_all);
    if (same(source, "Preferences...")) return langText(lng_mac_menu_preferences);
    if (same(source, "Quit %1")) return lng_mac_menu_quit_ostrevin(lt_ostrevin_tag, programNameSlot());
    if (same(source, "About %1")) return lng_mac_menu_about_ostrevin(lt_ostrevin_tag, programNameSlot());
    return QString();
}

QString textEditText(Translator::Platform platform, const char *source) {
    using Platform = Translator::Platform;
    if (same(source, "&Undo")) {
        return langText(platform == Platform::Windows ? lng_wnd_menu_undo
                        : platform == Platform::Mac   ? lng_mac_menu_undo
                                                      : lng_linux_menu_undo);
    }
    if (same(source, "&Redo")) {
        return langText(platform == Platform::Windows ? lng_wnd_menu_redo
                        : platform == Platform::Mac   ? lng_mac_menu_redo
                                                      : lng_linux_menu_redo);
    }
    if (same(source, "Cu&t")) return langText(lng_mac_menu_cut);
    if (same(source, "&Copy")) return langText(lng_mac_menu_copy);
    if (same(source, "&Paste")) return langText(lng_mac_menu_paste);
    if (same(source, "Delete")) return langText(lng_mac_menu_delete);
    if (same(source, "Select All")) return langText(lng_mac_menu_select_all);
    return QString();
}

}  // namespace

Translator::~Translator() = default;

QString Translator::translate(const char *context, const char *sourceText, const char *, int) const {
    return translateFor(buildPlatform(), context, sourceText);
}

QString Translator::translateFor(Platform platform, const char *context, const char *sourceText) {
    if (!context || !sourceText) {
        return QString();
    }
    if (same(context, "QMenuBar")) {
        return menuBarText(sourceText);
    }
    if (same(context, "QWidgetTextControl") || same(context, "QLineEdit")) {
        return textEditText(platform, sourceText);
    }
    if (same(context, "QUnicodeControlCharacterMenu") &&
        same(sourceText, "Insert Unicode control character")) {
        return langText(lng_menu_insert_unicode);
    }
    return QString();
}

Translator::Platform Translator::buildPlatform() {
#if defined(Q_OS_WIN)
    return Platform::Windows;
#elif defined(Q_OS_MACOS)
    return Platform::Mac;
#else
    return Platform::Other;
#endif
}
