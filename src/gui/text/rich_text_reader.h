#pragma once

#include "gui/text/rich_text.h"

#include <map>
#include <vector>

// One parse of a source string into a rich text's visible text, blocks and
// links. Lives on the stack of the call that parses.
class RichTextReader {
public:
    // With RichTextLinks the entities are recognised here.
    RichTextReader(RichText *text, const QString &source, const RichTextOptions &options);
    // Entities found before (kept by message items); out-of-range ones are
    // dropped, kinds the options do not ask for too.
    RichTextReader(RichText *text, const QString &source, const TextEntities &preset,
                   const RichTextOptions &options);

private:
    struct PendingLink {
        QString target;
        int displayCode; // 1 shown in full, 0 not, -1 mail ... -5 custom
    };

    void parse(const RichTextOptions &options);
    void applyEntities();
    bool applyEntityAt(int position);
    void readCommands();
    void obeyCommand(const QChar *command);
    void parseCurrentChar();
    void tryEmoji();
    void createBlock(int skipBack = 0);
    void createNewlineBlock();
    void createSkipBlock(int width, int height);
    void addBlock(ITextBlock *block, int length);
    void setFlag(quint32 flag, bool on);
    void startPendingLink(const QString &target, int displayCode);
    void createLinks(const RichTextOptions &options);
    int position() const { return int(ptr_ - source_.constData()); }

    RichText *t_;
    QString source_;
    const QChar *start_ = nullptr;
    const QChar *ptr_ = nullptr;
    const QChar *end_ = nullptr;
    bool rich_ = false;
    bool multiline_ = false;

    TextEntities entities_;
    std::size_t waitingEntity_ = 0;
    std::vector<PendingLink> pendingLinks_;
    quint16 maxLinkIndex_ = 0;

    quint32 flags_ = 0;
    quint16 linkIndex_ = 0;
    bool hasColor_ = false;
    quint32 color_ = 0;
    std::map<int, std::vector<quint32>> removeFlags_;

    quint16 blockStart_ = 0;
    EmojiPtr emoji_ = nullptr;
    bool lastSkipped_ = false;
    bool charDropped_ = false;
    int diacritics_ = 0;
    bool newlineAwaited_ = false;
    bool checkTilde_ = false;
    int skipBack_ = 0;
    QChar ch_;
    int stopAfterWidth_ = 0x7FFFFFFF; // pixels
    FixedWidth sumWidth_ = 0;
    bool sumFinished_ = false;
};

// The command string that bracket-tag text stands for.
QString bracketTagsToCommands(const QString &text, const RichTextCustomTags &customTags);
