#pragma once

#include <QObject>
#include <QString>

class PopupMenu;
class QAction;

// The actions of a message's context menu, wherever the menu shows: the
// chat's own list and the attention panel's rows add their entries through
// addContextEntry, and the chat page acts on the message whose id the menu
// stored as the context message id (App::contextMessageId).
enum class ContextAction {
    MentionSender,
    Reply,
    OpenArticle,
    OpenFile,
    OpenLink,
    OpenSharedPage,
    OpenImage,
    SaveFile,
    SaveImage,
    CopyText,
    CopyLink,
    CopySelectedText,
    CopyImage,
    CancelDownload,
    ShowInFolder,
    Forward,
    Delete,
    RemoteDestroy,
    ToggleAttention,
    ReadStatus,
    StoreToCloud,
};

// The one relay of the process between the menus and the chat page. GUI
// thread.
class ContextActions : public QObject {
    Q_OBJECT

public:
    static ContextActions& instance();
    void trigger(ContextAction action) { emit triggered(action); }

signals:
    void triggered(ContextAction action);
};

// A menu row whose choice triggers the action.
QAction* addContextEntry(PopupMenu* menu, ContextAction action, const QString& text);
