#pragma once

#include "app/main_widget_parts.h"
#include "dialogs/dialogs_host.h"
#include "gui/kwidget.h"
#include "storage/taskqueue.h"
#include "xmpp/iq/xmppresult.h"
#include "xmpp/store/dialogloading.h"
#include "xmpp/store/messagestore.h"
#include "xmpp/store/resulthandlers.h"

#include <QMap>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QTimer>
#include <QVector>

class AddressInner;
class DialogsInner;
class FlatInput;
class IconedButton;
class ImageButton;
class ScrollArea;

// The chat-list column of the main widget: the filter field, the painted
// list in its scroll area and the security-mode switch. It loads the
// dialogs, contacts and groups from local storage, runs the searches the
// filter starts (local messages, people, channels, bots, or messages of one
// chat), keeps their first answers, and takes messages and files dropped
// onto a chat. GUI thread.
class DialogsWidget : public KWidget, public Xmpp::XmppCallBack, public App::ChatListPart, public DialogsHost {
    Q_OBJECT

public:
    explicit DialogsWidget(QWidget* mainWidget);
    ~DialogsWidget() override;

    // App::ChatListPart
    QWidget* widget() override { return this; }
    void sortKeyChanged(History* history) override;
    void refreshPeerRow(const QString& peerName) override;
    void repaintList() override;
    void repaintRow(DialogRow* row) override;
    void removePeerRow(const QString& peerName) override;
    void itemReplaced(App::MessageItem* oldItem, App::MessageItem* newItem) override;
    void itemRemoved(App::MessageItem* item) override;
    void loadContacts() override;
    void loadGroups() override;
    bool loadDialogs() override;
    bool loadingDialogs() const override { return dialogsLoadRequest_ != 0; }
    void clearRows() override;
    void activate() override;
    void scrollToPeer(const QString& peerName, const QString& messageId) override;
    void searchInPeer(const QString& peerName) override;
    bool searchTextEmpty() const override;
    void scrollToTop() override;
    // Nothing while the list is hidden.
    std::pair<QString, QString> neighbourChat(const QString& peerName, const QString& messageId,
                                              bool next) const override;

    // DialogsHost
    Xmpp::Peer* activePeer() const override;
    QString activeMsgId() const override;
    bool contentOverlapped(QWidget* widget, const QRect& rect) const override;
    void choosePeer(const QString& peerName, const QString& msgId) override;
    void showPeerProfile(Xmpp::Peer* peer) override;
    void showBackFromStack() override;
    bool forwardChooserShown() const override;
    void searchInPeer(Xmpp::Peer* peer) override;
    void deleteConversation(Xmpp::Peer* peer, bool onServer) override;
    void remoteDestroyConversation(Xmpp::Peer* peer) override;
    void showBox(QWidget* box) override;
    void closeLayer() override;
    void openSecurityMode() override;

    DialogsInner* list() const { return list_; }
    // The address book in the list's place, kept hidden.
    AddressInner* addressBook() const { return addressBook_; }
    FlatInput* filterField() const { return filter_; }
    ScrollArea* scrollArea() const { return scroll_; }
    ImageButton* securityOnButton() const { return securityOn_; }
    ImageButton* securityOffButton() const { return securityOff_; }
    int dialogsCount() const { return dialogsCount_; }
    Xmpp::Peer* searchedPeer() const { return searchInPeer_; }

signals:
    void cancelled();

public slots:
    void loadDialogs(bool firstLoad);
    void onCancel();
    void onListScroll();
    void onFilterUpdate(bool force = false);
    bool onCancelSearch();
    void onCancelSearchInPeer();
    void onSecurityModeOn();
    void onSecurityModeOff();
    void onDialogMoved(int movedFrom, int movedTo);
    bool onSearchMessages(bool searchCache = false);
    void onNeedSearchMessages();
    void onChooseByDrag();
    void onPeerUpdated(Xmpp::Peer* peer);
    void onPeerSelfUpdated();
    void onPeersSearched(const QString& id, Xmpp::XmppResult result, const QVector<Xmpp::Peer*>& peers);
    void onSearchChannelResult(const QString& id, const QString& key, const QStringList& resultIds, int errorCode,
                               const QString& info);
    void onSearchBotResult(const QString& id, const QString& key, const QStringList& resultIds, int errorCode,
                           const QString& info);
    void switchToDialog();
    // A row of the address book was clicked or double-clicked.
    void addressChoose(const QString& name);
    void addressDoubleSelect(const QString& name);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // The results of the column's background tasks, with the number the
    // column gave the request.
    void onDialogsLoaded(const Xmpp::DialogMap& dialogs, int request);
    void searchReceived(bool fromStart, int total, const QVector<Xmpp::MessagePtr>& messages, int request);
    void applyCounters(const Xmpp::DialogMap& dialogs);
    void peopleReceived(const QString& id, const QVector<Xmpp::Peer*>& peers);
    // Frees the held people that the list no longer shows and no cache holds.
    void releaseUnusedPeople();
    using KindResults = void (DialogsInner::*)(const QString& query, const QStringList& ids);
    // A channel or bot answer, shown when it answers the request and text
    // last sent.
    void kindResultReceived(QString& requestId, const QString& query, KindResults show, const QString& id,
                            const QString& key, const QStringList& resultIds, int errorCode);
    void searchMore(const QString& startId);
    int startSearchTask(const QString& startId);
    void onContactsFetched(const QVector<Xmpp::Peer*>& peers);
    void onGroupsFetched(const QVector<Xmpp::Peer*>& peers);
    void updatePlaceholder();
    // The scroll area under the filter down to the column's bottom.
    void layoutList();
    // Shows the security switch the server and the account allow.
    void updateSecuritySwitch();
    // The peer under the drag, when a drop there is allowed; null otherwise.
    Xmpp::Peer* dropTarget(const QPoint& globalPos);
    bool cursorInList(const QPoint& pos) const;
    void reopenSearchedChat();

    int dialogsCount_ = -1;
    int dialogsLoadRequest_ = 0;
    int lastRequest_ = 0;
    bool loadedOnce_ = false;
    FlatInput* filter_;
    IconedButton* cancelSearch_;
    ScrollArea* scroll_;
    DialogsInner* list_;
    AddressInner* addressBook_;
    ImageButton* securityOn_;
    ImageButton* securityOff_;
    QTimer chooseByDragTimer_;
    bool dragIsForward_ = false;
    Xmpp::Peer* searchInPeer_ = nullptr;
    QTimer searchTimer_;
    QString searchQuery_;
    QString peopleQuery_;
    QString channelQuery_;
    QString botQuery_;
    bool searchFull_ = false;
    int searchRequest_ = 0;
    // An answer of the people search for peopleQuery_ is shown.
    bool peopleShown_ = false;
    QString usersRequestId_;
    QString groupsRequestId_;
    QString channelRequestId_;
    QString botRequestId_;
    // A first page of found messages with the number of matches its search
    // counted: the page alone does not tell how many there are.
    struct FoundPage {
        QVector<Xmpp::MessagePtr> messages;
        int total = 0;
    };
    QMap<QString, FoundPage> searchCache_;
    QMap<int, QString> searchQueries_;
    QMap<QString, QVector<Xmpp::Peer*>> peopleCache_;
    QMap<QString, QString> peopleQueries_;
    // The people searches sent and not yet answered, and the peers of their
    // answers, which the column owns while the list shows them or a cache
    // holds them.
    QSet<QString> peopleRequests_;
    QVector<Xmpp::Peer*> heldPeople_;
    // Last in the declaration, first to go: pending results die with it.
    TaskQueue loadQueue_;
};
