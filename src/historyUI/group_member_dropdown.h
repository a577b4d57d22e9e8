#pragma once

#include "gui/kwidget.h"

#include <QString>
#include <QStringList>

#include <memory>

class ScrollArea;

namespace Xmpp {
class Group;
}  // namespace Xmpp

// The members of the open group as a grid of tiles, each the member's photo
// with the name below, over the top of the message list. The chat's top bar
// opens and closes it; choosing a tile emits the member's user name. At
// most a few rows high, the rest scrolled to (Up and Down by half a tile).
// GUI thread.
class GroupMemberDropdown : public KWidget {
    Q_OBJECT

public:
    explicit GroupMemberDropdown(QWidget* parent);
    ~GroupMemberDropdown() override;

    // Fills the grid with the group's members and shows it at the top of
    // the parent, as wide as given; false (and hidden) for a group without
    // members or one that hides them from the account.
    bool showMembers(const Xmpp::Group* group, int width);
    // Hidden, its members forgotten.
    void close();
    // Another width for a shown grid: the columns follow.
    void setPanelWidth(int width);

    const QStringList& members() const { return members_; }
    int columns() const;
    // The member whose tile holds the point of the scrolled grid; empty
    // between tiles.
    QString memberAt(const QPoint& gridPoint) const;
    // The tile's rectangle in the scrolled grid.
    QRect tileRect(int index) const;
    bool overlaps(const QRect& globalRect) const;

signals:
    void memberChosen(const QString& userName);

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    class Grid;
    // The index of the member whose tile holds the point; -1 between tiles.
    int indexAt(const QPoint& gridPoint) const;
    int gridWidth() const;
    int gridHeight() const;
    int panelHeight() const;
    void layoutGrid();

    QStringList members_;
    QStringList names_;
    ScrollArea* scroll_;
    // The scroll area never deletes the widget it shows.
    std::unique_ptr<Grid> grid_;
};
