/*
 * Makes small compressed data that inflates to a huge run of zeros, and seals given compressed
 * bytes as a sender with the keys could. sealedFile neither compresses nor records a digest, so
 * its input reaches the receiver's inflation exactly as given.
 */
#include "xmpp/e2e/file_bomb.h"

#include "crypto/sm3.h"
#include "crypto/sm4.h"
#include "xmpp/e2e/e2eencoding.h"
#include "xmpp/e2e/smkeysstore.h"

#include <zlib.h>

QByteArray compressionBomb(qint64 inflated)
{
    const QByteArray zeros(1 << 20, '\0');
    z_stream stream{};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // These four bytes stand where qCompress puts the inflated size; the value is fixed and does
    // not follow the real one.
    QByteArray out = bigEndian32(0xffffffffu);
    QByteArray chunk(1 << 16, Qt::Uninitialized);
    for (qint64 fed = 0; fed <= inflated; fed += zeros.size()) {
        // Only whole blocks of 1 MiB are fed, so 1.5 MiB rounds down to one. The last pass feeds
        // nothing and just finishes the stream.
        const bool last = fed + zeros.size() > inflated;
        stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zeros.constData()));
        stream.avail_in = last ? 0 : uInt(zeros.size());
        // A full output buffer means deflate may hold more, so it is called again before new input
        // is given.
        do {
            stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
            stream.avail_out = uInt(chunk.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            out.append(chunk.constData(), chunk.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    return out;
}

QByteArray sealedFile(SMKeysStore &store, const E2ERatchetState &state, const QByteArray &compressed)
{
    SMKeysStore::Chain chain;
    if (!store.sendingChain(state.self, state.other, state.otkIndex, &chain))
        return QByteArray();
    const SecretBytes material =
        hkdfSm3(store.chainMessageKey(chain, state.ratchetCount), state.messageMF, "tvx file keys", 64);
    QByteArray cipher;
    if (!sm4CbcEncrypt(material.left(16), material.mid(16, 16), compressed, cipher))
        return QByteArray();
    return cipher + hmacSm3(material.mid(32), cipher);
}
