/*
 * Maps message types to wire names and back through one table, searched from the top in both
 * directions.
 */
#include "xmpp/model/messagekinds.h"

#include "xmpp/model/message.h"

namespace Xmpp {

namespace {
struct Kind {
    Message::ChatMessageType type;
    const char *name;
};
// Text and Tips have no row, so both go out as "text" and read back as Text. A type or name listed
// twice would resolve to its first row.
const Kind kKinds[] = {
    {Message::Image, "image"},     {Message::Audio, "audio"},
    {Message::Video, "video"},     {Message::File, "file"},
    {Message::Card, "card"},       {Message::GroupVote, "muc_vote"},
    {Message::GroupReview, "muc_review"}, {Message::ChannelArticle, "articles"},
    {Message::Share, "webpage"},
};
}  // namespace

QString kindName(int type)
{
    for (const Kind &kind : kKinds) {
        if (kind.type == type)
            return QString::fromLatin1(kind.name);
    }
    return QStringLiteral("text");
}

int kindType(const QString &name)
{
    for (const Kind &kind : kKinds) {
        if (name == QLatin1String(kind.name))
            return kind.type;
    }
    return Message::Text;
}

}  // namespace Xmpp
