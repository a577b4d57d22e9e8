#pragma once

#include "gui/kwidget.h"

#include <QColor>
#include <QString>
#include <QVector>

#include <memory>

class ScrollArea;

namespace Xmpp {
class Group;
}  // namespace Xmpp

// The completion list over the message field: the members of the chat's
// group for a mention, or the recently written hashtags for a hashtag. The
// row under the keyboard selection or the pointer is highlighted; choosing
// one emits the text to put in place of the typed tag. GUI thread.
class MentionsDropdown : public KWidget {
    Q_OBJECT

public:
    struct Row {
        // What replaces the typed tag: "@" and the shown name, or "#" and
        // the tag.
        QString insert;
        // The member's user name for a mention; empty for a hashtag.
        QString userName;
        QString title;
        QString info;
    };

    // How the member shows in the group: the group's nickname for them,
    // else the user's full name, else the user name; without control
    // characters and no longer than kMaxNameLength.
    static QString memberName(const Xmpp::Group* group, const QString& member);
    static constexpr int kMaxNameLength = 256;
    // The disc a member's photo shows as until it is loaded: faint, so that
    // it stays visible on a highlighted row too.
    static QColor memberPhotoPlaceholder();

    explicit MentionsDropdown(QWidget* parent);
    ~MentionsDropdown() override;

    // The group's members but the signed-in user whose name, nickname or
    // user name contains the filter (any case); every member for an empty
    // filter. False when no row matched (the list then hides).
    bool showMembers(Xmpp::Group* group, const QString& filter);
    // The recent hashtags that start with the filter (any case).
    bool showHashtags(const QString& filter);
    // Hidden, its rows forgotten.
    void close();

    const QVector<Row>& rows() const { return rows_; }
    int selected() const { return selected_; }
    // Up and Down move the selection, Enter and Tab choose; true when the
    // key was taken.
    bool handleKey(int key);
    // Places itself above the bottom edge (in the parent) at most
    // availableHeight high.
    void placeAbove(int left, int bottom, int width, int availableHeight);
    bool overlaps(const QRect& globalRect) const;

signals:
    void chosen(const QString& insert, const QString& userName);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class Inner;
    bool showRows(QVector<Row> rows);
    void choose(int index);
    void select(int index);
    int fullHeight() const;

    QVector<Row> rows_;
    int selected_ = -1;
    ScrollArea* scroll_;
    // The scroll area never deletes the widget it shows.
    std::unique_ptr<Inner> inner_;
    int left_ = 0;
    int bottom_ = 0;
    int width_ = 0;
    int available_ = 0;
};
