// The list view: hit tests, index shifts, selection, header and footer
// events, cursors and what gets painted.
#include "gui/list_view.h"
#include "gui_test_support.h"
#include "style_test_support.h"

#include <QPainter>
#include <QPaintEvent>

#include <gtest/gtest.h>

namespace {

// Rows of the heights given; records every event and painted row.
class Rows : public ListViewDelegate, public ListViewDataSource {
public:
    // The order of the records is the order of painting, which some tests compare directly; the
    // line drawn is just a token.
    void paintItem(QPainter &p, ListView *, int index, int state) override {
        painted.push_back({index, state});
        p.fillRect(0, 0, 10, 1, Qt::black);
    }
    int itemCount(ListView *) override { return int(heights.size()); }
    // The view takes each height from here while it sets a row up. A test must therefore change
    // the heights before it inserts into the view, or the index would find the wrong height or
    // throw at the end of the vector.
    void setupItem(ListView *view, int index, int) override {
        view->inner().item(index)->height = heights.at(size_t(index));
    }
    void itemEvent(ListView *, int index, int kind) override { events.push_back({index, kind}); }
    // The shape is handed back through the reference, so a test picks the cursor for all rows at
    // once.
    void itemCursor(ListView *, int, int, int &shape) override { shape = cursor; }
    QWidget *headerWidget(ListView *) override { return header; }
    int headerSpacing(ListView *) override { return spacing; }
    void headerEvent(ListView *, int kind) override { headerEvents.push_back(kind); }

    std::vector<int> heights;
    std::vector<std::pair<int, int>> painted, events;
    std::vector<int> headerEvents;
    int cursor = Qt::ArrowCursor;
    QWidget *header = nullptr;
    int spacing = 0;
};

class List : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        // The rows start at 0, 10, 30 and 60 and end at 100; the positions used in the tests are
        // built on these numbers.
        rows.heights = {10, 20, 30, 40};
    }
    // One object serves as delegate and as data source. The view is 300 pixels high, so all 100
    // pixels of rows fit without scrolling.
    ListView *make() {
        view = std::make_unique<ListView>(nullptr, &rows, &rows);
        view->resize(200, 300);
        view->reload();
        return view.get();
    }
    // Forgets earlier records first, so what remains describes this painting alone. The canvas is
    // at least one pixel in size because an empty list has no height, and a pixmap without area
    // cannot be painted on.
    void paintAll() {
        rows.painted.clear();
        ListViewScrollInner &inner = view->inner();
        QPixmap canvas(inner.size().expandedTo(QSize(1, 1)));
        inner.render(&canvas);
    }
    Rows rows;
    // Declared after the rows so that it is destroyed before them, as it was given pointers to
    // them.
    std::unique_ptr<ListView> view;
};

TEST_F(List, HitTestsFindRowsByTheirBoundaries) {
    {
        Rows none;
        ListView empty(nullptr, &none, &none);
        empty.reload();
        EXPECT_EQ(empty.inner().itemAt(QPoint(0, 0)), -1);
        EXPECT_EQ(empty.inner().height(), 0);
    }
    ListView *v = make();
    // On a shared boundary either neighbour is accepted: 10 may be row 0 or row 1. The lower edge
    // at 100 still belongs to the last row, while 101 and -1 hit nothing.
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {0}}, {5, {0}}, {10, {0, 1}}, {11, {1}}, {30, {1, 2}}, {99, {3}}, {100, {3}}, {101, {-1}}, {-1, {-1}},
    };
    for (const auto &c : cases) {
        const int hit = v->inner().itemAt(QPoint(50, c.first));
        EXPECT_NE(std::find(c.second.begin(), c.second.end(), hit), c.second.end()) << "y " << c.first << " hit " << hit;
    }
    EXPECT_EQ(v->inner().height(), 100);
    EXPECT_EQ(v->firstVisibleIndex(), 0);
}

TEST_F(List, InsertAndRemoveShiftTheStateRows) {
    ListView *v = make();
    ListViewScrollInner &inner = v->inner();
    v->select(2);
    EXPECT_EQ(inner.selected(), 2);

    // Row 1 is put between the 10 and the 20, so the old row 1 moves to index 2 with its top at 10
    // + 5 = 15, and the selection goes from 2 to 3.
    rows.heights.insert(rows.heights.begin() + 1, 5);
    inner.insertItem(1); // before the selection
    EXPECT_EQ(inner.selected(), 3);
    EXPECT_EQ(inner.height(), 105);
    EXPECT_EQ(inner.item(2)->top, 15);
    rows.heights.push_back(7);
    inner.insertItem(inner.count()); // at the count: appends
    EXPECT_EQ(inner.count(), 6);
    // Both indices are outside 0 to the count and are ignored; the count itself was valid just
    // above.
    inner.insertItem(-1);
    inner.insertItem(100);
    EXPECT_EQ(inner.count(), 6);

    // Here the view goes first and the heights follow, the reverse of inserting. The selection
    // follows its row down from 3 to 2, and removing that row leaves nothing selected instead of
    // passing the selection to a neighbour.
    inner.removeItem(0); // before the selection
    rows.heights.erase(rows.heights.begin());
    EXPECT_EQ(inner.selected(), 2);
    EXPECT_EQ(inner.item(0)->top, 0);
    inner.removeItem(2); // the selection itself
    rows.heights.erase(rows.heights.begin() + 2);
    EXPECT_EQ(inner.selected(), -1);
    EXPECT_EQ(inner.height(), 5 + 20 + 40 + 7);
    inner.removeItem(10);
    EXPECT_EQ(inner.count(), 4);
}

// A block of rows lays out as the same rows inserted one by one would.
TEST_F(List, ABlockInsertShiftsStatesAndLaysOutOnce) {
    ListView *v = make();
    ListViewScrollInner &inner = v->inner();
    v->select(2);
    // The heights become 10, 3, 4, 5, 20, 30, 40, which add up to 112, and the selection moves by
    // the size of the block, from 2 to 5.
    rows.heights.insert(rows.heights.begin() + 1, {3, 4, 5});
    inner.insertItems(1, 3);
    EXPECT_EQ(inner.selected(), 5);
    EXPECT_EQ(inner.count(), 7);
    EXPECT_EQ(inner.height(), 112);
    // The rule checked here is that rows touch: each top is the sum of the heights above it.
    int top = 0;
    for (int i = 0; i < inner.count(); ++i) {
        EXPECT_EQ(inner.item(i)->top, top) << i;
        EXPECT_EQ(inner.item(i)->height, rows.heights.at(size_t(i))) << i;
        top += rows.heights.at(size_t(i));
    }
    // Refused are a negative index, an index one beyond the append position of 7, and an empty
    // block.
    for (const std::pair<int, int> refused : {std::pair<int, int>{-1, 2}, {8, 1}, {2, 0}}) {
        inner.insertItems(refused.first, refused.second);
        EXPECT_EQ(inner.count(), 7) << refused.first << " " << refused.second;
    }
}

// A row the data source keeps at no height (one it hides) still takes its
// place in the order the hit tests search.
TEST_F(List, RowsInsertedWithNoHeightKeepTheOthersFound) {
    ListView *v = make();
    ListViewScrollInner &inner = v->inner();
    // The heights are now 10, 20, 0, 30, 40. Row 2 has its top at 30 and no extent, so at 30 three
    // rows meet and any of them may be hit, while 45 and 80 must still find the rows after it.
    rows.heights.insert(rows.heights.begin() + 2, 0);
    inner.insertItem(2);
    ASSERT_EQ(inner.count(), 5);
    const std::pair<int, std::vector<int>> cases[] = {
        {0, {0}}, {5, {0}}, {15, {1}}, {30, {1, 2, 3}}, {45, {3}}, {80, {4}},
    };
    for (const auto &c : cases) {
        const int hit = inner.itemAt(QPoint(50, c.first));
        EXPECT_NE(std::find(c.second.begin(), c.second.end(), hit), c.second.end()) << "y " << c.first << " hit " << hit;
    }
    Pointer::press(&inner, QPoint(50, 5));
    Pointer::release(&inner, QPoint(50, 5));
    EXPECT_EQ(inner.selected(), 0);
    paintAll();
    std::vector<int> painted;
    for (const auto &row : rows.painted) {
        painted.push_back(row.first);
    }
    // The row without height is painted too, in its place in the order.
    EXPECT_EQ(painted, (std::vector<int>{0, 1, 2, 3, 4}));

    // Two more such rows in a run and one at the end give 10, 0, 0, 20, 0, 30, 40, 0. Neighbours
    // now share the same top, and the total stays at 100.
    rows.heights.insert(rows.heights.begin() + 1, {0, 0});
    inner.insertItems(1, 2);
    rows.heights.push_back(0);
    inner.insertItem(inner.count());
    int top = 0;
    for (int i = 0; i < inner.count(); ++i) {
        EXPECT_EQ(inner.item(i)->top, top) << i;
        top += rows.heights.at(size_t(i));
    }
    EXPECT_EQ(inner.height(), 100);
}

TEST_F(List, SelectOutOfRangeSelectsNothingAndTellsNobody) {
    ListView *v = make();
    v->select(1);
    // The valid selection above has reported a click, which would hide whether the calls below
    // report anything.
    rows.events.clear();
    // The index equal to the count is the first invalid one. It clears the selection of row 1
    // without an event.
    v->select(4);
    EXPECT_EQ(v->inner().selected(), -1);
    v->select(-1);
    EXPECT_EQ(v->inner().selected(), -1);
    EXPECT_TRUE(rows.events.empty());
    v->select(3);
    EXPECT_EQ(rows.events, (std::vector<std::pair<int, int>>{{3, Click}}));
}

TEST_F(List, PointerEventsOnRows) {
    ListView *v = make();
    ListViewScrollInner *inner = &v->inner();
    rows.cursor = Qt::PointingHandCursor;
    Pointer::enter(inner);
    Pointer::move(inner, QPoint(5, 15));
    EXPECT_EQ(inner->hovered(), 1);
    EXPECT_EQ(inner->cursor().shape(), Qt::PointingHandCursor);
    // The right button reports a press like the left one, but its release and double click do
    // nothing, as the expected events show.
    Pointer::press(inner, QPoint(5, 15), Qt::RightButton);
    Pointer::release(inner, QPoint(5, 15), Qt::RightButton); // no selection
    Pointer::doubleClick(inner, QPoint(5, 15), Qt::RightButton); // nothing
    EXPECT_EQ(inner->selected(), -1);
    EXPECT_EQ(inner->doubleClicked(), -1);
    // A left release selects the row under it, here row 2, although the last press was on row 1.
    // No move was sent, so the hover stays on row 1, and the painted states below rely on that.
    Pointer::release(inner, QPoint(5, 45));
    EXPECT_EQ(inner->selected(), 2);
    Pointer::contextMenu(inner, QPoint(5, 70));
    EXPECT_EQ(inner->contextItem(), 3);
    const std::vector<std::pair<int, int>> expected = {{1, Hover}, {1, Press}, {2, Click}, {3, ContextMenu}};
    EXPECT_EQ(rows.events, expected);

    paintAll();
    std::map<int, int> states(rows.painted.begin(), rows.painted.end());
    EXPECT_EQ(states[1], ItemStateHover);
    EXPECT_EQ(states[2], ItemStateSelected);
    EXPECT_EQ(states[3], ItemStateContextMenu);

    Pointer::leave(inner);
    EXPECT_EQ(inner->mousePos(), QPoint(-1, -1));
    EXPECT_EQ(inner->cursor().shape(), Qt::ArrowCursor);
    paintAll();
    for (const auto &row : rows.painted) {
        // The state is a set of bits, so the hover bit is tested alone; the selected and context
        // rows keep theirs after the pointer leaves.
        EXPECT_FALSE(row.second & ItemStateHover) << row.first;
    }
}

TEST_F(List, HeaderEventsAndLayout) {
    QWidget header;
    header.resize(200, 30);
    // The header and its spacing have to be set before make(), which builds and loads the view.
    // The scroll area then begins at 30 + 1 = 31 and gets the remaining 269 pixels.
    rows.header = &header;
    rows.spacing = 1;
    ListView *v = make();
    EXPECT_EQ(header.parentWidget(), v);
    EXPECT_EQ(v->scroll().y(), 31);
    EXPECT_EQ(v->scroll().height(), 300 - 30 - 1);

    // Presses and double clicks on the header count for either button, unlike the right double
    // click on a row, but a click needs the left one.
    Pointer::press(v, QPoint(5, 5), Qt::RightButton);
    Pointer::doubleClick(v, QPoint(5, 5), Qt::RightButton);
    Pointer::release(v, QPoint(5, 5), Qt::RightButton); // not a click
    Pointer::release(v, QPoint(5, 5));
    Pointer::press(v, QPoint(5, 200)); // not on the header
    EXPECT_EQ(rows.headerEvents, (std::vector<int>{Press, DoubleClick, Click}));
}

TEST_F(List, PaintsOnlyDirtyRowsAndRowsPresentAfterClearAndInsert) {
    ListView *v = make();
    ListViewScrollInner &inner = v->inner();
    // A dirty rectangle from the middle of row 1 to past the last row.
    rows.painted.clear();
    QPixmap canvas(200, 200);
    // The rectangle covers 25 to 175. Row 0 ends at 10 and is skipped, row 1 spans 10 to 30 and is
    // touched, and the part below 100 holds no rows, so painting must stop at row 3.
    inner.render(&canvas, QPoint(), QRegion(0, 25, 200, 150));
    std::vector<int> indices;
    for (const auto &row : rows.painted) {
        indices.push_back(row.first);
    }
    EXPECT_EQ(indices, (std::vector<int>{1, 2, 3}));

    inner.clear();
    EXPECT_EQ(inner.height(), 0);
    // Set after the clearing and before the insertion, which reads the height of row 0. Index 0
    // equals the count of the empty list, so this is an append.
    rows.heights = {12};
    inner.insertItem(0);
    EXPECT_EQ(inner.height(), 12);
    paintAll();
    ASSERT_EQ(rows.painted.size(), 1u);
    EXPECT_EQ(rows.painted[0].first, 0);
}

} // namespace
