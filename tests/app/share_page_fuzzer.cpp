// Arbitrary bytes as a share message's content: the page record is always
// made, of the profile kind, with trimmed texts.
#include "app/media_records.h"
#include "history/records/media_records.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString content = QString::fromUtf8(reinterpret_cast<const char*>(data), int(size));
    std::unique_ptr<WebPageRecord> page(App::webPageFromShare(QStringLiteral("share"), content));
    if (!page || page->kind != 2 || page->displayed != -1) {
        __builtin_trap();
    }
    for (const QString* text : {&page->url, &page->icon, &page->appName, &page->title, &page->description,
                                &page->thumbnail}) {
        if (*text != text->trimmed()) {
            __builtin_trap();
        }
    }
    return 0;
}
