#pragma once

#include <QRegularExpression>

// The patterns that find entities in message text. Built once before main and
// only read afterwards, on the interface thread; callers read groups by number.
// Six use Unicode properties, so \w and \s take letters and spaces of every
// script; the e-mail and bot-command patterns keep to ASCII on purpose.

// A domain or web address with or without its scheme. Groups: 1 scheme letters,
// 2 host with port, 3 top-level domain, 4 port with its colon.
extern const QRegularExpression reDomain;
// A web address with its scheme; a single-word host counts. Groups as reDomain.
extern const QRegularExpression reExplicitDomain;
// The name part of an e-mail address, at the end of the text before an "@".
extern const QRegularExpression reMailName;
// The longest name reMailName takes.
constexpr int kMailNameMax = 256;
// How far past a domain followed by neither a path nor a query a link is
// followed to see whether it stops at the domain: only a bracket opened
// right after the domain and closed by the wrong one further on makes it
// stop there, and a link of that shape longer than this is taken for none.
constexpr int kUrlTailLook = 256;
// A text that begins with an e-mail name and "@".
extern const QRegularExpression reMailStart;
// A hashtag at the start of the text, with the white space after it.
extern const QRegularExpression reHashtag;
// A mention. Groups: 1 start or separator, 2 the name, 3 trailing space or end,
// 4 the trailing space.
extern const QRegularExpression reMention;
// A bot command. Groups: 1 start or separator, 2 "@" and the bot name,
// 3 the following character or end.
extern const QRegularExpression reBotCommand;
// A fenced block. Groups: 1 start or separator, 2 opening fence, 3 closing
// fence, 4 trailing separator or end.
extern const QRegularExpression rePre;
// Inline code. Groups: 1 start or separator, 2 opening backtick, 3 closing
// backtick, 4 trailing separator or end.
extern const QRegularExpression reCode;
