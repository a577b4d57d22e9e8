#pragma once

#include "gui/text/text_links.h"

#include <QString>

class AudioRecord;
class DocumentRecord;
class PhotoRecord;
class VideoRecord;

// The clickable parts of media items: open, save, save as, cancel and show
// in the folder. Each acts on the left button only, checks its record
// itself and does nothing while the record has no data (date 0). The save
// routines are also what other screens call.

class PhotoLink : public ITextLink {
public:
    // peerName: a peer's photo rather than a message's; may be empty.
    explicit PhotoLink(PhotoRecord* photo, const QString& peerName = QString()) : photo_(photo), peer_(peerName) {}
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    PhotoRecord* photo() const { return photo_; }

private:
    PhotoRecord* photo_;
    QString peer_;
};

class VideoLink : public ITextLink {
public:
    explicit VideoLink(VideoRecord* video) : video_(video) {}
    VideoRecord* video() const { return video_; }

protected:
    VideoRecord* video_;
};

class VideoOpenLink : public VideoLink {
public:
    using VideoLink::VideoLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class VideoSaveLink : public VideoLink {
public:
    using VideoLink::VideoLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    // Offers the local copy to open with, or saves the video where the
    // user wants it; forceSaveAs always asks for a new name.
    static void save(VideoRecord* video, bool forceSaveAs = false);
};

class VideoCancelLink : public VideoLink {
public:
    using VideoLink::VideoLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class AudioLink : public ITextLink {
public:
    explicit AudioLink(AudioRecord* audio) : audio_(audio) {}
    AudioRecord* audio() const { return audio_; }

protected:
    AudioRecord* audio_;
};

// Plays the voice message, pauses or resumes it, or downloads it first.
class AudioOpenLink : public AudioLink {
public:
    using AudioLink::AudioLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class AudioSaveLink : public AudioLink {
public:
    using AudioLink::AudioLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    static void save(AudioRecord* audio, bool forceSaveAs = false);
};

class AudioCancelLink : public AudioLink {
public:
    using AudioLink::AudioLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class DocumentLink : public ITextLink {
public:
    explicit DocumentLink(DocumentRecord* document) : document_(document) {}
    DocumentRecord* document() const { return document_; }

protected:
    DocumentRecord* document_;
};

class DocumentOpenLink : public DocumentLink {
public:
    using DocumentLink::DocumentLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    // Plays a song, toggles an animated picture inside its message, opens
    // the local copy, or downloads it to open it when it arrives.
    static void openDocument(DocumentRecord* document);
};

class DocumentSaveLink : public DocumentLink {
public:
    using DocumentLink::DocumentLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
    static void save(DocumentRecord* document, bool forceSaveAs = false);
};

class DocumentCancelLink : public DocumentLink {
public:
    using DocumentLink::DocumentLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class DocumentOpenInFolderLink : public DocumentLink {
public:
    using DocumentLink::DocumentLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

class DocumentSaveAsLink : public DocumentLink {
public:
    using DocumentLink::DocumentLink;
    void onClick(Qt::MouseButton button) const override;
    const QLatin1String& type() const override;
};

// What a document is saved as: the name proposed and the dialog's filter,
// from its file name and mime type.
struct DocumentSaveName {
    QString name;
    QString filter;
};
DocumentSaveName documentSaveName(const DocumentRecord* document);
