#pragma once

#include "xmpp/model/messageproperties.h"

#include <QByteArray>
#include <QDomElement>
#include <QString>
#include <QVector>

#include <functional>
#include <optional>

namespace Xmpp {

// A notice the server pushed: the stanza, its sender as written, and the
// element that carries it with its text (a child element's text or a
// stanza property's value; base64 for the schema's notices).
struct PushedNotice
{
    QDomElement stanza;
    QString from;
    QDomElement carrier;
    QByteArray text;
};

// Who may send the notices of a route; a route refuses everyone else.
using NoticeSenderRule = std::function<bool(const PushedNotice &)>;

// The sender is exactly the server's domain (no user part, no resource).
bool fromServerDomain(const PushedNotice &notice);
// The sender's bare address is one of these, compared as addresses.
bool fromOneOf(const PushedNotice &notice, const QStringList &bareAddresses);

// The table that hands pushed notices to their handlers: each route names
// the stanza ("presence", "message", or empty for either), how its notice
// is carried and who may send it. The first route that matches takes the
// stanza; one from a sender its rule refuses is dropped with a log line.
class NoticeRoutes
{
public:
    using Handler = std::function<void(const PushedNotice &)>;

    // A child element of any name in the namespace base followed by path,
    // such as "/protocol/xmpp/presence/session#delete".
    void addElement(const QString &stanza, const QString &path, NoticeSenderRule accepts, Handler handle);
    // A stanza property of that name (the properties extension).
    void addProperty(const QString &stanza, const QString &name, NoticeSenderRule accepts, Handler handle);

    // True when a route took the stanza, also when it refused its sender.
    bool route(const QDomElement &stanza) const;

private:
    struct Route
    {
        QString stanza;
        QString key;
        bool property = false;
        NoticeSenderRule accepts;
        Handler handle;
    };
    bool carrierOf(const Route &route, const QDomElement &stanza, std::optional<MessageProperties> *properties,
                   PushedNotice *notice) const;

    QVector<Route> m_routes;
};

}  // namespace Xmpp
