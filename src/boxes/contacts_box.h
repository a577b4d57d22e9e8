#pragma once

#include "boxes/abstract_box.h"
#include "boxes/directory_peers.h"
#include "boxes/peer_rows.h"
#include "gui/list_view.h"
#include "xmpp/iq/xmppresult.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QTimer>
#include <QVector>

#include <functional>
#include <memory>

class BoxButton;
class FlatInput;

namespace Xmpp {
class Peer;
}

// The contacts chooser in the window's layer, made for a mode, a group and
// a call id:
// - Chooser: the account's contacts and groups under a search field; typed
//   text also finds people and groups in the directory (900 ms after the
//   last change); a click opens the chat and closes the box;
// - CallMembers: the group's members to call; Invite starts the call with
//   the account first, then the chosen members;
// - Invite: the contacts who are not in the group; Invite hands them to the
//   group.
// Rows are picked by a click in the last two modes; the field filters them
// by name.
class ContactsBox : public AbstractBox, public PeerRows {
    Q_OBJECT

public:
    enum Mode { Chooser, CallMembers, Invite };
    static constexpr int searchDelayMs = 900;

    // width -1: the wide box's.
    explicit ContactsBox(Mode mode, const QString &groupName = QString(), const QString &callId = QString(),
                         int width = -1);
    ~ContactsBox() override;

    Mode mode() const { return mode_; }
    FlatInput *filter() const { return filter_; }
    ListView *listView() const { return list_; }
    BoxButton *confirmButton() const { return confirm_; }
    // The names picked.
    QStringList chosenNames() const { return chosen_; }
    bool searching() const { return !usersRequest_.isEmpty() || !groupsRequest_.isEmpty(); }

    // Where the choices go; the main widget's by default.
    std::function<void(const QString &peerName)> openChat;
    std::function<void(const QString &callId, const QString &subject, const QStringList &callees, bool video,
                       const QString &text)>
        startCall;
    std::function<void(const QString &groupName, const QStringList &userIds)> inviteMembers;

    void paintItem(QPainter &p, ListView *view, int index, int state) override;
    void itemEvent(ListView *view, int index, int kind) override;

public slots:
    void onSearchByUsername();
    void onInvite();
    void onPeersSearched(const QString &id, Xmpp::XmppResult result, const QVector<Xmpp::Peer *> &peers);

protected:
    void resizeEvent(QResizeEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

private:
    void onFilterChanged();
    void fillRows();
    Xmpp::Peer *rowPeer(const QString &name) const;

    const Mode mode_;
    const QString groupName_;
    const QString callId_;
    FlatInput *filter_;
    ListView *list_;
    BoxButton *confirm_ = nullptr;
    BoxButton *cancel_ = nullptr;
    // The peer store's candidates of the mode, in order.
    QStringList candidates_;
    QStringList chosen_;
    // The directory's finds for the last search, users first.
    QStringList foundUsers_, foundGroups_;
    DirectoryPeers found_;
    QString usersRequest_, groupsRequest_;
    QTimer searchTimer_;
};
