// A warm showUrl (the window and its engine already up) of a loopback page
// until the page's loadFinished, beside a bare QWebEngineView of the same
// process loading the same page. Each load asks for a new address, so both
// fetch the page from the loopback server; it forbids caching.
#include <benchmark/benchmark.h>

#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebEngineView>

#include <functional>

#include "browser/browser_panel.h"
#include "browser/browser_style.h"
#include "browser/engine_setup.h"
#include "browser/velk_chat_web_broswer.h"
#include "browser/velk_web_view.h"

namespace {

const QByteArray kPage =
    "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Article</title></head>"
    "<body><h1>Quarterly report</h1><p>A short article of the channel.</p></body></html>";

// Answers every request on every connection with the page (or an empty 404
// for anything else, the icon included).
class PageServer : public QTcpServer
{
public:
    PageServer() {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, [socket] {
                    requests.remove(socket);
                    socket->deleteLater();
                });
            }
        });
    }
    QString address(int n) const { return QStringLiteral("http://127.0.0.1:%1/article?n=%2").arg(serverPort()).arg(n); }

private:
    static void answer(QTcpSocket* socket) {
        QByteArray& pending = requests[socket];
        pending += socket->readAll();
        int end;
        while ((end = pending.indexOf("\r\n\r\n")) >= 0) {
            const bool page = pending.startsWith("GET /article");
            pending.remove(0, end + 4);
            const QByteArray body = page ? kPage : QByteArray();
            socket->write(QByteArray(page ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                          "Content-Type: text/html; charset=utf-8\r\nCache-Control: no-store\r\n"
                          "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
        }
    }
    static QHash<QTcpSocket*, QByteArray> requests;
};

QHash<QTcpSocket*, QByteArray> PageServer::requests;

PageServer& server() {
    static PageServer pages;
    return pages;
}

// Starts a load and runs the event loop until the view reports it finished.
bool loadAndWait(QWebEngineView* view, const std::function<void()>& start) {
    QEventLoop loop;
    bool loaded = false;
    const auto finished = QObject::connect(view, &QWebEngineView::loadFinished, &loop, [&](bool ok) {
        loaded = ok;
        loop.quit();
    });
    QTimer::singleShot(15000, &loop, &QEventLoop::quit);
    start();
    loop.exec();
    QObject::disconnect(finished);
    return loaded;
}

void BM_ShowUrlWarm(benchmark::State& state) {
    BrowserStyle::initFor(96, 1.0);
    BrowserStyle::setWindowsRect(QRect(0, 0, 800, 600));
    int n = 0;
    VelkChatWebBroswer::showUrl(server().address(n++));
    QWebEngineView* view = VelkChatWebBroswer::current()->content()->webView();
    if (!loadAndWait(view, [] {})) {
        state.SkipWithError("the first page did not load");
        return;
    }
    for (auto _ : state) {
        if (!loadAndWait(view, [&] { VelkChatWebBroswer::showUrl(server().address(n++)); })) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
    VelkChatWebBroswer::closeWindow();
    state.SetLabel("against BM_BareViewLoad");
}
BENCHMARK(BM_ShowUrlWarm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BareViewLoad(benchmark::State& state) {
    QWebEngineView view;
    view.resize(800, 600);
    view.show();
    int n = 1000000;
    if (!loadAndWait(&view, [&] { view.load(QUrl(server().address(n++))); })) {
        state.SkipWithError("the first page did not load");
        return;
    }
    for (auto _ : state) {
        if (!loadAndWait(&view, [&] { view.load(QUrl(server().address(n++))); })) {
            state.SkipWithError("the page did not load");
            break;
        }
    }
}
BENCHMARK(BM_BareViewLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
