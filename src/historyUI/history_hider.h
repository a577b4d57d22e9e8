#pragma once

#include "app/main_widget_parts.h"
#include "gui/kwidget.h"

#include <QString>

class BoxButton;

// The forward chooser: laid over the chat while the user picks in the chat
// list where the messages go, it asks to confirm the picked chat and then
// hands the forward to the main widget. The messages are the selection of
// the chat's list, or the message under the context menu; in its share form
// it sends a peer's contact card instead (a user, a group, a channel or a
// bot). It deletes itself once hidden; the main widget learns of it by its
// destruction. GUI thread.
class HistoryHider : public KWidget, public App::ForwardChooserPart {
    Q_OBJECT

public:
    HistoryHider(QWidget* mainWidget, bool forwardSelected);
    // The share form for the peer's card.
    HistoryHider(QWidget* mainWidget, const QString& sharedPeerName);

    // App::ForwardChooserPart
    QWidget* widget() override { return this; }
    bool offerPeer(const QString& peerName) override;
    bool hasChosenTarget() const override { return !offered_.isEmpty(); }
    QString questionText() const override;
    void forward() override;
    void cancel() override { offerPeer(QString()); }
    void startHide() override;

    QString offeredPeer() const { return offered_; }
    // Whether there is something to forward.
    bool hasContent() const;

signals:
    void forwarded();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    HistoryHider(QWidget* mainWidget, bool forwardSelected, const QString& sharedPeerName);
    // The box in the middle: the prompt or the question, with the buttons
    // while a chat is offered.
    QRect boxRect() const;
    void placeButtons();

    const bool forwardSelected_;
    // The peer whose card the share form sends; empty for messages.
    const QString sharedPeer_;
    QString offered_;
    BoxButton* send_;
    BoxButton* cancel_;
    bool hiding_ = false;
};
