/*
 * Keeps the list in a function-local static, built once on the first call.
 */
#include "boxes/image_file_extensions.h"

const QStringList &imageFileExtensions() {
    static const QStringList extensions{QStringLiteral(".jpg"), QStringLiteral(".jpeg"), QStringLiteral(".png"),
                                        QStringLiteral(".gif")};
    return extensions;
}
