// Arbitrary UTF-16 walked the way text layout walks it: the emoji at each
// position, its text read back, and the text smileys.
#include "gui/text/emoji.h"

#include <QString>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
    buildEmojiTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text(reinterpret_cast<const QChar *>(data), int(size / 2));
    const QChar *end = text.constData() + text.size();
    for (const QChar *at = text.constData(); at < end;) {
        int length = 0;
        if (EmojiPtr emoji = emojiAtText(at, end, &length)) {
            if (length < 1 || length > end - at || emojiAtText(at, at + length, &length) != emoji) {
                __builtin_trap();
            }
            if (emojiText(emoji).isEmpty()) {
                __builtin_trap();
            }
            at += length;
            continue;
        }
        const QChar *smileyEnd = nullptr;
        quint32 code = 0;
        if (emojiFromText(at, end, &smileyEnd, &code) && (smileyEnd <= at || smileyEnd > end || !emojiFromCode(code))) {
            __builtin_trap();
        }
        ++at;
    }
    return 0;
}
