#pragma once

#include "dialogs/dialog_row_painter.h"
#include "dialogs/indexed_dialog_row_list.h"
#include "gui/splitted_widget.h"

#include <QPoint>
#include <QString>
#include <QVector>

#include <memory>
#include <vector>

class DialogsHost;
class IconedButton;
class LinkButton;
class PopupMenu;

// The painted list of the chat-list column: the dialogs by sort key, or
// while a filter is typed the local, global, channel and bot results, the
// chat the search is restricted to and the found messages. GUI thread.
class DialogsInner : public SplittedWidget {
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

    State state() const { return state_; }
    IndexedDialogRowList& dialogList() { return dialogs; }

signals:
    void mustScrollTo(int scrollToTop, int scrollToBottom);
    void dialogMoved(int movedFrom, int movedTo);
    void searchMessages();
    void searchResultChosen();
    void cancelSearchInPeer();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    // The rows of a section of `count` rows from `top` that meet [yFrom,
    // yTo), painted by paintRow(index) with the painter on each row.
    template <typename PaintRow>
    void paintSection(QPainter& p, int top, int count, int yFrom, int yTo, PaintRow paintRow);
    void paintSearchStates(QPainter& p, const QRect& r, int width, bool paintingOther);
    void paintEmptyList(QPainter& p, const QRect& r, int width, bool paintingOther);
    bool peerRowActive(const Xmpp::Peer* peer) const;
    QString foundMessagesText() const;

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
    QString lastMessageResultId;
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
