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

// Generated from the data file of link names.
extern const std::array<quint32, 5> linkSchemeHashes;
extern const std::array<quint32, 317> linkDomainHashes;
