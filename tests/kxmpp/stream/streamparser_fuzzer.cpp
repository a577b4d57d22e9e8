#include "kxmpp/kxmppstreamparser.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes in two chunks at a split point taken from the input;
// an odd split byte lets rosters through as the authenticated stream does.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const int split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    KXmppStreamParser parser(64 * 1024);
    if (data[0] & 1)
        parser.allowRosters([](const QString &) { return true; });
    QVector<KXmppStreamParser::Item> items;
    if (parser.feed(bytes.left(split), &items))
        parser.feed(bytes.mid(split), &items);
    return 0;
}
