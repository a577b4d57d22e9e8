// The toolkit-text translator, by its table and through a real line edit.
#include "builtin_texts.h"

#include "lang/translator.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScopedPointer>

namespace {

using Platform = Translator::Platform;

TEST(Translator, AnswersItsTableAndNothingElse) {
    struct Case {
        const char *context;
        const char *source;
        Platform platform;
        QString expected;  // null: not answered
    };
    const Case cases[] = {
        {"QMenuBar", "Services", Platform::Windows, langText(lng_mac_menu_services)},
        {"QMenuBar", "Hide %1", Platform::Windows, QStringLiteral("Hide %1")},
        {"QMenuBar", "Hide Others", Platform::Windows, langText(lng_mac_menu_hide_others)},
        {"QMenuBar", "Show All", Platform::Windows, langText(lng_mac_menu_show_all)},
        {"QMenuBar", "Preferences...", Platform::Windows, langText(lng_mac_menu_preferences)},
        {"QMenuBar", "Quit %1", Platform::Windows, QStringLiteral("Quit %1")},
        {"QMenuBar", "About %1", Platform::Windows, QStringLiteral("About %1")},
        {"QLineEdit", "&Undo", Platform::Windows, langText(lng_wnd_menu_undo)},
        {"QLineEdit", "&Redo", Platform::Mac, langText(lng_mac_menu_redo)},
        {"QWidgetTextControl", "&Undo", Platform::Other, langText(lng_linux_menu_undo)},
        {"QLineEdit", "Cu&t", Platform::Windows, langText(lng_mac_menu_cut)},
        {"QLineEdit", "&Copy", Platform::Windows, QStringLiteral("Copy")},
        {"QWidgetTextControl", "&Paste", Platform::Windows, langText(lng_mac_menu_paste)},
        {"QLineEdit", "Delete", Platform::Windows, QStringLiteral("Delete")},
        {"QLineEdit", "Select All", Platform::Windows, langText(lng_mac_menu_select_all)},
        {"QUnicodeControlCharacterMenu", "Insert Unicode control character", Platform::Windows,
         langText(lng_menu_insert_unicode)},
        {"QLineEdit", "Services", Platform::Windows, QString()},
        {"QMenuBar", "&Copy", Platform::Windows, QString()},
        {"QLineEdit", "&copy", Platform::Windows, QString()},
        {"QLineEdit", "&Copy ", Platform::Windows, QString()},
        {"QLineEdit ", "&Copy", Platform::Windows, QString()},
        {nullptr, "&Copy", Platform::Windows, QString()},
        {"QLineEdit", nullptr, Platform::Windows, QString()},
    };
    for (const Case &c : cases) {
        const QString answer = Translator::translateFor(c.platform, c.context, c.source);
        EXPECT_EQ(answer, c.expected) << (c.context ? c.context : "null") << " " << (c.source ? c.source : "null");
        EXPECT_EQ(answer.isNull(), c.expected.isNull());
    }
}

class TranslatorInstalled : public BuiltinTextsTest {};

TEST_F(TranslatorInstalled, LineEditMenuShowsTheTableTexts) {
    langFeedValue(lng_linux_menu_undo, QStringLiteral("Take back"));
    langFeedValue(lng_wnd_menu_undo, QStringLiteral("Take back"));
    langFeedValue(lng_mac_menu_hide_ostrevin__tagged,
                  QStringLiteral("Verbergen ") + placeholder(lt_ostrevin));
    QScopedPointer<Translator> translator(new Translator());
    // Installed even though it reports false: it loads no translation file.
    QCoreApplication::installTranslator(translator.data());

    QLineEdit edit;
    QScopedPointer<QMenu> menu(edit.createStandardContextMenu());
    QStringList texts;
    for (QAction *action : menu->actions()) {
        texts.append(action->text().section(QLatin1Char('\t'), 0, 0));
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("Take back"))) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("Copy")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Select All")));
    EXPECT_EQ(QCoreApplication::translate("QMenuBar", "Hide %1"), QStringLiteral("Verbergen %1"));

    translator.reset();
    QScopedPointer<QMenu> plain(edit.createStandardContextMenu());
    EXPECT_EQ(plain->actions().value(0)->text().section(QLatin1Char('\t'), 0, 0), QStringLiteral("&Undo"));
}

}  // namespace
