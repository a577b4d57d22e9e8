#include "platform/file_dialog_content.h"

QByteArray fileDialogRemoteContent(const QList<QUrl> &) {
    return QByteArray();
}
