/*
 * Fills the application's shared set of page factories with ones that build the recording doubles,
 * all writing to the one log whose address they capture, so that log must outlive both the
 * factories and the pages.
 */
#include "page_doubles.h"

void installPageDoubles(QStringList* log) {
    App::MainWidgetParts& parts = App::mainWidgetParts();
    parts.createChatList = [log](QWidget* parent) {
        auto* list = new NavChatList(parent, log);
        // The inherited constructor does not set the field NavChatList declares itself, so it is
        // set here before the list is handed out.
        list->log = log;
        return list;
    };
    parts.createChatPage = [log](QWidget* parent) {
        auto* page = new NavChatPage(parent, log);
        page->log = log;
        return page;
    };
    parts.createProfilePage = [log](QWidget* parent, Xmpp::Peer* peer, const QVariant&) {
        return new PageDouble(parent, peer, -1, 0, log, QStringLiteral("profile"));
    };
    parts.createOverviewPage = [log](QWidget* parent, Xmpp::Peer* peer, int kind, qint64 category) {
        return new PageDouble(parent, peer, kind, category, log, QStringLiteral("overview"));
    };
}
