#pragma once

#include <QList>
#include <QString>

// The menu a bot offers in the chat input bar, read from the JSON text its
// record keeps (Bot::menuITemsJsonData), and where a click on an address
// button may lead.
namespace Xmpp {

struct BotMenuButton
{
    // An address button opens its content; a text button sends it to the
    // bot like a typed message.
    enum Kind { Address = 0, Text = 1 };

    QString name;
    QString content;
    Kind kind = Address;
};

// One button per object of the array, in order. An object whose "type" is
// neither 0 nor 1 (or not a number) makes no button; text that is not a JSON
// array gives none.
QList<BotMenuButton> readBotMenu(const QString &json);

// What a click on an address button opens. The server writes these
// addresses, so only the web and the messenger's own links open; any other
// scheme (files, shares, other programs' handlers) is refused.
struct BotMenuLink
{
    enum Target { Web, Internal, Refused };

    Target target = Refused;
    // "http://" in front when the content names no scheme.
    QString url;
};

// The messenger's own link scheme, handled inside the program.
constexpr const char kOwnLinkScheme[] = "qv";

// Refusals are logged with the scheme, never the whole address.
BotMenuLink botMenuLink(const QString &content);

}  // namespace Xmpp
