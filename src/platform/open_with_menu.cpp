#include "platform/open_with_menu.h"

// GLib names a member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <QFile>
#include <QMenu>
#include <QWidget>

#include <algorithm>
#include <memory>

namespace {

constexpr int kMaxItemText = 512;

struct Handler {
    QString name;
    QString iconName;
    std::shared_ptr<GAppInfo> app;
};

QString contentTypeOf(const QString& path) {
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr,
                                        nullptr);
    QString type;
    if (info != nullptr) {
        type = QString::fromUtf8(g_file_info_get_content_type(info));
        g_object_unref(info);
    }
    g_object_unref(file);
    return type;
}

QString iconNameOf(GAppInfo* app) {
    GIcon* icon = g_app_info_get_icon(app);
    if (icon == nullptr || !G_IS_THEMED_ICON(icon)) {
        return QString();
    }
    const gchar* const* names = g_themed_icon_get_names(G_THEMED_ICON(icon));
    return names != nullptr && names[0] != nullptr ? QString::fromUtf8(names[0]) : QString();
}

// The handlers in menu order: by name, comparing UTF-16 code units.
QList<Handler> handlersFor(const QString& path) {
    QList<Handler> handlers;
    const QString type = contentTypeOf(path);
    if (type.isEmpty()) {
        return handlers;
    }
    GList* apps = g_app_info_get_all_for_type(type.toUtf8().constData());
    for (GList* item = apps; item != nullptr; item = item->next) {
        GAppInfo* app = G_APP_INFO(item->data);
        const char* name = g_app_info_get_display_name(app);
        if (name == nullptr || *name == '\0') {
            g_object_unref(app);
            continue;
        }
        handlers.append({QString::fromUtf8(name).left(kMaxItemText), iconNameOf(app),
                         std::shared_ptr<GAppInfo>(app, [](GAppInfo* owned) { g_object_unref(owned); })});
    }
    g_list_free(apps);
    std::stable_sort(handlers.begin(), handlers.end(),
                     [](const Handler& a, const Handler& b) { return a.name < b.name; });
    return handlers;
}

QList<OpenWithEntry> entriesOf(const QList<Handler>& handlers) {
    QList<OpenWithEntry> entries;
    for (int i = 0; i < handlers.size(); ++i) {
        entries.append({i + 1, handlers.at(i).name, handlers.at(i).iconName});
    }
    return entries;
}

int chooseFromMenu(const QList<OpenWithEntry>& entries, const QString& chooseText, QWidget* owner, int x, int y) {
    QMenu menu(owner);
    for (const OpenWithEntry& entry : entries) {
        menu.addAction(QIcon::fromTheme(entry.iconName), entry.name)->setData(entry.id);
    }
    menu.addSeparator();
    menu.addAction(chooseText.left(kMaxItemText))->setData(entries.size() + 1);
    const QAction* chosen = menu.exec(QPoint(x, y));
    return chosen ? chosen->data().toInt() : 0;
}

bool launch(GAppInfo* app, const QString& path) {
    GFile* file = g_file_new_for_path(QFile::encodeName(path).constData());
    GList files{file, nullptr, nullptr};
    const bool started = g_app_info_launch(app, &files, nullptr, nullptr);
    g_object_unref(file);
    return started;
}

}  // namespace

QList<OpenWithEntry> openWithEntries(const QString& path) {
    return entriesOf(handlersFor(path));
}

bool psShowOpenWithMenu(int x, int y, const QString& path, QWidget* owner, const QString& chooseText,
                        const OpenWithChooser& chooser) {
    if (owner == nullptr) {
        return false;
    }
    const QList<Handler> handlers = handlersFor(path);
    if (handlers.isEmpty()) {
        return false;
    }
    const QList<OpenWithEntry> entries = entriesOf(handlers);
    const int choice = chooser ? chooser(entries, chooseText, owner, x, y) : chooseFromMenu(entries, chooseText, owner, x, y);
    if (choice <= 0) {
        return true;
    }
    if (choice > handlers.size()) {
        return false;
    }
    return launch(handlers.at(choice - 1).app.get(), path);
}
