// The boxes that hand a choice on, over an application whose main window,
// main widget and settings page record what they are asked.
#include "app/chat_background.h"
#include "app/media_setup.h"
#include "boxes/background_box.h"
#include "boxes/category_rows.h"
#include "boxes/select_category_box.h"
#include "boxes/simple_list_box.h"
#include "gui/box_button.h"
#include "gui_test_support.h"
#include "running_application.h"
#include "style/style_constants.h"

#include <gtest/gtest.h>

#include <QPainter>
#include <QSignalSpy>

#include <algorithm>

namespace {

class ChoiceBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Made, and started, on first use.
        sharedApplication();
        startGuiAt(1);
        RecordingServices &recorded = services();
        // The application is shared by all tests of this fixture, so calls and flags left by an
        // earlier test would otherwise reach the next one.
        recorded.calls.clear();
        recorded.mainWidgetShown = true;
        recorded.settingsShown = false;
    }
    static RecordingServices &services() { return sharedApplication().services; }
};

// Takes a point in the widget's own coordinates, since the lists here are one widget that finds
// the row or tile under the mouse by itself.
void click(QWidget *w, const QPoint &at) {
    Pointer::press(w, at);
    Pointer::release(w, at);
}

TEST_F(ChoiceBoxes, OwnerListHandsTheClickedMemberToTheMainWidget) {
    const QStringList members{QStringLiteral("u1002"), QStringLiteral("u1003")};
    // Each case sets whether a main widget exists, then gives the calls it must have recorded and
    // how often the box itself emits closed.
    const struct {
        bool mainWidget;
        QStringList calls;
        int closes;
    } cases[] = {
        // The main widget closes the layer itself.
        {true, {QStringLiteral("widget.transferGroupOwner u1001_1 u1003")}, 0},
        // Without one the list still closes.
        {false, {}, 1},
    };
    for (const auto &c : cases) {
        services().mainWidgetShown = c.mainWidget;
        services().calls.clear();
        SimpleListBox box(QStringLiteral("Transfer"), members, QStringLiteral("u1001_1"));
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        // Below the rows and the mouse over them choose nothing.
        Pointer::release(box.list(), QPoint(4, box.rowRect(1).bottom() + 3));
        Pointer::move(box.list(), box.rowRect(0).center());
        // Checked before the real click, so a choice made by the move or by the release below the
        // rows can't hide behind the expected call.
        EXPECT_TRUE(services().calls.isEmpty());
        // Row 1 is the second member, u1003, and the recorded call names the group first and then
        // that member.
        click(box.list(), box.rowRect(1).center());
        EXPECT_EQ(services().calls, c.calls) << c.mainWidget;
        EXPECT_EQ(closed.count(), c.closes) << c.mainWidget;
    }
}

TEST_F(ChoiceBoxes, BackgroundGalleryHandsTheClickedWallpaperOnAndTicksTheOneInUse) {
    // Emptied once, before the loop: the first box fills the gallery and the later ones find it
    // filled. A box that added its two wallpapers again would break the size check in the second
    // case.
    App::wallPapers().clear();
    const struct {
        bool mainWidget, settings;
        int tile;
        QStringList calls;
    } cases[] = {
        {true, false, 1, {QStringLiteral("widget.setChatBackground 0")}},
        {true, true, 0, {QStringLiteral("widget.setChatBackground 21"), QStringLiteral("settings.backgroundChosen")}},
        {false, false, 1, {}},
    };
    // Tile 0 hands on id 21 and tile 1 id 0, so the expected calls show that the wallpaper's id is
    // passed and not its place in the gallery.
    for (const auto &c : cases) {
        services().mainWidgetShown = c.mainWidget;
        services().settingsShown = c.settings;
        BackgroundBox box;
        // The built-in default and plain backgrounds, made once.
        ASSERT_EQ(App::wallPapers().size(), 2u);
        EXPECT_EQ(App::wallPapers()[0]->id, App::kDefaultBackgroundId);
        EXPECT_EQ(App::wallPapers()[1]->id, App::kInitialBackgroundId);
        QSignalSpy closed(&box, &LayeredWidget::closed);
        box.show();
        box.stepAppearance(1.);
        // The gap between two thumbnails and the empty third place choose
        // nothing.
        click(box.list(), BackgroundBox::tileRect(1).topLeft() - QPoint(3, -5));
        click(box.list(), BackgroundBox::tileRect(2).center());
        EXPECT_EQ(closed.count(), 0);
        // Cleared just before the click that counts, so only what this click causes is compared.
        services().calls.clear();
        click(box.list(), BackgroundBox::tileRect(c.tile).center());
        EXPECT_EQ(services().calls, c.calls);
        // The gallery closes itself in each case, with or without a main widget, unlike the member
        // list above.
        EXPECT_EQ(closed.count(), 1);
    }

    // The clicks above were only recorded by the doubles, so the default is still in use and must
    // be the one with the tick.
    ASSERT_EQ(App::chatBackground().id, App::kDefaultBackgroundId);
    BackgroundBox box;
    box.show();
    box.stepAppearance(1.);
    // QImage compares as unequal when the formats differ, so both the grab and the thumbnails are
    // brought to RGB32 first.
    const QImage shown = box.list()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Each thumbnail shows its wallpaper; only the one in use, the default,
    // has the tick in its bottom right corner.
    const QSize tick = boxBackgroundChosen.size();
    for (int i : {0, 1}) {
        const QRect tile = BackgroundBox::tileRect(i);
        const QImage thumb = App::wallPapers()[size_t(i)]->thumb.toImage().convertToFormat(QImage::Format_RGB32);
        // The tick's place within the thumbnail: for a tile of 100 by 80 and a tick of 20 by 20 it
        // starts at (80, 60).
        const QRect corner(QPoint(tile.width() - tick.width(), tile.height() - tick.height()), tick);
        // Compares the part left of the tick over the full height, in that example the first 80
        // columns. The strip above the tick is not compared.
        EXPECT_EQ(shown.copy(tile.adjusted(0, 0, -tick.width(), 0)), thumb.copy(0, 0, corner.left(), tile.height()))
            << i;
        // The corner must differ from the bare thumbnail for tile 0 and equal it for tile 1, so a
        // missing tick and one too many both fail.
        EXPECT_EQ(shown.copy(corner.translated(tile.topLeft())) != thumb.copy(corner), i == 0) << i;
    }
    // One pixel of the image file is enough to compare with, as this background is plain.
    EXPECT_EQ(shown.pixelColor(BackgroundBox::tileRect(1).center()), QImage(styleBackground0Path).pixelColor(0, 0));
}

// The category column's rows, as a double: each row says where it was
// painted and how wide it is.
struct RecordedRow : CategoryRow {
    RecordedRow(quint64 id, QStringList *paints) : rowId(id), paints(paints) {}
    quint64 id() const override { return rowId; }
    int top() const override { return rowTop; }
    int height() const override { return int(boxCategoryRowHeight); }
    // The copy keeps the same paints pointer, so rows cloned into a box write to the list the test
    // reads.
    std::unique_ptr<CategoryRow> clone() const override { return std::make_unique<RecordedRow>(*this); }
    void paint(QPainter &p, bool hovered, bool selected) const override {
        // dy() is the painter's vertical offset, so the entry tells where the caller put the row
        // and not what rowTop says. With rows of 40 pixels, the third row under the mouse gives "5
        // at 80 hovered".
        paints->append(QStringLiteral("%1 at %2%3%4")
                           .arg(rowId)
                           .arg(int(p.transform().dy()))
                           .arg(hovered ? QStringLiteral(" hovered") : QString())
                           .arg(selected ? QStringLiteral(" selected") : QString()));
    }

    quint64 rowId;
    int rowTop = 0, rowWidth = 0;
    // Not owned: the string list must outlive the rows and their copies.
    QStringList *paints;
};

// Keeps its rows sorted by rising id and without duplicates, and stacks them from y 0 without
// gaps. Lists from makeEmpty() record into the same string list.
struct RecordedList : CategoryRowList {
    explicit RecordedList(QStringList *paints) : paints(paints) {}
    std::unique_ptr<CategoryRowList> makeEmpty() const override { return std::make_unique<RecordedList>(paints); }
    int size() const override { return int(rows.size()); }
    const CategoryRow *rowAt(int index) const override {
        return index >= 0 && index < size() ? rows[size_t(index)].get() : nullptr;
    }
    void insert(std::unique_ptr<CategoryRow> row) override {
        // Ownership is taken before the search, so a row whose id is already present is deleted at
        // the end of the function. The cast needs a RecordedRow.
        std::unique_ptr<RecordedRow> taken(static_cast<RecordedRow *>(row.release()));
        // Finds the first row whose id isn't smaller. Inserting 5, 1, a very large id and 0 in
        // turn therefore ends as 0, 1, 5 and the large one.
        const auto place = std::lower_bound(rows.begin(), rows.end(), taken->rowId,
                                            [](const auto &r, quint64 id) { return r->rowId < id; });
        if (place == rows.end() || (*place)->rowId != taken->rowId) {
            rows.insert(place, std::move(taken));
            relayoutFrom(0);
        }
    }
    const CategoryRow *categoryAt(const QPoint &point) override {
        for (const auto &row : rows) {
            // The lower edge is excluded, so neighbours never share a line: with 40 pixels per
            // row, y 39 belongs to the first and y 40 to the second.
            if (point.y() >= row->rowTop && point.y() < row->rowTop + row->height()) {
                return row.get();
            }
        }
        return nullptr;
    }
    // Each top follows from the row before it, so the rows above the index must already be in
    // place. Row 0 has none before it and starts at 0.
    void relayoutFrom(int index) override {
        for (size_t i = size_t(index); i < rows.size(); ++i) {
            rows[i]->rowTop = i ? rows[i - 1]->rowTop + rows[i - 1]->height() : 0;
        }
    }
    void setWidth(int width) override {
        for (const auto &row : rows) {
            row->rowWidth = width;
        }
    }
    int totalHeight() override { return size() * int(boxCategoryRowHeight); }
    QList<quint64> ids() const {
        QList<quint64> all;
        for (const auto &row : rows) {
            all << row->rowId;
        }
        return all;
    }

    std::vector<std::unique_ptr<RecordedRow>> rows;
    QStringList *paints;
};

TEST_F(ChoiceBoxes, CategoryChooserShowsCopiesOfTheColumnsRowsAndHandsOnTheClickedId) {
    // This is 9223372036854775815, more than a signed 64-bit number can hold. If the id passed
    // through one on its way it would turn negative, and its order or its text would change.
    const quint64 big = (quint64(1) << 63) + 7;
    QStringList paints;
    RecordedList column(&paints);
    for (quint64 id : {quint64(5), quint64(1), big, quint64(0)}) {
        column.insert(std::make_unique<RecordedRow>(id, &paints));
    }
    // The column gets a width of its own, so the check below can tell whether the box has resized
    // the column's rows instead of its copies.
    column.setWidth(90);
    QList<quint64> chosen;
    SelectCategoryBox box(column, [&](quint64 id) { chosen << id; });
    QSignalSpy closed(&box, &LayeredWidget::closed);
    box.show();
    box.stepAppearance(1.);
    // The cast relies on the box having its list from the column's makeEmpty(), which returns a
    // RecordedList.
    const auto &shown = static_cast<const RecordedList &>(box.rows());
    EXPECT_EQ(shown.ids(), (QList<quint64>{0, 1, 5, big}));
    // The copies take the box's width; the column keeps its own rows.
    EXPECT_EQ(shown.rows[0]->rowWidth, box.list()->width());
    EXPECT_EQ(column.rows[0]->rowWidth, 90);

    // Showing the box may already have painted rows, so the record starts anew before the one grab
    // that is compared.
    paints.clear();
    Pointer::move(box.list(), box.rowRect(2).center());
    box.list()->grab();
    const int height = int(boxCategoryRowHeight);
    // The whole record is compared, so each row must be painted exactly once, from top to bottom,
    // with only the third hovered and none selected.
    EXPECT_EQ(paints, (QStringList{"0 at 0", "1 at " + QString::number(height),
                                   "5 at " + QString::number(2 * height) + " hovered",
                                   QString::number(big) + " at " + QString::number(3 * height)}));

    // A release 5 pixels below the last row hits nothing and must leave the box open for the click
    // that follows.
    Pointer::release(box.list(), QPoint(4, box.rowRect(3).bottom() + 5));
    EXPECT_TRUE(chosen.isEmpty());
    click(box.list(), box.rowRect(3).center());
    EXPECT_EQ(chosen, QList<quint64>{big});
    EXPECT_EQ(closed.count(), 1);

    // This second box writes to the same chosen list, so a size still at 1 shows that the close
    // button hands no id on.
    SelectCategoryBox cancelled(column, [&](quint64 id) { chosen << id; });
    QSignalSpy cancelClosed(&cancelled, &LayeredWidget::closed);
    cancelled.show();
    cancelled.stepAppearance(1.);
    click(cancelled.closeButton(), cancelled.closeButton()->rect().center());
    EXPECT_EQ(cancelClosed.count(), 1);
    EXPECT_EQ(chosen.size(), 1);
}

}  // namespace
