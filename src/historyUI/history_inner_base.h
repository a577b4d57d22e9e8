#pragma once

#include "gui/kwidget.h"
#include "gui/text/text_links.h"

#include <QString>

class History;
class HistoryItem;

namespace Xmpp {
class Message;
}  // namespace Xmpp

// What the chat's message lists share: the history a list shows and the
// items it finds by the ids of the interaction slots (hovered, hovered
// link, context), which outlive no item since they are looked up each time;
// and the context menu's actions on the media and links of the message
// under the menu, whichever list showed the menu.
class HistoryInnerBase : public KWidget {
    Q_OBJECT

public:
    explicit HistoryInnerBase(QWidget* parent) : KWidget(parent) {}

    History* history() const { return history_; }

    // The item of the shown history with that id while it is placed in the
    // history's blocks; null otherwise.
    HistoryItem* placedItem(const QString& id) const;
    // The item under the context menu.
    HistoryItem* contextItem() const;
    // The message an action of the pointer is about: the hovered item, the
    // item of the hovered link, then the context item.
    HistoryItem* pointedItem() const;

    // The stored message under the context menu when it is one of the
    // shown history's chat; null otherwise.
    Xmpp::Message* contextMessage() const;
    // The link the context menu was opened on; the menus set it with the
    // program-wide hovered link as they show.
    static TextLinkPtr& contextLink();

    // The context menu's actions, each on the message under the menu and
    // doing nothing for a message of another kind or chat.
    // A shared web page: its checked address opens.
    void openUrl();
    // A channel article of the message's first entry.
    void openArticle();
    // A video, voice message or file opens as a click on it would.
    void openContextFile();
    // Save as, always asking where.
    void saveContextFile();
    void showContextInFolder();
    // Stops the running download of the file.
    void cancelContextDownload();
    // The picture in the photo viewer.
    void openContextImage();
    // The full picture, once loaded, into a file the user names (JPEG), or
    // onto the clipboard.
    void saveContextImage();
    void copyContextImage();
    // The text link the menu was opened on.
    void openContextLink();
    void copyContextLink();
    // The whole text of a text message.
    void copyContextText();

protected:
    History* history_ = nullptr;
};
