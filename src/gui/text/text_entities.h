#pragma once

#include "gui/text/rich_text_options.h"

#include <QString>
#include <QStringView>

#include <array>

// Finds web and mail addresses, and with the RichTextHashtags,
// RichTextMentions, RichTextBotCommands and RichTextMono flags the other
// kinds, in text a user wrote or a server sent. With RichTextMono the
// back-quotes of code and pre spans are taken out of `text`. `rich` text may
// hold text commands, which are never searched inside.
TextEntities findTextEntities(QString &text, int flags, bool rich);

// The accepted url schemes and top-level domains, kept as hashes of their
// lower-case names; filled once, on first use.
void buildLinkDomainSets();
bool isLinkScheme(QStringView lowerName);
bool isLinkDomain(QStringView lowerName);
// The reflected CRC-32 of the name's UTF-16 little-endian code units.
quint32 linkNameHash(QStringView name);
// Whether a path or a query begins at `at`, just past a link's domain:
// followed by anything else the link is one only when it stops there.
bool isPathOrQueryAt(const QString &text, int at);

// Generated from the data file of link names.
extern const std::array<quint32, 5> linkSchemeHashes;
extern const std::array<quint32, 317> linkDomainHashes;
