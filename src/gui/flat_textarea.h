#pragma once

#include "gui/animation.h"
#include "gui/emoji_document.h"
#include "gui/input_shared.h"
#include "gui/text/emoji.h"
#include "style/style_records.h"

#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

// A link found in the text, one character wider on each side than the link.
struct LinkRange {
    int start = 0;
    int length = 0;
    bool operator==(const LinkRange &other) const { return start == other.start && length == other.length; }
    bool operator!=(const LinkRange &other) const { return !(*this == other); }
};

// The multi-line editor messages and free texts are composed in: a plain
// text edit in the flat look with a sliding placeholder, emoji as images,
// automatic height between two bounds, a length limit, the links of the text
// kept in step with edits, and keys that become signals. The owner acts on
// the signals.
class FlatTextarea : public QTextEdit, public Animated {
    Q_OBJECT

public:
    FlatTextarea(QWidget *parent, const FlatTextareaStyle &st, const QString &placeholder = QString(),
                 const QString &text = QString());
    ~FlatTextarea() override;

    void setPlaceholderText(const QString &text);
    QString elidedPlaceholder() const { return placeholderElided_; }
    bool placeholderVisible() const { return placeholderVisible_; }
    int placeholderLeftNow() const { return placeholderLeft_.current; }
    double placeholderOpacityNow() const { return placeholderOpacity_.current; }
    // Replaces the whole text, with the placeholder at its end at once.
    void setTextWithoutAnimation(const QString &text);

    // Both bounds set (not -1) make the height follow the text.
    void setMinHeight(int height);
    void setMaxHeight(int height);
    // -1: no limit.
    void setMaxLength(int length) { maxLength_ = length; }
    // True when the height changed.
    bool fitHeightToText();

    // The text of a document range with emoji and images turned back into
    // text (the whole document by default).
    QString composedText(int start = 0, int end = -1) const;
    // Where a position of the document falls once composedText() is set as
    // the text again, which spells the mention chips out.
    int composedPosition(int position) const;
    const QString &lastText() const { return lastText_; }
    const QList<LinkRange> &linkRanges() const { return links_; }
    void setLinkRanges(const QList<LinkRange> &links) { links_ = links; }
    // Finds the links of the text again (web addresses with an accepted
    // scheme or top-level domain, not mail addresses); linksChanged() when
    // they differ. The owner calls it and reads linkTexts().
    void rescanLinks();
    QStringList linkTexts() const;
    // The user ids of the mention chips still in the text, each once, in the
    // order they were inserted.
    QStringList mentionedIds() const;
    // The mention, hashtag or bot command typed up to the cursor (from its
    // "@", "#" or "/"); `start` is left alone when there is none.
    void tagStartAtCursor(QString &start) const;
    // The picture of a mention chip: its text in the area's font.
    QImage mentionImage(const QString &text) const;

    // Replaces the cursor's selection by the emoji's image.
    void insertEmojiImage(EmojiPtr emoji, QTextCursor cursor);

    bool undoIsAvailable() const { return undoAvailable_; }
    bool redoIsAvailable() const { return redoAvailable_; }
    int extraMargin() const { return extraMargin_; }

    QSize sizeHint() const override { return size(); }
    QSize minimumSizeHint() const override { return size(); }

    bool step(double ms) override;

signals:
    void resized();
    void changed();
    void submitted(bool ctrlShiftEnter);
    void cancelled();
    void tabbed();
    void spacedReturnedPasted();
    void linksChanged();

public slots:
    void onDocumentContentsChange(int position, int charsRemoved, int charsAdded);
    void onDocumentContentsChanged();
    void onUndoAvailable(bool available) { undoAvailable_ = available; }
    void onRedoAvailable(bool available) { redoAvailable_ = available; }
    // Replaces the tag typed at the cursor by the chosen one (`str` starts
    // with its trigger), a mention becoming a chip for `jid`; inserts it at
    // the cursor when nothing typed matches.
    void onMentionHashtagOrBotCommandInsert(const QString &str, const QString &jid = QString());

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void focusInEvent(QFocusEvent *e) override;
    void focusOutEvent(QFocusEvent *e) override;
    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void contextMenuEvent(QContextMenuEvent *e) override;
    void dropEvent(QDropEvent *e) override;
    bool viewportEvent(QEvent *e) override;
    QVariant loadResource(int type, const QUrl &name) override;
    QMimeData *createMimeDataFromSelection() const override;
    void insertFromMimeData(const QMimeData *source) override;

    // Lets a subclass rewrite the text of every change.
    virtual void adjustChangedText(const QString &was, QString &now);

    const FlatTextareaStyle &style() const { return st_; }

private:
    void refreshPlaceholderVisibility();
    void elidePlaceholder();
    int fontHeight() const;

    int minHeight_ = -1, maxHeight_ = -1;
    int maxLength_ = -1;
    QString placeholder_, placeholderElided_;
    QString lastText_;
    bool placeholderVisible_;
    anim::ivalue placeholderLeft_;
    anim::fvalue placeholderOpacity_;
    AnimatedColor placeholderColor_;
    FlatTextareaStyle st_;
    bool undoAvailable_ = false, redoAvailable_ = false;
    bool inDrop_ = false;
    bool inHeightCheck_ = false;
    int extraMargin_ = 0;
    InputTouchGesture touch_;
    bool inCorrection_ = false;
    QList<LinkRange> links_;
    // The user ids of the mention chips, first chosen first; which of them
    // still count is read from the chips in the text.
    QStringList mentionOrder_;
};
