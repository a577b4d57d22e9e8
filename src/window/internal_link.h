#pragma once

#include <QString>

// A link of the program's own "qv://" scheme, read: a peer to open (its chat,
// or its profile for a "startgroup" link), a group invitation, or a link and
// text to share. Anything else reads as None.
struct InternalLink {
    enum class Kind { None, Resolve, Join, Share };

    Kind kind = Kind::None;
    // Resolve: the peer's name and whether its profile opens.
    QString peer;
    bool profile = false;
    // Join: the invitation code.
    QString invite;
    // Share: percent-decoded; the url is never empty.
    QString url;
    QString text;
};

// The link is trimmed first; scheme and keys are matched in any letter case.
InternalLink readInternalLink(const QString &link);

// Where a link that came before the main widget waits for it.
QString &pendingInternalLink();
