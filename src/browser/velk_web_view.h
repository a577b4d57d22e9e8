#pragma once

#include <QList>
#include <QUrl>
#include <QWebEngineView>

class QWebEnginePage;

// The window's page view. A link or script that opens a new tab replaces the
// page in this view instead; the addresses it replaced are kept for a "back"
// entry of the context menu, which is the only context menu shown.
class VelkChatWebView : public QWebEngineView
{
    Q_OBJECT

public:
    // How many replaced addresses are kept; the oldest go first.
    static const int kMaxBackUrls = 30;

    explicit VelkChatWebView(QWidget* parent = nullptr);

    // Both forget the replaced addresses before they act.
    void setPage(QWebEnginePage* page);
    void setUrl(const QUrl& url);

    // Keeps the page's addresses, newest first, before a new tab replaces it.
    void rememberHistory();
    const QList<QUrl>& backUrls() const { return replaced; }

    // The menu the next right click shows: null when none is shown. It goes
    // back in the page's history, or else loads the newest replaced address,
    // which leaves the list at once.
    QMenu* makeContextMenu();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    QWebEngineView* createWindow(QWebEnginePage::WebWindowType type) override;

private:
    QList<QUrl> replaced;
};
