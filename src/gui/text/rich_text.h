#pragma once

#include "gui/text/rich_text_options.h"
#include "gui/text/text_blocks.h"
#include "gui/text/text_links.h"

#include <QChar>
#include <QMap>
#include <QPair>
#include <QString>
#include <QtCore/qnamespace.h>

#include <vector>

class QPainter;

// Bracket tags of setHtmlText beyond b, i, u and a: a character and the
// strings its opening and closing tags become.
using RichTextCustomTags = QMap<QChar, QPair<QString, QString>>;

// The one formatted text of the interface: the visible characters, the blocks
// that cut them into runs of one style, and the links the runs point to.
class RichText {
public:
    // minResizeWidth in pixels: words wider than it may be cut between
    // grapheme clusters.
    explicit RichText(int minResizeWidth = NoResize);
    RichText(const StyleFont &font, const QString &text, const RichTextOptions &options = defaultRichTextOptions,
             int minResizeWidth = NoResize);
    RichText(const RichText &other);
    RichText(RichText &&other) noexcept;
    RichText &operator=(const RichText &other);
    RichText &operator=(RichText &&other) noexcept;
    ~RichText();

    static constexpr int NoResize = 0xFFFFFF;

    void setText(const StyleFont &font, const QString &text, const RichTextOptions &options = defaultRichTextOptions);
    // Text whose entities were found before; entity recognition is not run.
    void setMarkedText(const StyleFont &font, const QString &text, const TextEntities &entities,
                       const RichTextOptions &options = defaultRichTextOptions);
    // Text with bracket tags: [b] [i] [u] [a href="..."] [/a] and `customTags`.
    void setHtmlText(const StyleFont &font, const QString &text, const RichTextOptions &options = defaultRichTextOptions,
                     const RichTextCustomTags &customTags = {});
    void clear();
    void measure(bool initial, int direction);

    // Reserves room at the end of the last line (message items put their
    // time there), or gives it back.
    void setTrailingSpace(int width, int height);
    void removeTrailingSpace();

    int maxWidth() const { return pixelsCeil(maxWidth_); }
    int minHeight() const { return minHeight_; }
    int heightForWidth(int width) const;
    const QString &text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    int startDirection() const { return startDirection_; }
    const StyleFont &font() const { return font_; }
    const TextBlocks &blocks() const { return blocks_; }
    // Entry i is link index i + 1; caller slots are empty until set.
    const std::vector<TextLinkPtr> &links() const { return links_; }
    void setLink(int index, const TextLinkPtr &link);

    void paint(QPainter &p, int left, int top, int width, Qt::Alignment align = Qt::AlignLeft, int yFrom = 0,
               int yTo = -1, quint16 selectedFrom = 0, quint16 selectedTo = 0) const;
    // At most `lines` lines; the last one shown ends in "..." when more follow.
    void paintElided(QPainter &p, int left, int top, int width, int lines, Qt::Alignment align = Qt::AlignLeft,
                     int yFrom = 0, int yTo = -1, int elideRemoveFromEnd = 0) const;

    struct State {
        TextLinkPtr link;
        bool inText = false;
    };
    struct Symbol {
        quint16 symbol = 0;
        bool after = false;
        bool upon = false;
    };
    TextLinkPtr linkAt(int x, int y, int width, Qt::Alignment align = Qt::AlignLeft) const;
    State stateAt(int x, int y, int width, Qt::Alignment align = Qt::AlignLeft) const;
    Symbol symbolAt(int x, int y, int width, Qt::Alignment align = Qt::AlignLeft) const;

    enum SelectionType { SelectLetters = 1, SelectWords = 2, SelectParagraphs = 3 };
    // The widened range packed as (from << 16) | to.
    quint32 adjustSelection(quint16 from, quint16 to, int type) const;
    // linkMode 0 copies the shown text, 1 writes link targets for runs that
    // show them, 2 also appends " ( target )" to the others.
    QString exportText(int from = 0, int to = 0xFFFF, int linkMode = 0) const;
    // The entities of exportText(0, length, 1).
    TextEntities entities() const;

private:
    friend class RichTextReader;
    friend class RichTextPainter;
    friend RichText cutRichText(const RichText &text, int cut, const QString &append);

    void copyFrom(const RichText &other);

    FixedWidth minResizeWidth_;
    FixedWidth maxWidth_ = 0;
    int minHeight_ = 0;
    QString text_;
    StyleFont font_;
    TextBlocks blocks_;
    std::vector<TextLinkPtr> links_;
    int startDirection_ = DirectionAuto;
};
