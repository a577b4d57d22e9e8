/*
 * Picks the encoding of a language file from its first bytes, converts UTF-16 through the Qt codec
 * and passes UTF-8 on without its mark.
 */
#include "lang/languagefiledecoder.h"

#include <QTextCodec>

namespace LanguageFileDecoder {

namespace {

Result decodeUtf16(const QByteArray &data, QByteArray *utf8) {
    QTextCodec *codec = QTextCodec::codecForName("UTF-16");
    QTextCodec::ConverterState state;
    const QString text = codec->toUnicode(data.constData(), data.size(), &state);
    // A cut file, such as one with an odd number of bytes, leaves a remainder in state; *utf8 is
    // then not written.
    if (state.invalidChars != 0 || state.remainingChars != 0) {
        return Result::BadUtf16;
    }
    *utf8 = text.toUtf8();
    return Result::Ok;
}

}  // namespace

Result decode(const QByteArray &raw, QByteArray *utf8) {
    const auto byte = [&raw](int i) { return static_cast<unsigned char>(raw.at(i)); };
    const bool littleMark = byte(0) == 0xFF && byte(1) == 0xFE;
    const bool bigMark = byte(0) == 0xFE && byte(1) == 0xFF;
    // A quote in little-endian UTF-16 is the bytes 22 00, which is how a file without a mark shows
    // itself.
    if (littleMark || bigMark || byte(1) == 0) {
        return decodeUtf16(raw, utf8);
    }
    if (byte(0) == 0) {
        // The mark put in front makes the codec read the bytes as big-endian.
        return decodeUtf16(QByteArray("\xFE\xFF", 2) + raw, utf8);
    }
    const bool utf8Mark = byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF;
    *utf8 = utf8Mark ? raw.mid(3) : raw;
    return Result::Ok;
}

}  // namespace LanguageFileDecoder
