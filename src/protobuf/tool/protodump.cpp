// protodump <Message> <base64>: prints the fields of a captured payload.
#include "protobuf/messagedump.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: protodump <Message> <base64>\n", stderr);
        return 2;
    }
    QString text;
    const bool known = Protobuf::dumpMessage(argv[1], argv[2], &text);
    std::fputs(text.toUtf8().constData(), known ? stdout : stderr);
    if (known)
        std::fputs("\n", stdout);
    return known ? 0 : 2;
}
