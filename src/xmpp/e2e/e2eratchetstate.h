#pragma once

#include <QByteArray>
#include <QString>

// The key state of one message: which chain (self, other, the one-time key)
// and which step carried it, and its key material. Kept with an attachment
// as compact JSON so that the attached file can be deciphered later.
struct E2ERatchetState {
    bool isSent = false;
    QString self;
    QString other;
    int otkIndex = 0;
    int ratchetCount = 0;
    QByteArray messageMF;

    // {"isSent":..,"self":..,"other":..,"otkIndex":..,"ratchetCount":..,
    //  "messageMF":"<base64>"}
    QString toJson() const;
    // False, leaving the state unchanged, when the text is not such an object.
    bool fromJson(const QString &text);
};
