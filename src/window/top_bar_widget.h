#pragma once

#include "app/main_widget_parts.h"
#include "gui/animation.h"
#include "gui/kwidget.h"

#include <functional>

class FlatButton;
class LinkButton;
class MainWidget;
class PlainShadow;

namespace Xmpp {
class Group;
class Peer;
class XmppManager;
}  // namespace Xmpp

// The bar above the chat, the profile and the overview page: the page's
// title (painted by the main widget), the chat's buttons, the selection's
// actions and, on a profile, the buttons that end the relationship. Which
// of them show is decided anew at every updateControls from the pages and
// the selection the bar was last told about.
class TopBarWidget : public KWidget, public App::ChatHeaderPart, public Animated {
    Q_OBJECT

public:
    explicit TopBarWidget(MainWidget* parent);
    ~TopBarWidget() override;

    // App::ChatHeaderPart
    QWidget* widget() override { return this; }
    void updateControls() override;
    void hideControlsForSlide() override;
    void restoreControlsAfterSlide() override;
    double hoverProgress() const override { return hover_.current; }

    // The selection of the chat view or the overview changed.
    void setSelectionInfo(quint32 count, bool canDelete, bool canForward) override;
    QString selectionText() const { return selectionText_; }

    bool step(double ms) override;
    void prepareForGrab() override;
    void finishGrab() override;

    // The visible controls' texts, left to right, for the tests.
    QStringList visibleControls() const;
    // Whether Remote Destroy may show for the chat's selection.
    static bool remoteDestroyAllowed(const Xmpp::Peer* chat, const QVector<App::ChatPagePart::SelectedMessage>& items);

signals:
    void clicked();

public slots:
    void onForwardSelection();
    void onDeleteSelection();
    void onRemoteDestroySelection();
    void onMoveToCategorySelection();
    void onClearSelection();
    void onCleanFileSelection();
    void onInfoClicked();
    void onDeleteContact();
    void onDeleteContactSure();
    void onUnsubscribeChannel();
    void onUnsubscribeChannelSure();
    void onUnsubscribeBot();
    void onUnsubscribeBotSure();
    void onDeleteAndExit();
    void onDeleteAndExitSure();
    void onDisbandGroup();
    void onDisbandGroupSure();
    void onTransferGroupOwner();
    void onGroupMembers();
    void onScanFiles();
    void onShowAttention();
    void onHideAttention();
    void onGroupOwnerChange(Xmpp::Group* group);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void enterEvent(QEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void onLeaveToChild(QEvent* e) override { leaveEvent(e); }
    void onEnterFromChild(QEvent* e) override { enterEvent(e); }

private:
    MainWidget* main() const;
    Xmpp::Peer* profilePeer() const;
    bool overviewShown() const;
    Xmpp::Peer* overviewPeer() const;
    qint64 overviewCategory() const;
    Xmpp::Peer* chatPeer() const;
    void selectionAction(App::ChatPagePart::SelectionAction action, bool overviewToo);
    // The profile's peer when it still has the kind; null otherwise.
    Xmpp::Peer* profilePeerOf(bool (Xmpp::Peer::*isKind)() const) const;
    // The same, and only while the profile still shows the peer the open
    // confirmation asked about.
    Xmpp::Peer* askedProfilePeerOf(bool (Xmpp::Peer::*isKind)() const) const;
    void askThen(const Xmpp::Peer* peer, const QString& text, const QString& confirmText, bool secondStyle,
                 const char* sureSlot);
    void closeLayer();
    void closeAndGoBack();
    // When the profile's peer still has the kind: no chat shows, the layer
    // closes and the request goes with the peer's name.
    void leaveProfilePeer(bool (Xmpp::Peer::*isKind)() const,
                          const std::function<void(Xmpp::XmppManager*, const QString&)>& request);
    void layoutControls();
    void hoverTo(double value);
    QVector<QWidget*> controls() const;

    anim::fvalue hover_;
    quint32 selectedCount_ = 0;
    bool deleteAllowed_ = false;
    bool forwardAllowed_ = false;
    QString selectionText_;
    // The peer of the last confirmation asked for.
    QString askedPeer_;
    int selectionTextLeft_;
    int selectionTextWidth_ = 0;
    bool slideHidden_ = false;

    FlatButton* clearSelection_;
    FlatButton* remoteDestroy_;
    FlatButton* forward_;
    FlatButton* delete_;
    FlatButton* moveToCategory_;
    FlatButton* cleanFile_;
    int selectionRowWidth_;
    int actionTextWidth_;
    LinkButton* members_;
    FlatButton* info_;
    FlatButton* leave_;
    FlatButton* disband_;
    FlatButton* deleteContact_;
    FlatButton* unsubscribeChannel_;
    FlatButton* unsubscribeBot_;
    FlatButton* changeOwner_;
    FlatButton* showAttention_;
    FlatButton* hideAttention_;
    FlatButton* files_;
    FlatButton* scanType_;
    PlainShadow* sideShadow_;
};
