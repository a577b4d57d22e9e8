#pragma once

#include <QMimeType>
#include <QString>
#include <QStringList>

// A MIME type that also knows WebP, which the toolkit's database may lack.
// File dialogs and drop handling build their filters from it.
class MimeTypeInfo {
public:
    // "image/webp" gives the WebP kind; any other name the toolkit's type.
    explicit MimeTypeInfo(const QString& name);

    QStringList globPatterns() const;
    QString filterString() const;

private:
    bool webp_ = false;
    QMimeType type_;
};

// The info for a MIME name (the form file dialogs call).
MimeTypeInfo webpImageFilters(const QString& name);
