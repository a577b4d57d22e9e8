#pragma once

#include "xmpp/model/message.h"

#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class History;
class PageSession;

// What the gallery's history pages paint on: a scratch store signed in as
// u1001 with two contacts and the group u1001_1, the English texts and the
// chat background. Everything goes again when the scene ends.
class GalleryScene {
public:
    GalleryScene();
    ~GalleryScene();
    bool ready() const { return ready_; }

private:
    QTemporaryDir scratch_;
    std::unique_ptr<PageSession> session_;
    bool ready_ = false;
};

QString galleryAccount();

// One message of a page.
struct Sample {
    const char* id;
    const char* chat;
    const char* from;
    const char* text;
    Xmpp::Message::ChatMessageType type = Xmpp::Message::Text;
    Xmpp::Message::MessageStatus state = Xmpp::Message::Success;
    Xmpp::Message::ReadStatus read = Xmpp::Message::Read;
    bool burn = false;
    bool secure = false;
    bool attention = false;
    const char* quoting = nullptr;
    int readCount = -1;
};

// Stored in the scene's message store at that time.
Xmpp::Message* storeSample(const Sample& sample, qint64 ms);

// The width of the chat the pages lay their histories out in.
int galleryRowWidth();

// Every placed item of the history, top to bottom, on the chat background;
// selected items painted with their whole selection.
QImage paintHistory(History* history, int width, bool selected = false);

// Writes the picture and names it on the standard output.
bool savePicture(const QImage& image, const QString& path);
