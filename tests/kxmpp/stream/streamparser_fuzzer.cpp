#include "kxmpp/kxmppstreamparser.h"

#include <cstddef>
#include <cstdint>

// Feeds arbitrary bytes in two chunks at a split point taken from the input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data) + 1, int(size - 1));
    const int split = bytes.isEmpty() ? 0 : data[0] % (bytes.size() + 1);
    KXmppStreamParser parser(64 * 1024);
    QVector<KXmppStreamParser::Item> items;
    if (parser.feed(bytes.left(split), &items))
        parser.feed(bytes.mid(split), &items);
    return 0;
}
