/*
 * Shortens and escapes foreign text for logging, cutting before escaping, so the limit counts
 * original characters.
 */
#include "core/log_text.h"

namespace Logs {
namespace {

constexpr int kPeerTextLength = 200;

}  // namespace

QString peerText(const QString& text) {
    if (text.size() <= kPeerTextLength) {
        return escapeControls(text);
    }
    // Keeps 199 when the cut would split a surrogate pair.
    const int kept = text.at(kPeerTextLength - 1).isHighSurrogate() ? kPeerTextLength - 1 : kPeerTextLength;
    return escapeControls(text.left(kept)) +
           QStringLiteral("...(%1 characters)").arg(text.size());
}

}  // namespace Logs
