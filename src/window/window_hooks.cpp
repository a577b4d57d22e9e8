/*
 * Fills the shared hook tables, so that code which knows only those tables can reach the main
 * widget and build the window's parts. No widget is built or looked up while the hooks are set:
 * the lambdas capture nothing and do their work when called. Those that need the main widget ask
 * for it again at each call, and do nothing, or answer false, without one.
 */
#include "window/window_hooks.h"

#include "app/app_registry.h"
#include "app/interaction_slots.h"
#include "app/main_widget_parts.h"
#include "app/window_pages.h"
#include "boxes/menu_boxes.h"
#include "gui/gui_hooks.h"
#include "gui/text/link_actions.h"
#include "history/history_item.h"
#include "window/kwindow.h"
#include "window/main_widget.h"
#include "window/passcode_widget.h"
#include "window/title_widget.h"
#include "window/top_bar_widget.h"
#include "window/topic_side_panel.h"
#include "xmpp/model/message.h"
#include "xmpp/store/messagestore.h"

void fillWindowHooks() {
    // A "qv://" link clicked in a text.
    linkActions().openInternalLink = [](const QString& url) {
        // The cast gives null both when there is no main widget and when another class stands
        // behind the interface; the click is then dropped.
        if (auto* main = dynamic_cast<MainWidget*>(App::mainWidget())) {
            main->openInternalUrl(url);
        }
    };
    Boxes::MenuBoxes& menu = Boxes::menuBoxes();
    menu.openTopArticle = [] { MainWidget::showTopArticle(); };
    menu.openWorkspace = [] { MainWidget::showWorkspace(); };
    menu.conferenceRunning = [] {
        auto* main = dynamic_cast<MainWidget*>(App::mainWidget());
        return main && main->videoConference();
    };
    menu.showConference = [] {
        if (auto* main = dynamic_cast<MainWidget*>(App::mainWidget())) {
            main->showVideoConference();
        }
    };
    // A topic tag clicked in a message: the topic of that message's chat.
    linkActions().showHashtag = [](const QString& tag) {
        auto* main = dynamic_cast<MainWidget*>(App::mainWidget());
        const QString messageId = App::pressLinkItemId();
        // The tag does not name a chat; the pressed message does. Without an id the store is not
        // asked, and without a message nothing opens.
        Xmpp::Message* message = messageId.isEmpty() ? nullptr : Xmpp::XmppMessageStorage::instance()->message(messageId);
        if (main && message) {
            main->showTopicInPanel(message->with(), tag);
        }
    };
    App::windowPages().createTitle = [](QWidget* window) -> App::WindowTitle* {
        auto* main = qobject_cast<KWindow*>(window);
        // A window that is no KWindow gets null, so the caller must be ready for no title.
        return main ? new TitleWidget(main) : nullptr;
    };
    App::windowPages().createPasscode = [](QWidget* window) -> App::WindowPage* {
        auto* main = qobject_cast<KWindow*>(window);
        return main ? new PasscodeWidget(main) : nullptr;
    };
    App::mainWidgetParts().createChatHeader = [](QWidget* mainWidget) -> App::ChatHeaderPart* {
        auto* main = qobject_cast<MainWidget*>(mainWidget);
        return main ? new TopBarWidget(main) : nullptr;
    };
    App::mainWidgetParts().createSidePanel = [](QWidget* mainWidget) -> App::SidePanelPart* {
        // No cast here: the panel takes any widget as its parent.
        return new SideBarWidget(mainWidget);
    };
    // The animated picture playing in a chat item: the item is measured for
    // it, laid out again and repainted at each frame where it shows.
    GuiHooks& gui = guiHooks();
    gui.recountDimensions = [](HistoryItem* item) {
        if (item) {
            item->measure();
        }
    };
    gui.historyItemResized = [](HistoryItem* item) {
        // The interface itself has itemResized, so this needs no cast to MainWidget, unlike the
        // repaint below.
        if (App::MainWidgetSeam* main = App::mainWidget()) {
            main->itemResized(item);
        }
    };
    gui.repaintHistoryItem = [](HistoryItem* item) {
        auto* main = dynamic_cast<MainWidget*>(App::mainWidget());
        if (main && item && main->historyWidget()) {
            main->historyWidget()->repaintItem(item);
        }
    };
}
