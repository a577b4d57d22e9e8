/*
 * Builds the shared regular expressions that pick addresses, tags, mentions, commands and code
 * spans out of message text. The two option constants are compile-time values, so they are ready
 * before the first pattern is constructed.
 */
#include "gui/text/text_entity_patterns.h"

// One translation unit, so the patterns are made in this order.

namespace {

constexpr auto Unicode = QRegularExpression::UseUnicodePropertiesOption;
constexpr auto Plain = QRegularExpression::NoPatternOption;

} // namespace

// In "example.com:80" group 2 is the whole match, group 3 is "com" and group 4 is ":80". The
// look-behind keeps a match from starting in the middle of a word.
const QRegularExpression reDomain(QStringLiteral(R"re((?<![\w\$\-\_%=\.])(?:([a-zA-Z]+)://)?((?:[A-Za-zА-Яа-яёЁ0-9\-\_]+\.){1,10}([A-Za-zрф\-\d]{2,22})(\:\d+)?))re"), Unicode);
const QRegularExpression reExplicitDomain(QStringLiteral(R"re((?<![\w\$\-\_%=\.])(?:([a-zA-Z]+)://)((?:[A-Za-zА-ЯЁа-яё0-9\-\_]+\.){0,5}([A-Za-zрф\-\d]{2,22})(\:\d+)?))re"), Unicode);
const QRegularExpression reMailName(QStringLiteral(R"re([a-zA-Z\-_\.0-9]{1,256}$)re"), Plain);
const QRegularExpression reMailStart(QStringLiteral(R"re(^[a-zA-Z\-_\.0-9]{1,256}\@)re"), Plain);
const QRegularExpression reHashtag(QStringLiteral(R"re(^#\S{1,100}\s)re"), Unicode);
const QRegularExpression reMention(QStringLiteral(R"re((^|[\s\.,:;<>|'"\[\]\{\}`\~\!\%\^\*\(\)\-\+=\x10])@(\S+)((\s*)|$))re"), Unicode);
const QRegularExpression reBotCommand(QStringLiteral(R"re((^|[\s\.,:;<>|'"\[\]\{\}`\~\!\%\^\*\(\)\-\+=\x10])/[A-Za-z_0-9]{1,64}(@[A-Za-z_0-9]{5,32})?([\W]|$))re"), Plain);
// Either fence is three backticks with an optional fourth, and the two lengths are not compared.
const QRegularExpression rePre(QStringLiteral(R"re((^|[\s\.,:;<>|'"\[\]\{\}`\~\!\?\%\^\*\(\)\-\+=\x10])(````?)[\s\S]+?(````?)([\s\.,:;<>|'"\[\]\{\}`\~\!\?\%\^\*\(\)\-\+=\x10]|$))re"), Unicode);
const QRegularExpression reCode(QStringLiteral(R"re((^|[\s\.,:;<>|'"\[\]\{\}`\~\!\?\%\^\*\(\)\-\+=\x10])(`)[^\n]+?(`)([\s\.,:;<>|'"\[\]\{\}`\~\!\?\%\^\*\(\)\-\+=\x10]|$))re"), Unicode);
