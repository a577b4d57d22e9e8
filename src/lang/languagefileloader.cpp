/*
 * Reads language files from disk or resources, has them decoded and parsed, and receives the
 * parsed entries itself as the parser's target. The constructor runs the whole load, so the other
 * public methods only report its outcome. Whether request_ is empty decides where values go: into
 * the shared text tables, or into foundValues_. found_ records in both modes which keys got a
 * value, and the missing-key warnings are built from it.
 */
#include "lang/languagefileloader.h"

#include "lang/languagefiledecoder.h"
#include "lang/languagefileparser.h"
#include "lang/langtext.h"

#include <QFile>

namespace {

QString joined(const QStringList &texts) {
    return texts.join(QLatin1Char('\n'));
}

}  // namespace

LanguageFileLoader::LanguageFileLoader(const QString &path, const Request &request,
                                       const QString &coverPath)
    : request_(request), found_(lngkeys_cnt, false) {
    if (loadFile(path, false) && !coverPath.isEmpty()) {
        loadFile(coverPath, true);
    }
}

QString LanguageFileLoader::errors() const {
    return joined(errors_);
}

QString LanguageFileLoader::warnings() {
    if (!warningsCompleted_) {
        // Without this flag a second call would append the missing-key lines again.
        warningsCompleted_ = true;
        for (int key = 0; key < lngkeys_cnt; ++key) {
            if (!found_[key]) {
                warnings_.append(QStringLiteral("No value found for key '%1'")
                                     .arg(QLatin1String(langKeyName(key))));
            }
        }
    }
    return joined(warnings_);
}

QMap<LanguageKey, QString> LanguageFileLoader::foundValues() const {
    return foundValues_;
}

QString LanguageFileLoader::resourcePath(const QString &languageCode) {
    return QStringLiteral(":/langs/lang_") + languageCode + QStringLiteral(".strings");
}

QString LanguageFileLoader::coverResourcePath(const QString &languageCode) {
    return QStringLiteral(":/langs/lang_") + languageCode + QStringLiteral("_cover.strings");
}

bool LanguageFileLoader::loadFile(const QString &path, bool cover) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors_.append(cover ? QStringLiteral("Could not open input cover file!")
                             : QStringLiteral("Could not open input file!"));
        return false;
    }
    // A device without a size (a pipe, /dev/zero) reports none and is read
    // no further than the limit, so it cannot fill the memory.
    QByteArray raw;
    qint64 size = file.size();
    if (size <= kMaxFileSize) {
        // One byte beyond the limit is enough to tell a file that is too big. A device that
        // reports size 0 but delivers 1048577 bytes gets that count as its size and is refused
        // below.
        raw = file.read(kMaxFileSize + 1);
        size = qMax(size, qint64(raw.size()));
    }
    if (size > kMaxFileSize) {
        errors_.append((cover ? QStringLiteral("Too big cover file: %1")
                              : QStringLiteral("Too big file: %1"))
                           .arg(size));
        return false;
    }
    // The decoder looks at the first three bytes without testing the length, so shorter data must
    // stop here.
    if (raw.size() < 3) {
        errors_.append((cover ? QStringLiteral("Bad lang input cover file: %1")
                              : QStringLiteral("Bad lang input file: %1"))
                           .arg(path));
        return false;
    }
    QByteArray utf8;
    if (LanguageFileDecoder::decode(raw, &utf8) != LanguageFileDecoder::Result::Ok) {
        // Names the file that failed, so a broken cover file is not blamed on
        // the main file.
        errors_.append(QStringLiteral("Could not read valid UTF-16 file: ") + path);
        return false;
    }
    // The parser keeps pointers into utf8, so utf8 must stay alive and unchanged until parsing is
    // over.
    LanguageFileParser parser(utf8, *this);
    if (!parser.parse()) {
        errors_.append(parser.error());
        return false;
    }
    return true;
}

bool LanguageFileLoader::requestMode() const {
    return !request_.isEmpty();
}

bool LanguageFileLoader::wants(LanguageKey key) const {
    return !requestMode() || request_.contains(key);
}

// In request mode the key has already passed wants, and insert replaces an earlier value, so the
// cover file's text wins. In feeding mode langFeedValue checks the range before found_ is indexed.
bool LanguageFileLoader::takeValue(LanguageKey key, const QString &text) {
    if (requestMode()) {
        found_[key] = true;
        foundValues_.insert(key, text);
        return true;
    }
    if (!langFeedValue(key, text)) {
        return false;
    }
    found_[key] = true;
    return true;
}

// Forms have keys of their own that the request need not contain. In request mode a form is
// therefore only marked as found and its text dropped, and the range is checked here because
// langFeedValue is not called.
bool LanguageFileLoader::takeForm(LanguageKey formKey, const QString &text) {
    if (requestMode()) {
        if (formKey < 0 || formKey >= lngkeys_cnt) {
            return false;
        }
        found_[formKey] = true;
        return true;
    }
    return takeValue(formKey, text);
}

void LanguageFileLoader::warn(const QString &text) {
    warnings_.append(text);
}
