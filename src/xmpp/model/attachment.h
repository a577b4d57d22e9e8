#pragma once

#include <QMetaType>
#include <QString>

namespace Xmpp {

// The content record of a message: files, articles and links, and the
// quoted message of a reply. Its JSON form is the stored value of the
// message's attachment and the body of file stanzas.
//
// Width, height and lengths are held in 32 bits so that large pictures and
// long recordings keep their values; the JSON numbers are unchanged.
struct Attachment {
    QString srcUri;
    QString thumbUri;
    QString originUri;
    QString key;
    QString thumbKey;
    QString originKey;
    int width = 0;
    int height = 0;
    int audioLength = 0;
    int size = 0;
    int thumbSize = 0;
    int originSize = 0;
    bool antiShot = false;
    int originTextLen = 0;
    QString noshotEffect;
    QString mimeType;
    QString aTitle;
    QString aImgUrl;
    QString aDesc;
    QString aUrl;
    QString rMsgContent;
    int rMsgType = 0;
    QString rMsgSrc;
    QString rMsgUid;
    QString rMsgEncryptHead;
    QString encryptHead;

    // Compact JSON with sorted keys; "hash" and "thumbHash" repeat key and
    // thumbKey. withHeads adds the two key-state members (the stored form);
    // stanza bodies go without them.
    QString toJson(bool withHeads) const;
    // Replaces every field from the text (a text that is no JSON object
    // clears them). encryptHead is read only withHeads and kept otherwise.
    // Always true: a bad text is read as an empty record.
    bool fromJson(const QString &text, bool withHeads);

    bool operator==(const Attachment &other) const;
    bool operator!=(const Attachment &other) const { return !(*this == other); }

private:
    static QString jsonOf(const Attachment &a, bool withHeads);
};

}  // namespace Xmpp

Q_DECLARE_METATYPE(Xmpp::Attachment)
