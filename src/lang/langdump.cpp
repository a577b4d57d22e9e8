// langdump: prints language keys with their built-in texts.
//   langdump KEY      KEY is a number or a key name (with its ending)
//   langdump --all    every key, one line each
// A line is the number, a tab, the name, a tab and the text as a language
// file writes it.

#include "lang/langkeys.h"
#include "lang/langnotation.h"
#include "lang/langtext.h"

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstring>

namespace {

void printKey(int key) {
    const QByteArray text = langTextNotation(langBuiltinText(key)).toUtf8();
    std::printf("%d\t%s\t%s\n", key, langKeyName(key), text.constData());
}

int keyFromArgument(const char *argument) {
    char *end = nullptr;
    const long number = std::strtol(argument, &end, 10);
    if (*argument && end && *end == '\0') {
        return (number >= 0 && number < lngkeys_cnt) ? int(number) : -1;
    }
    for (int key = 0; key < lngkeys_cnt; ++key) {
        if (std::strcmp(langKeyName(key), argument) == 0) {
            return key;
        }
    }
    return -1;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: langdump KEY | --all\n");
        return 2;
    }
    if (std::strcmp(argv[1], "--all") == 0) {
        for (int key = 0; key < lngkeys_cnt; ++key) {
            printKey(key);
        }
        return 0;
    }
    const int key = keyFromArgument(argv[1]);
    if (key < 0) {
        std::fprintf(stderr, "langdump: no key %s\n", argv[1]);
        return 1;
    }
    printKey(key);
    return 0;
}
