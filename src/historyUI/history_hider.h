#pragma once

#include "app/main_widget_parts.h"
#include "gui/kwidget.h"

#include <QString>
#include <QStringList>

class BoxButton;

// The forward chooser: laid over the chat while the user picks in the chat
// list where the messages go, it asks to confirm the picked chat and then
// hands the forward to the main widget. The messages are the selection of
// the chat's list, or the message under the context menu; its other forms
// share instead: a peer's contact card (a user, a group, a channel or a
// bot), a link with a text for the target's input field, a browser page's
// channel articles, or files. It deletes itself once hidden; the main widget
// learns of it by its destruction. GUI thread.
class HistoryHider : public KWidget, public App::ForwardChooserPart {
    Q_OBJECT

public:
    HistoryHider(QWidget* mainWidget, bool forwardSelected);
    // The share form for the peer's card.
    HistoryHider(QWidget* mainWidget, const QString& sharedPeerName);
    // The other share forms.
    static HistoryHider* forLink(QWidget* mainWidget, const QString& link, const QString& text);
    static HistoryHider* forArticles(QWidget* mainWidget, const QString& articles);
    static HistoryHider* forFiles(QWidget* mainWidget, const QStringList& paths);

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
    enum class Form { Messages, Card, Articles, Link, Files };
    HistoryHider(QWidget* mainWidget, Form form, bool forwardSelected);
    // The box in the middle: the prompt or the question, with the buttons
    // while a chat is offered.
    QRect boxRect() const;
    void placeButtons();

    const Form form_;
    const bool forwardSelected_;
    // The peer whose card the share form sends.
    QString sharedPeer_;
    // The link, or the articles, with the link's text.
    QString shared_, sharedText_;
    QStringList files_;
    QString offered_;
    BoxButton* send_;
    BoxButton* cancel_;
    bool hiding_ = false;
};
