#pragma once

#include "app/main_widget_parts.h"
#include "gui/kwidget.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QRect>

#include <functional>

class ImageButton;
class PlainShadow;
class ScrollArea;
class SideHistoryInner;
class TopicBar;
class WaitingLabel;

// The side panel the main widget lays over the chat area and slides in from
// the right: one topic of a chat under the topic bar (back and Export), or
// one group member's messages with a close button. Showing what it shows
// already changes nothing but its layout; closing slides it out and only
// then empties and hides it. GUI thread.
class SideBarWidget : public KWidget, public App::SidePanelPart {
    Q_OBJECT

public:
    // What the panel asks of the window; tests put their own in.
    struct Shell {
        // The save dialog; false when the user cancelled.
        std::function<bool(QString& path, const QString& caption, const QString& filter, const QString& proposed)>
            askSavePath;
        // An inform box in the window's layer.
        std::function<void(const QString& text)> inform;
        // The window's page takes the keyboard focus again.
        std::function<void()> returnFocus;
    };

    explicit SideBarWidget(QWidget* parent);
    ~SideBarWidget() override;

    void setShell(Shell shell) { shell_ = std::move(shell); }

    // Empty names empty the panel and forget its last geometry.
    void showGroupMessage(const QString& groupName, const QString& memberName);
    void showTopic(const QString& peerName, const QString& topic) override;
    // The chat area and the wide layout: a member's panel takes the right
    // three quarters of a wide area, a topic the whole of it; an empty panel
    // stays where it is. A request like the last one changes nothing.
    void setPanelGeometry(const QRect& area, bool wide);
    void slideIn() override;
    void slideOut();
    void closePanel();
    QString peerName() const;
    void removeMessage(const QString& messageId) override;

    // App::SidePanelPart
    QWidget* widget() override { return this; }
    void clearMessages() override;
    QString shownPeerName() const override { return peerName(); }
    void placeInColumn(const QRect& column, bool wide) override { setPanelGeometry(column, wide); }
    void showMemberMessages(const QString& groupName, const QString& memberName) override {
        showGroupMessage(groupName, memberName);
    }
    void takeFocus() override { setFocus(); }

    SideHistoryInner* list() const { return list_; }
    TopicBar* topicBar() const { return topicBar_; }
    ImageButton* closeButton() const { return close_; }
    WaitingLabel* exportLabel() const { return exportLabel_; }
    ScrollArea* scrollArea() const { return scroll_; }
    bool sliding() const { return slide_ != nullptr; }

public slots:
    void onScrolled();
    void onSideBarClose();
    void onGoBack();
    void onExportTopic();
    void onStartExportTopic();
    void onFinishExportTopic();
    void onHeightChangeOffset(int offset);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void emptyPanel();
    void animateGeometry(const QRect& from, const QRect& to, bool closeAtEnd);
    Shell defaultShell();

    QRect lastArea_ = QRect(0, 0, -1, -1);
    bool lastWide_ = false;
    ScrollArea* scroll_;
    SideHistoryInner* list_;
    PlainShadow* sideShadow_;
    ImageButton* close_;
    TopicBar* topicBar_;
    WaitingLabel* exportLabel_;
    QPointer<QPropertyAnimation> slide_;
    // The running slide ends in closePanel.
    bool slidingOut_ = false;
    Shell shell_;
};
