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
    // A group's member who wrote the message (empty one-to-one): each
    // member writes on a chain of its own.
    QString member;
    // The SM3 digest of the attached file's cipher text, set by the file
    // encryption and carried inside the authenticated body.
    QByteArray fileDigest;

    // {"isSent":..,"self":..,"other":..,"otkIndex":..,"ratchetCount":..,
    //  "messageMF":"<base64>"}, plus "member" and "fileDigest" (base64) when
    // set, so that states stored before either existed still read.
    QString toJson() const;
    // False, leaving the state unchanged, when the text is not such an object.
    bool fromJson(const QString &text);
};
