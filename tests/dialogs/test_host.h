#pragma once

#include "dialogs/dialogs_host.h"
#include "xmpp/model/peer.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

// The main widget as the list sees it: the open chat and whether another
// window covers the list, as a test sets them, and every request the list
// makes of it written down in `calls` ("choose u2 m1", "profile g1", ...).
class TestHost : public DialogsHost {
public:
    Xmpp::Peer* activePeer() const override { return active; }
    QString activeMsgId() const override { return activeId; }
    bool contentOverlapped(QWidget*, const QRect&) const override { return overlapped; }

    void choosePeer(const QString& peerName, const QString& msgId) override {
        calls << QStringLiteral("choose %1 %2").arg(peerName, msgId).trimmed();
    }
    void showPeerProfile(Xmpp::Peer* peer) override { calls << QStringLiteral("profile ") + name(peer); }
    void showBackFromStack() override { calls << QStringLiteral("back"); }
    bool forwardChooserShown() const override { return chooserShown; }
    void searchInPeer(Xmpp::Peer* peer) override { calls << QStringLiteral("search in ") + name(peer); }
    void deleteConversation(Xmpp::Peer* peer, bool onServer) override {
        calls << QStringLiteral("delete %1%2").arg(name(peer), onServer ? QStringLiteral(" on server") : QString());
    }
    void remoteDestroyConversation(Xmpp::Peer* peer) override { calls << QStringLiteral("destroy ") + name(peer); }
    void showBox(QWidget* shown) override {
        box.reset(shown);
        calls << QStringLiteral("box");
    }
    void closeLayer() override { calls << QStringLiteral("close layer"); }
    void openSecurityMode() override { calls << QStringLiteral("security mode"); }

    static QString name(const Xmpp::Peer* peer) { return peer ? peer->name() : QStringLiteral("none"); }

    Xmpp::Peer* active = nullptr;
    QString activeId;
    bool overlapped = false;
    bool chooserShown = false;
    QStringList calls;
    std::unique_ptr<QWidget> box;
};
