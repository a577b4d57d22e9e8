#pragma once

#include "app/services.h"
#include "dialogs/dialog_row_painter.h"
#include "dialogs/indexed_dialog_row_list.h"
#include "gui/splitted_widget.h"
#include "xmpp/store/dialogloading.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <memory>
#include <vector>

class DialogsHost;
class IconedButton;
class LinkButton;
class PopupMenu;

namespace Xmpp {
class Message;
}

// The painted list of the chat-list column: the dialogs by sort key, or
// while a filter is typed the local, global, channel and bot results, the
// chat the search is restricted to and the found messages. GUI thread.
class DialogsInner : public SplittedWidget, public App::ChatListSeam {
    Q_OBJECT

public:
    enum State { Plain = 0, Filtered = 1, Searched = 2 };

    DialogsInner(QWidget* parent, DialogsHost* host);
    ~DialogsInner() override;

    void paintPart(QPainter& p, const QRegion& region, bool paintingOther) override;
    // The height from the contents, the start-chat links, and a repaint.
    void relayout(bool scrollToTop = false);
    int globalResultsTop() const;
    int channelResultsTop() const;
    int botResultsTop() const;
    int messageResultsTop() const;
    // Asks the avatars of the rows within five parent heights below the
    // scroll position to load.
    void preloadAvatars(int scrollTop);

    // The typed text's search key, split at separators into words joined
    // by single spaces.
    static QString normalisedFilter(const QString& key);
    // force applies the same text again (the search restricted to a chat).
    void setFilterText(const QString& text, bool force = false);
    void clearFilter();
    void clearSearchResults(bool clearPeople);
    // One page of found messages; the first page gives the total.
    void addMessageResults(const QVector<Xmpp::Message*>& messages, bool fromStart, int total);
    // People or groups found on the server; never a listed chat, the
    // user's own account or a local result.
    void setPeopleResults(const QString& query, const QVector<Xmpp::Peer*>& peers, bool clearFirst);
    void setChannelResults(const QString& query, const QStringList& ids);
    void setBotResults(const QString& query, const QStringList& ids);
    QString lastMessageResultId() const { return lastMessageResultId_; }
    void fillDialogs(const Xmpp::DialogMap& dialogMap);
    void fillContacts(const QVector<Xmpp::Peer*>& peers);
    // The y of the peer's chat row, -1 without one, 0 for a group the user
    // is not in, -2 for a peer the store does not know.
    int addContact(Xmpp::Peer* peer);
    void removeDialog(Xmpp::Peer* peer);
    void removeContact(Xmpp::Peer* peer);
    // Forgets every row, result and the chat searched in (sign-out).
    void clearAll();
    void replaceResultItem(HistoryItem* old, HistoryItem* now);
    void removeResultItem(HistoryItem* item);
    // With true the selection goes back to the first row, or to none in
    // the search states.
    void resetSelection(bool reset);
    // Adds the history's row when missing and moves it to its key's place.
    void onSortKeyChanged(History* history);
    void sortKeyChanged(History* history) override { onSortKeyChanged(history); }
    // The chat the search is restricted to, or null; set by the column.
    void setSearchInPeer(Xmpp::Peer* peer);

    // Moves the selection by one row, forward for a positive delta (the
    // column's arrow keys), scrolling it into view.
    void moveSelection(int delta);
    // Moves by as many rows as fit in `pixels`, forward for direction 1.
    void moveSelectionByPage(int pixels, int direction);
    // Opens what is selected: a chat, a found message, or the profile of a
    // server result. False when nothing is selected.
    bool chooseSelected();
    // Asks the scroll area to show the chat's row, or the found message.
    void scrollToPeer(const QString& peerName, const QString& msgId);
    // The chat before or after the given one as the list shows them; a
    // found message gives its id, a chat its first unread message. Null and
    // empty when there is none.
    void previousChat(Xmpp::Peer* inPeer, const QString& inMsgId, Xmpp::Peer*& outPeer, QString& outMsgId);
    void nextChat(Xmpp::Peer* inPeer, const QString& inMsgId, Xmpp::Peer*& outPeer, QString& outMsgId);
    // Moves the hover to a point and answers the peer of the row there.
    Xmpp::Peer* peerAtGlobalPoint(const QPoint& globalPos);
    void repaintRow(DialogRow* row);
    // Every row showing the history, and the found message with that id.
    void repaintHistoryRows(History* history, const QString& msgId);
    // Clears the hover, as the mouse leaving the list does.
    void clearHover();
    bool selectedByMouseNow() const { return selectedByMouse; }
    void setSelectedByMouse(bool byMouse) { selectedByMouse = byMouse; }
    // The index of the selected result in each section, -1 for none: local,
    // people, channels, bots, messages.
    std::array<int, 5> resultSelection() const;
    PopupMenu* contextMenu() const { return menu; }
    Xmpp::Peer* contextMenuPeer() const { return menuPeer; }

public slots:
    void onUpdateDialog(const QString& peerName);
    void onDeleteDialog(const QString& peerName);
    void onUpdateSelected(bool force);
    void onUpdateSelected() { onUpdateSelected(false); }
    void onParentGeometryChanged();
    void onPeerNameChanged(Xmpp::Peer* peer, const QString& oldName, const QString& oldNameChars);
    void onPeerPhotoChanged(Xmpp::Peer* peer);
    void onDialogRowReplaced(DialogRow* oldRow, DialogRow* newRow);
    void onStartChatOpenSecurity();
    void onContextProfile();
    void onContextSearch();
    void onContextClearHistory();
    void onContextClearHistorySure();
    void onContextRemoteDestroyConversation();
    void onContextRemoteDestroyConversationSure();
    void onStickyOnTop();
    void onUnstickyFromTop();
    void onMenuDestroyed(QObject* object);
    void onMsgAttentionChanged(const QString& groupName, const QString& uuid);
    void onGroupTopConfirmed(const QString& groupName);

    State state() const { return state_; }
    QString filterText() const { return filter; }
    Xmpp::Peer* searchPeer() const { return searchInPeer; }
    const std::vector<Xmpp::Peer*>& localResults() const { return peerResults; }
    const std::vector<Xmpp::Peer*>& peopleResults() const { return globalResults; }
    const std::vector<Xmpp::Peer*>& channelResultList() const { return channelResults; }
    const std::vector<Xmpp::Peer*>& botResultList() const { return botResults; }
    int messageResultCount() const { return int(messageResults.size()); }
    int messageTotal() const { return messageResultsTotal; }
    const DialogRow* selectedRow() const { return selected; }
    IndexedDialogRowList& dialogList() { return dialogs; }
    IndexedDialogRowList& contactList() { return contacts; }
    IndexedDialogRowList& groupList() { return groups; }

signals:
    void mustScrollTo(int scrollToTop, int scrollToBottom);
    void dialogMoved(int movedFrom, int movedTo);
    void searchMessages();
    void searchResultChosen();
    void cancelSearchInPeer();
    // A dialog was removed; the column rechecks what it shows.
    void dialogsUpdated();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    // The rows of a section of `count` rows from `top` that meet [yFrom,
    // yTo), painted by paintRow(index) with the painter on each row.
    template <typename PaintRow>
    void paintSection(QPainter& p, int top, int count, int yFrom, int yTo, PaintRow paintRow);
    void paintSearchStates(QPainter& p, const QRect& r, int width, bool paintingOther);
    void paintEmptyList(QPainter& p, const QRect& r, int width, bool paintingOther);
    bool peerRowActive(const Xmpp::Peer* peer) const;
    QString foundMessagesText() const;
    void setKindResults(std::vector<Xmpp::Peer*>& section, QString& sectionQuery, const QString& query,
                        const QStringList& ids, Xmpp::Peer* (*peerOf)(const QString&));
    void forgetSelectionOf(const Xmpp::Peer* peer);

    // One search section as the keys, the hover and the steps between chats
    // see it, in the order local, people, channels, bots, messages.
    struct Section {
        int top;
        int count;
        int* selected;
    };
    std::array<Section, 5> sections();
    // The peer and message id of a section's row (the message id only for
    // found messages).
    Xmpp::Peer* sectionPeer(int section, int index) const;
    QString sectionMsgId(int section, int index) const;
    // The section and index of the chat, or of its found message; false when
    // the list does not show it.
    bool findResult(const Xmpp::Peer* peer, const QString& msgId, int& section, int& index);
    // The (section, index) `delta` rows away in the sections' flat order.
    bool stepResult(int& section, int& index, int delta);
    void selectResult(int section, int index);
    void stepChat(Xmpp::Peer* inPeer, const QString& inMsgId, int delta, Xmpp::Peer*& outPeer, QString& outMsgId);
    void clearResultSelection();
    int selectedSection() const;
    void scrollToResult(int section, int index, bool showHeader);
    void repaintPeerRow(const Xmpp::Peer* peer);
    void repaintDialogByName(const QString& name);
    void repaintAll();
    void repaintY(int y);
    // The confirmation for clearPeer with the text and the confirm button;
    // confirming runs `sure`.
    void confirmFor(const QString& text, const QString& confirmText, const char* sure);
    // Sticks or unsticks the menu's peer and places its row again.
    void setSticky(bool sticky);

    DialogsHost* host_;

    IndexedDialogRowList dialogs{DialogRowList::ByKey};
    IndexedDialogRowList contacts{DialogRowList::ByName};
    IndexedDialogRowList groups{DialogRowList::ByName};
    DialogRow* selected = nullptr;
    bool rowlessHover = false;
    bool selectedByMouse = false;

    QString filter;
    std::vector<Xmpp::Peer*> peerResults;
    int peerResultsSelected = -1;
    std::vector<std::unique_ptr<MessageSearchResult>> messageResults;
    int messageResultsTotal = 0;
    int messageResultsSelected = -1;
    QString globalQuery;
    std::vector<Xmpp::Peer*> globalResults;
    int globalResultsSelected = -1;
    QString channelQuery;
    std::vector<Xmpp::Peer*> channelResults;
    int channelResultsSelected = -1;
    QString botQuery;
    std::vector<Xmpp::Peer*> botResults;
    int botResultsSelected = -1;
    QString lastMessageResultId_;
    State state_ = Plain;
    QPoint lastMousePos;

    LinkButton* startChatButton;
    LinkButton* startChatSecurityButton;
    IconedButton* cancelSearchInPeerButton;
    Xmpp::Peer* searchInPeer = nullptr;
    Xmpp::Peer* menuPeer = nullptr;
    Xmpp::Peer* clearPeer = nullptr;
    PopupMenu* menu = nullptr;
};
