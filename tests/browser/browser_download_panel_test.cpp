// The download history panel: list and progress replies matched by their
// keys, polling driven tick by tick, removals and restarts; and its rows,
// painted into a picture at 100 % and 150 % and pressed on their links.
#include <gtest/gtest.h>

#include <QCursor>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/download_model.h"
#include "browser/download_panel.h"

namespace {

const quint64 kDay1 = 1772416800000ULL;  // 2026-03-02 10:00 at UTC+8
// Exactly 24 hours earlier, thus 10:00 on the day before. The tests add at most a few seconds to
// either value, so no file slips over midnight.
const quint64 kDay0 = kDay1 - 86400000ULL;

// The update time equals the creation time, so one number sets both the day and the place in it.
// The default size of 200 makes an offset of 200 read 100 %.
QJsonObject entry(const QString& key, int status, quint64 created, quint64 size = 200, quint64 offset = 0,
                  bool exists = true, const QString& name = QStringLiteral("report.pdf")) {
    return QJsonObject{{"key", key},           {"name", name},     {"createTime", double(created)},
                       {"updateTime", double(created)}, {"fileSize", double(size)}, {"status", status},
                       {"downloadOffset", double(offset)}, {"fileExists", exists}};
}

// Two kinds of key meet here: the outer one names the request being answered, while each entry in
// data has the key of its file.
QByteArray reply(const QString& key, const QJsonArray& data) {
    return QJsonDocument(QJsonObject{{"key", key}, {"data", data}}).toJson(QJsonDocument::Compact);
}

// The tree fetches nothing itself: it emits a request signal with a new key and waits for a reply
// carrying that key. The fixture plays the other side by recording the keys and calling the reply
// slots. offsetKeys and offsetFiles grow together, so the same position in both belongs to one
// request.
class PanelTest : public ::testing::Test
{
protected:
    void SetUp() override {
        BrowserStyle::initFor(96, 1.0);
        tree = std::make_unique<DownloadFileTree>();
        QObject::connect(tree.get(), &DownloadFileTree::requestFileList, [this](const QString& k) { listKeys << k; });
        QObject::connect(tree.get(), &DownloadFileTree::requestFileDownloadOffsetList,
                         [this](const QString& k, const QStringList& files) {
                             offsetKeys << k;
                             offsetFiles << files;
                         });
    }
    // Refreshes and answers with the entries.
    void list(const QJsonArray& data) {
        // The signal is delivered directly, inside refresh(), so listKeys.last() is already the
        // awaited key on the next line.
        tree->refresh();
        tree->onRequestFileList(reply(listKeys.last(), data));
    }

    std::unique_ptr<DownloadFileTree> tree;
    QStringList listKeys;
    QStringList offsetKeys;
    QList<QStringList> offsetFiles;
};

TEST_F(PanelTest, OnlyTheAwaitedListReplyCounts) {
    EXPECT_FALSE(tree->showsList());
    tree->refresh();
    // The second refresh replaces the awaited key, so the reply to the first one, with file a,
    // must be dropped.
    tree->refresh();
    ASSERT_EQ(listKeys.size(), 2);
    EXPECT_NE(listKeys[0], listKeys[1]);
    tree->onRequestFileList(reply(listKeys[0], {entry("a", 2, kDay1)}));
    EXPECT_EQ(tree->itemCount(), 0);
    // Unreadable bytes must not use up the awaited key, or the good reply after them would be
    // refused.
    tree->onRequestFileList("not json");
    tree->onRequestFileList(reply(listKeys[1], {entry("b", 2, kDay1)}));
    EXPECT_EQ(tree->itemCount(), 1);
    EXPECT_TRUE(tree->showsList());
    // Applied once: the same reply again finds no awaited key.
    tree->onRequestFileList(reply(listKeys[1], {entry("c", 2, kDay1)}));
    EXPECT_EQ(tree->itemCount(), 1);
}

// The order of days and files in the tree, as "day: keys".
QStringList treeOrder(DownloadFileModel* model) {
    // Reads through the model's indexes, as a view does, not through the items' child lists. The
    // day is printed as its time in milliseconds, so two trees compare equal only if their days
    // match too.
    QStringList order;
    for (int day = 0; day < model->rowCount(); ++day) {
        const QModelIndex dayIndex = model->index(day, 0);
        QStringList keys;
        for (int row = 0; row < model->rowCount(dayIndex); ++row) {
            keys << static_cast<ModelItemFile*>(model->index(row, 0, dayIndex).internalPointer())->key();
        }
        order << QString::number(static_cast<ModelItemBase*>(dayIndex.internalPointer())->time()) + ": " +
                     keys.join(',');
    }
    return order;
}

// A list applied to an empty history goes in at once; the tree is the one
// a file-by-file placement gives, out-of-order days, equal times and a key
// listed twice included, and files added afterwards still find their day.
TEST_F(PanelTest, AListIntoAnEmptyHistoryPlacesFilesAsOneByOne) {
    // Day 1 gets d (+9), a and c (+5 each, in listed order) and f (+2); day 0 gets b (+7) and e
    // (+1). The second b entry carries a day 1 creation time, yet it updates the item where it
    // stands and does not move it to the other day.
    QJsonArray data{entry("a", 2, kDay1 + 5), entry("b", 2, kDay0 + 7), entry("c", 2, kDay1 + 5),
                    entry("d", 2, kDay1 + 9), entry("e", 2, kDay0 + 1), entry("b", 3, kDay1 + 20),
                    entry("f", 2, kDay1 + 2)};
    // The reference tree: the same entries, placed one at a time with addFile.
    ModelItemRoot root;
    DownloadFileModel expected(&root);
    QMap<QString, ModelItemFile*> known;
    for (const QJsonValue& value : data) {
        const QString key = value.toObject().value("key").toString();
        // A repeated key updates the item made for it; a second item under the same key would make
        // seven files out of six keys.
        if (!known.contains(key)) {
            known[key] = new ModelItemFile(key);
            known[key]->updateFromJson(value.toObject());
            expected.addFile(known[key]);
        } else {
            known[key]->updateFromJson(value.toObject());
        }
    }
    list(data);
    EXPECT_EQ(treeOrder(tree->fileModel()), treeOrder(&expected));
    const QStringList order = treeOrder(tree->fileModel());
    ASSERT_EQ(order.size(), 2);
    // The day's number in front is left out of the check, as the comparison with the reference has
    // already covered it.
    EXPECT_TRUE(order[0].endsWith(": d,a,c,f")) << order[0].toStdString();
    EXPECT_TRUE(order[1].endsWith(": b,e")) << order[1].toStdString();
    // 3 comes from the second b entry, so the later of two entries for a key wins.
    EXPECT_EQ(tree->item("b")->status(), 3);
    // The key index finds every file it took in, in whatever order.
    EXPECT_EQ(tree->itemCount(), 6);
    for (const QString& key : known.keys()) {
        ASSERT_NE(tree->item(key), nullptr) << key.toStdString();
        EXPECT_EQ(tree->item(key)->key(), key);
    }

    // A further list adds to the history and leaves earlier files in place. h (+30) goes ahead of
    // d (+9), and g (+3) lands between b and e (+1).
    list({entry("g", 2, kDay0 + 3), entry("h", 2, kDay1 + 30)});
    auto* g = new ModelItemFile("g");
    g->updateFromJson(entry("g", 2, kDay0 + 3));
    expected.addFile(g);
    auto* h = new ModelItemFile("h");
    h->updateFromJson(entry("h", 2, kDay1 + 30));
    expected.addFile(h);
    EXPECT_EQ(treeOrder(tree->fileModel()), treeOrder(&expected));
    // With the days joined by a bar, one pattern can check both. The bar is escaped there because
    // it means "or" in a regular expression, and ".*" skips the second day's number.
    const QString after = treeOrder(tree->fileModel()).join('|');
    EXPECT_TRUE(after.contains(QRegularExpression(": h,d,a,c,f\\|.*: b,g,e$"))) << after.toStdString();
}

// Status 1 is a running download and 2 a finished one, so k3 is left out of the request.
TEST_F(PanelTest, RunningDownloadsArePolledAndRepolledWhenUnanswered) {
    list({entry("k2", 1, kDay1), entry("k1", 1, kDay1), entry("k3", 2, kDay1)});
    EXPECT_TRUE(tree->isPolling());
    tree->pollTick();
    ASSERT_EQ(offsetFiles.size(), 1);
    // The keys are asked for in sorted order, although k2 was listed first.
    EXPECT_EQ(offsetFiles[0], QStringList({"k1", "k2"}));
    // Tick 1 sent the request and ticks 2 to 4 wait for its answer. Tick 5, after the loop, gives
    // up on it and asks again under a new key.
    for (int tick = 0; tick < 3; ++tick) {
        tree->pollTick();
    }
    EXPECT_EQ(offsetFiles.size(), 1);
    tree->pollTick();
    ASSERT_EQ(offsetFiles.size(), 2);
    EXPECT_NE(offsetKeys[0], offsetKeys[1]);
    // The older key's reply no longer counts; the awaited one does.
    tree->onRequestFileDownloadOffset(reply(offsetKeys[0], {entry("k1", 2, kDay1, 200, 200)}));
    // The late reply said status 2; still seeing 1 shows that it was not applied.
    EXPECT_EQ(tree->item("k1")->status(), 1);
    // Progress entries are partial: k1 keeps the size of 200 from the list, so offset 200 gives
    // 100 %. The unknown key zz must not create a file, hence the count of 3 afterwards.
    tree->onRequestFileDownloadOffset(
        reply(offsetKeys[1], {QJsonObject{{"key", "k1"}, {"status", 2}, {"downloadOffset", 200}},
                              QJsonObject{{"key", "k2"}, {"status", 2}}, QJsonObject{{"key", "zz"}, {"status", 1}}}));
    EXPECT_EQ(tree->item("k1")->percentText(), QStringLiteral("100 %"));
    EXPECT_EQ(tree->itemCount(), 3);
    // This tick finds nothing running, so it stops the polling and sends no request.
    tree->pollTick();
    EXPECT_FALSE(tree->isPolling());
    EXPECT_EQ(offsetFiles.size(), 2);
}

// a and b share day 1 and c is alone on day 0. Taking a leaves its day because of b, while taking
// c takes the whole day row along, which removeRows on the model alone does not do.
TEST_F(PanelTest, RemovalsKeepOrDropTheirDay) {
    list({entry("a", 2, kDay1), entry("b", 2, kDay1 + 1000), entry("c", 2, kDay0)});
    ASSERT_EQ(tree->fileModel()->rowCount(), 2);
    tree->onRemoveHistoryResponse(QJsonDocument(QJsonObject{{"key", "x"}, {"fileKey", "a"}}).toJson());
    EXPECT_EQ(tree->fileModel()->rowCount(), 2);
    tree->onRemoveHistoryResponse(QJsonDocument(QJsonObject{{"key", "x"}, {"fileKey", "c"}}).toJson());
    EXPECT_EQ(tree->fileModel()->rowCount(), 1);
    tree->onRemoveHistoryResponse(QJsonDocument(QJsonObject{{"key", "x"}, {"fileKey", "nope"}}).toJson());
    // A response without the outer key is ignored although its file exists, so b is still there
    // for the last removal. The outer key's value is not matched with a request: "x" was never
    // handed out.
    tree->onRemoveHistoryResponse(QJsonDocument(QJsonObject{{"fileKey", "b"}}).toJson());
    EXPECT_TRUE(tree->showsList());
    tree->onRemoveHistoryResponse(QJsonDocument(QJsonObject{{"key", "x"}, {"fileKey", "b"}}).toJson());
    EXPECT_FALSE(tree->showsList());
    EXPECT_EQ(tree->itemCount(), 0);
    // Lets posted work from the removals run while the tree still exists.
    QTest::qWait(10);
}

TEST_F(PanelTest, RemoveAllAndRestart) {
    list({entry("a", 3, kDay1), entry("b", 2, kDay0)});
    // Neither file is running, so one tick ends any polling before the restarts are tried.
    tree->pollTick();
    EXPECT_FALSE(tree->isPolling());
    // A restart of an unknown file changes nothing and must not start the polling.
    tree->onRestartDownloadResponse(QJsonDocument(QJsonObject{{"key", "r"}, {"fileKey", "zz"}}).toJson());
    EXPECT_FALSE(tree->isPolling());
    // A known file goes from failed (3) back to running (1), and the polling has to start with it,
    // or its progress would never be asked for.
    tree->onRestartDownloadResponse(QJsonDocument(QJsonObject{{"key", "r"}, {"fileKey", "a"}}).toJson());
    EXPECT_EQ(tree->item("a")->status(), 1);
    EXPECT_TRUE(tree->isPolling());
    // Here too the key is not compared with a request. Files, day rows and the list view must go
    // together.
    tree->onRemoveAllHistoryResponse(QJsonDocument(QJsonObject{{"key", "anything"}, {"data", QJsonArray()}}).toJson());
    EXPECT_EQ(tree->itemCount(), 0);
    EXPECT_EQ(tree->fileModel()->rowCount(), 0);
    EXPECT_FALSE(tree->showsList());
    QTest::qWait(10);
}

// The signal's first argument is a new request key of 32 characters, the second the file's key.
// The foot's button is clicked as a widget, so its connection to the signal is covered too.
TEST_F(PanelTest, RowActionsCarryFreshKeys) {
    QSignalSpy redownload(tree.get(), &DownloadFileTree::redownloadFile);
    QSignalSpy clear(tree.get(), &DownloadFileTree::removeAllDownloadFile);
    tree->onRedownloadFile(QStringLiteral("f1"));
    QTest::mouseClick(tree->foot()->button(), Qt::LeftButton);
    ASSERT_EQ(redownload.count(), 1);
    EXPECT_EQ(redownload.at(0).at(1).toString(), QStringLiteral("f1"));
    EXPECT_EQ(redownload.at(0).at(0).toString().size(), 32);
    EXPECT_EQ(clear.count(), 1);
}

// The rows of a shown history, at a scale.
class RowsTest : public ::testing::TestWithParam<double>
{
protected:
    // The parameter is the DPI and must be set before the tree is built, as the sizes below are
    // scaled by it.
    void SetUp() override {
        BrowserStyle::initFor(GetParam(), 1.0);
        tree = std::make_unique<DownloadFileTree>();
        QObject::connect(tree.get(), &DownloadFileTree::requestFileList, [this](const QString& k) { key = k; });
        // The height leaves room for four rows of s(120) each, so the rows the tests press and
        // measure are in sight without scrolling.
        tree->resize(s(420), s(900));
        tree->refresh();
        // Day 1: a finished download, a running one at 100 %; day 0: a
        // failed one and one whose file is gone.
        tree->onRequestFileList(reply(key, {entry("done", 2, kDay1 + 2000), entry("run", 1, kDay1 + 1000, 200, 200),
                                            entry("fail", 3, kDay0 + 2000), entry("gone", 2, kDay0 + 1000, 200, 0, false)}));
        tree->show();
        // Layout and the first paint run in the event loop; row rectangles and pictures are taken
        // after it.
        QTest::qWait(20);
        view = tree->treeView();
    }
    int s(int n) const { return BrowserStyle::scaled(n); }
    // Gives viewport coordinates, the same that picture() and the mouse events use. The key must
    // be in the tree.
    QRect rowOf(const QString& fileKey) const {
        return view->visualRect(tree->fileModel()->indexOf(tree->item(fileKey)));
    }
    QImage picture() const { return view->viewport()->grab().toImage(); }
    // The box inside a row's margins. Of a row s(120) high, s(40) is left: 40 pixels at 100 %, 60
    // of 180 at 150 %.
    QRect content(const QRect& row) const { return row.adjusted(s(58), s(40), -s(58), -s(40)); }
    // Link widths depend on this font, so its size has to stay equal to the one the rows are
    // painted with.
    QFontMetrics metrics() const {
        QFont font = BrowserStyle::appFont();
        font.setPixelSize(s(14));
        return QFontMetrics(font);
    }
    // Repeats the row's layout: the text ends s(5) before the content's right edge and is centred
    // in its height. Moving the link in the painting code means moving it here, or the presses
    // miss.
    QRect link(const QRect& row, const QString& text) const {
        const QRect c = content(row);
        const int w = metrics().horizontalAdvance(text);
        return QRect(c.right() - s(5) - w, c.top() + (c.height() - metrics().height()) / 2, w, metrics().height());
    }
    // A point s(6) inside the icon's corner, so that it hits at either scale.
    QPoint removeIcon(const QRect& row) const { return QPoint(row.right() - s(58) - s(6), row.top() + s(14) + s(6)); }

    std::unique_ptr<DownloadFileTree> tree;
    TreeView* view = nullptr;
    QString key;
};

// Counts pixels of the two bar colours along one line through the row's middle. At 100 % of the
// download no track colour may be left, and the fill must follow the scale: 148 to 162 pixels at
// 96 DPI, 223 to 242 at 144.
TEST_P(RowsTest, TheBarOfAFinishedRunFillsTheScaledTrack) {
    const QRect row = rowOf("run");
    ASSERT_EQ(row.height(), s(120));
    const QImage image = picture();
    const int middle = content(row).top() + content(row).height() / 2;
    int fill = 0;
    int track = 0;
    for (int x = row.left(); x <= row.right(); ++x) {
        const QColor c = image.pixelColor(x, middle);
        fill += c == QColor(108, 165, 209) ? 1 : 0;
        track += c == QColor(194, 194, 194) ? 1 : 0;
    }
    EXPECT_GE(fill, s(150) - 2);
    EXPECT_LE(fill, s(150) + s(10) + 2);
    EXPECT_EQ(track, 0);
}

TEST_P(RowsTest, SeparatorsAndUnderline) {
    const QImage image = picture();
    const QColor separator(226, 226, 226);
    const QRect run = rowOf("run");
    const QRect gone = rowOf("gone");
    const QRect done = rowOf("done");
    // The newest day's last file has no line before the older day; the very
    // last file keeps its line; others have theirs.
    EXPECT_NE(image.pixelColor(content(run).left() + 4, run.bottom()), separator);
    // The bottom of a QRect is its last pixel row still inside, which is where the line is drawn.
    // The 4 pixels step in from the line's start.
    EXPECT_EQ(image.pixelColor(content(gone).left() + 4, gone.bottom()), separator);
    EXPECT_EQ(image.pixelColor(content(done).left() + 4, done.bottom()), separator);

    // The link of a finished file underlines under the pointer.
    const QRect box = link(done, BrowserStyle::webFileOpenInFolderText());
    // An underline is a pixel row that is dark over more than nine tenths of the link's width;
    // letters leave gaps and stay below that. For a link 100 pixels wide, 91 dark pixels are
    // needed.
    auto underlined = [&](const QImage& picture) {
        for (int y = box.top(); y <= box.bottom(); ++y) {
            int grey = 0;
            for (int x = box.left(); x < box.right(); ++x) {
                grey += qGray(picture.pixel(x, y)) < 200 ? 1 : 0;
            }
            if (grey > box.width() * 9 / 10) {
                return true;
            }
        }
        return false;
    };
    EXPECT_FALSE(underlined(image));
    // Moves the real pointer, then asks for a repaint and waits for it, since a picture taken
    // earlier would not show the change.
    QCursor::setPos(view->viewport()->mapToGlobal(box.center()));
    view->viewport()->update();
    QTest::qWait(20);
    EXPECT_TRUE(underlined(picture()));
}

TEST_P(RowsTest, PressesOnLinks) {
    QSignalSpy open(tree.get(), &DownloadFileTree::openFileFoler);
    QSignalSpy again(tree.get(), &DownloadFileTree::redownloadFile);
    QSignalSpy remove(tree.get(), &DownloadFileTree::removeDownloadFile);
    QWidget* port = view->viewport();
    // A right press on the remove icon does nothing.
    QTest::mousePress(port, Qt::RightButton, Qt::NoModifier, removeIcon(rowOf("run")));
    EXPECT_EQ(remove.count(), 0);
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, removeIcon(rowOf("run")));
    ASSERT_EQ(remove.count(), 1);
    // Removing, like downloading again, sends a request key first and the file's key second.
    // Opening the folder has the file's key as its first argument.
    EXPECT_EQ(remove.at(0).at(1).toString(), QStringLiteral("run"));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier,
                      link(rowOf("done"), BrowserStyle::webFileOpenInFolderText()).center());
    ASSERT_EQ(open.count(), 1);
    EXPECT_EQ(open.at(0).at(0).toString(), QStringLiteral("done"));
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier,
                      link(rowOf("fail"), BrowserStyle::webFileRedownloadText()).center());
    ASSERT_EQ(again.count(), 1);
    EXPECT_EQ(again.at(0).at(1).toString(), QStringLiteral("fail"));
    // A missing file's row has no link where a finished file's would be.
    const QPoint where = link(rowOf("gone"), BrowserStyle::webFileOpenInFolderText()).center();
    QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, where);
    EXPECT_EQ(open.count(), 1);
    QMouseEvent move(QEvent::MouseMove, where, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the viewport, so the handler has run when the call returns and the cursor
    // can be read at once.
    QApplication::sendEvent(port, &move);
    EXPECT_EQ(view->cursor().shape(), Qt::ArrowCursor);
    const QPoint overLink = link(rowOf("done"), BrowserStyle::webFileOpenInFolderText()).center();
    QMouseEvent moveOver(QEvent::MouseMove, overLink, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(port, &moveOver);
    // The hand over a real link shows that the arrow checked before was a decision, not a cursor
    // that never changes.
    EXPECT_EQ(view->cursor().shape(), Qt::PointingHandCursor);
}

TEST_P(RowsTest, ADoubleClickOnALinkActsOnce) {
    QSignalSpy open(tree.get(), &DownloadFileTree::openFileFoler);
    QSignalSpy again(tree.get(), &DownloadFileTree::redownloadFile);
    QSignalSpy remove(tree.get(), &DownloadFileTree::removeDownloadFile);
    QWidget* port = view->viewport();
    // As the system delivers one: the second press comes as a double click.
    const auto doubleClick = [port](const QPoint& at) {
        // The first press is the one that acts. If the double click were handled as another press,
        // each count below would be 2, and a file would be requested twice.
        QTest::mousePress(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseDClick(port, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(port, Qt::LeftButton, Qt::NoModifier, at);
    };
    doubleClick(link(rowOf("done"), BrowserStyle::webFileOpenInFolderText()).center());
    doubleClick(link(rowOf("fail"), BrowserStyle::webFileRedownloadText()).center());
    doubleClick(removeIcon(rowOf("run")));
    EXPECT_EQ(open.count(), 1);
    EXPECT_EQ(again.count(), 1);
    EXPECT_EQ(remove.count(), 1);
}

// 96 DPI is 100 % and 144 is 150 %, so each row test runs at both scales.
INSTANTIATE_TEST_SUITE_P(Scales, RowsTest, ::testing::Values(96.0, 144.0));

}  // namespace
