// Arbitrary bytes as the JSON content of article, share and quoted
// messages: every preview and quote text comes out without a crash, with
// its fixed beginning.
#include "history/message_preview.h"
#include "lang/langtext.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    const int type = data[0] % 16;
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    if (!channelArticlePreview(content).startsWith(langText(lng_channel_dialog_sign))) {
        __builtin_trap();
    }
    if (!sharePreview(content).startsWith(langText(lng_in_dlg_share_pre))) {
        __builtin_trap();
    }
    const QString quoted = quoteText(type, content);
    if (type == 1 && quoted != content) {
        __builtin_trap();
    }
    return 0;
}
