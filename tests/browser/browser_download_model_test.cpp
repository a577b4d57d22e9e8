// The download history's tree (run with TZ fixed to UTC+8): day groups,
// order inside a day, the derived texts and icons, and the model's indexes.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFont>
#include <QFontMetrics>
#include <QTest>

#include "browser/browser_pixmaps.h"
#include "browser/browser_style.h"
#include "browser/download_model.h"

namespace {

// The text carries no offset, so Qt reads it as local time and the result follows the fixed TZ:
// "2026-03-02T10:00:00" at UTC+8 is 02:00 UTC, 1772416800000 ms.
quint64 localMs(const char* text) {
    return quint64(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate).toMSecsSinceEpoch());
}

// The key goes in twice, since updateFromJson ignores an object whose key differs from the item's
// own. The item comes back without a parent; the tests hand it to addFile and do not delete it
// themselves.
ModelItemFile* file(const QString& key, quint64 created, quint64 updated, const QString& name = QStringLiteral("a.txt")) {
    auto* item = new ModelItemFile(key);
    // JSON numbers are doubles. Millisecond times near 1.8e12 lie far below 2^53, so they survive
    // the conversion exactly.
    item->updateFromJson(QJsonObject{{"key", key}, {"name", name}, {"createTime", double(created)},
                                     {"updateTime", double(updated)}});
    return item;
}

// Pass a day group here, not the root: the cast to ModelItemFile is unchecked, and the root's
// children are day groups.
QStringList keysOf(const ModelItemBase* group) {
    QStringList keys;
    for (const ModelItemBase* child : group->childItems()) {
        keys << static_cast<const ModelItemFile*>(child)->key();
    }
    return keys;
}

// Creation time picks the day, update time the place inside it. c1 (23:59) and c2 (00:01) are
// created two minutes apart yet fall on different days, and b1, added first, ends third on its day
// because its update time of 100 is below the 300 of b2 and b3.
TEST(DownloadModel, FilesGoUnderTheirLocalDayNewestFirst) {
    BrowserStyle::initFor(96, 1.0);
    // The root is declared before the model that gets its address, so it is destroyed after the
    // model.
    ModelItemRoot root;
    DownloadFileModel model(&root);
    model.addFile(file("b1", localMs("2026-03-02T10:00:00"), 100));
    model.addFile(file("c1", localMs("2026-03-01T23:59:00"), 100));
    model.addFile(file("a1", localMs("2026-03-03T00:01:00"), 100));
    model.addFile(file("b2", localMs("2026-03-02T12:00:00"), 300));
    model.addFile(file("b3", localMs("2026-03-02T13:00:00"), 300));
    model.addFile(file("c2", localMs("2026-03-02T00:01:00"), 50));
    ASSERT_EQ(model.rowCount(), 3);
    QStringList days;
    for (const ModelItemBase* group : root.childItems()) {
        // A group's time is the local midnight that starts its day, which is why each text ends in
        // 00:00.
        days << QDateTime::fromMSecsSinceEpoch(qint64(group->time())).toString(QStringLiteral("MM-dd HH:mm"));
    }
    EXPECT_EQ(days, QStringList({"03-03 00:00", "03-02 00:00", "03-01 00:00"}));
    // Newest change first; an equal time goes after the ones already there.
    EXPECT_EQ(keysOf(root.childItems()[1]), QStringList({"b2", "b3", "b1", "c2"}));
    EXPECT_EQ(keysOf(root.childItems()[2]), QStringList({"c1"}));
}

// Units step by 1024 and stop at GB, so 5 * 2^40 bytes read 5120.0 GB. The one decimal is cut, not
// rounded: 10239 / 1024 is 9.999 and shows as 9.9 KB.
TEST(DownloadModel, SizeTexts) {
    const struct { quint64 bytes; const char* text; } cases[] = {
        {0, "0.0 B"}, {500, "500.0 B"}, {1023, "1023.0 B"}, {1024, "1.0 KB"}, {10239, "9.9 KB"},
        {10240, "10.0 KB"}, {64948616, "61.9 MB"}, {5ULL << 40, "5120.0 GB"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatFileSize(c.bytes), QString::fromLatin1(c.text)) << c.bytes;
    }
}

TEST(DownloadModel, ProgressTexts) {
    ModelItemFile item(QStringLiteral("k"));
    // No size text before a size differing from the first 0 arrives.
    item.setFileSize(0);
    EXPECT_TRUE(item.sizeText().isEmpty());
    item.setDownloadOffset(10);
    // With a size of 0 there is nothing to divide by, so an offset of 10 gives no percentage.
    EXPECT_TRUE(item.percentText().isEmpty());
    item.setFileSize(200);
    EXPECT_EQ(item.sizeText(), QStringLiteral("200.0 B"));
    // An offset past the size is held at 100 %: 250 of 200 would be 125. The 85 after it checks
    // that a smaller offset is taken too and the text does not stick at its highest value.
    const struct { quint64 offset; const char* text; } cases[] = {{1, "0.5 %"}, {199, "99.5 %"}, {250, "100 %"},
                                                                 {85, "42.5 %"}};
    for (const auto& c : cases) {
        item.setDownloadOffset(c.offset);
        EXPECT_EQ(item.percentText(), QString::fromLatin1(c.text)) << c.offset;
    }
    // Sizes beyond 32 bits.
    item.setFileSize(6ULL << 30);
    // 6 * 2^30 does not fit 32 bits. Cut to them it would be 2 * 2^30, and 3 GB of that would read
    // 100 % where 50 % is right.
    item.setDownloadOffset(3ULL << 30);
    EXPECT_EQ(item.percentText(), QStringLiteral("50 %"));
    // A text already shown follows a later size.
    EXPECT_EQ(item.sizeText(), QStringLiteral("6.0 GB"));
    // The same call with 0 on the new item left the text empty, because 0 was already its size.
    // Here 0 replaces 6 GB, so it counts as a change and is shown.
    item.setFileSize(0);
    EXPECT_EQ(item.sizeText(), QStringLiteral("0.0 B"));
}

// The kept end is the last five characters, "e.pdf" for the long name, so the file type stays
// readable. A name of fewer than five characters comes back whole even at width 1.
TEST(DownloadModel, ShortenedNamesKeepTheirEnd) {
    BrowserStyle::initFor(96, 1.0);
    const QFontMetrics metrics(BrowserStyle::appFont());
    ModelItemFile item(QStringLiteral("k"));
    item.setName(QStringLiteral("abcd"));
    EXPECT_EQ(item.elidedName(1, metrics), QStringLiteral("abcd"));
    item.setName(QStringLiteral("a quarterly report with a long name.pdf"));
    const QString full = item.name();
    EXPECT_EQ(item.elidedName(2000, metrics), full);
    for (int width : {60, 120, 200}) {
        const QString shown = item.elidedName(width, metrics);
        EXPECT_TRUE(shown.endsWith(QStringLiteral("...") + full.right(5))) << qPrintable(shown);
        EXPECT_LT(shown.size(), full.size());
        // The three dots may stick out beyond the asked width, so the limit is the width plus
        // their own advance.
        EXPECT_LE(metrics.horizontalAdvance(shown), width + metrics.horizontalAdvance(QStringLiteral("...")));
    }
    item.setName(QStringLiteral("12345"));
    // Five characters are exactly the kept end: the dots go in front although no character is
    // dropped, and the text grows from 5 to 8 characters.
    EXPECT_EQ(item.elidedName(1, metrics), QStringLiteral("...12345"));
}

// A row that changes width, font and name keeps what it measured only for
// the same name and font: each answer is the one a fresh item gives.
TEST(DownloadModel, ShortenedNamesAcrossWidthsFontsAndNames) {
    BrowserStyle::initFor(96, 1.0);
    QFont large = BrowserStyle::appFont();
    large.setPixelSize(22);
    const QFontMetrics small(BrowserStyle::appFont());
    const QFontMetrics big(large);
    ModelItemFile kept(QStringLiteral("k"));
    // Set here and again in the loop's first round, so setting an unchanged name is covered as
    // well.
    kept.setName(QStringLiteral("quarterly report of the department with appendix.pdf"));
    for (const QString& name : {QStringLiteral("quarterly report of the department with appendix.pdf"),
                                QStringLiteral("WWWWWWWWWW iiiiiiiiii WWWWWWWWWW.docx")}) {
        kept.setName(name);
        // Coming back to the small font after the big one catches measures kept from the wrong
        // font.
        for (const QFontMetrics* metrics : {&small, &big, &small}) {
            // The widths jump up and down, hold the close pair 90 and 91, and repeat 250, so an
            // answer kept for one width and wrongly reused for another would differ from the fresh
            // item's.
            for (int width : {400, 90, 250, 91, 30, 250}) {
                ModelItemFile fresh(QStringLiteral("f"));
                fresh.setName(name);
                EXPECT_EQ(kept.elidedName(width, *metrics), fresh.elidedName(width, *metrics))
                    << qPrintable(name) << " " << width;
            }
        }
    }
}

// The last extension decides, so x.tar.gz counts as gz. Case matters: x.PDF gets the Other icon,
// while a.pdf further down gets the Pdf one.
TEST(DownloadModel, IconsFollowTheNameAndAMissingFinishedFile) {
    BrowserStyle::initFor(96, 1.0);
    BrowserPixmaps& pixmaps = BrowserPixmaps::instance();
    // QPixmap has no comparison of its own. Copies that share their data have equal cache keys, so
    // this tells whether both came from the same stored picture.
    auto same = [](const QPixmap& a, const QPixmap& b) { return a.cacheKey() == b.cacheKey(); };
    const struct { const char* name; FileIconKind kind; } cases[] = {
        {"x.PDF", FileIconKind::Other}, {"x.jpeg", FileIconKind::Other}, {"x.tar.gz", FileIconKind::Rar},
        {"x.pptx", FileIconKind::Ppt},  {"x.log", FileIconKind::Docu},   {"x.mp4", FileIconKind::Video}};
    for (const auto& c : cases) {
        EXPECT_TRUE(same(fileTypeOfName(QString::fromLatin1(c.name)), pixmaps.fileIcon(c.kind, false))) << c.name;
    }
    ModelItemFile failed(QStringLiteral("f"));
    failed.setName(QStringLiteral("a.pdf"));
    // Status 3 is a failed download. Its file is expected to be missing, so the plain icon stays;
    // the variant for a missing file needs status 2, finished, as in the second item.
    failed.setStatus(3);
    failed.setFileExists(false);
    EXPECT_TRUE(same(failed.icon(), pixmaps.fileIcon(FileIconKind::Pdf, false)));
    ModelItemFile done(QStringLiteral("d"));
    done.setName(QStringLiteral("a.pdf"));
    done.setStatus(2);
    done.setFileExists(false);
    EXPECT_TRUE(same(done.icon(), pixmaps.fileIcon(FileIconKind::Pdf, true)));
}

// An object for k2 leaves the k1 item untouched. With the right key each field is judged by its
// JSON type: a size may come as the string "4096", but the string "2" does not set the status and
// "yes" does not count as true.
TEST(DownloadModel, JsonOfAnotherKeyOrTypeChangesLittle) {
    ModelItemFile item(QStringLiteral("k1"));
    item.updateFromJson(QJsonObject{{"key", "k2"}, {"name", "x.txt"}});
    EXPECT_TRUE(item.name().isEmpty());
    item.updateFromJson(QJsonObject{{"key", "k1"}, {"fileSize", "4096"}, {"status", "2"}, {"fileExists", "yes"}});
    EXPECT_EQ(item.fileSize(), 4096u);
    EXPECT_EQ(item.status(), 0);
    EXPECT_FALSE(item.fileExists());
}

TEST(DownloadModel, IndexesAndRemoval) {
    ModelItemRoot root;
    DownloadFileModel model(&root);
    ModelItemFile* a = file("a", localMs("2026-03-02T10:00:00"), 2);
    // b is created later than a but has the older update time, 1 against 2, so it takes row 1
    // under the day they share.
    ModelItemFile* b = file("b", localMs("2026-03-02T11:00:00"), 1);
    model.addFile(a);
    model.addFile(b);
    const QModelIndex day = model.index(0, 0);
    ASSERT_TRUE(day.isValid());
    // Day groups are top-level rows, so their parent is the invalid index; the root itself has no
    // index either.
    EXPECT_FALSE(model.parent(day).isValid());
    EXPECT_FALSE(model.index(1, 0).isValid());
    EXPECT_EQ(model.rowCount(day), 2);
    const QModelIndex second = model.index(1, 0, day);
    EXPECT_EQ(second.internalPointer(), b);
    // Index equality compares row, column, internal pointer and model, so parent() has to rebuild
    // exactly what index() gave.
    EXPECT_EQ(model.parent(second), day);
    EXPECT_EQ(model.rowCount(second), 0);
    EXPECT_EQ(model.indexOf(b), second);
    EXPECT_FALSE(model.indexOf(&root).isValid());
    // Rows are enabled but not selectable, and data() has no display text for them.
    EXPECT_EQ(model.flags(second), Qt::ItemIsEnabled);
    EXPECT_FALSE(model.data(second).isValid());
    EXPECT_TRUE(static_cast<ModelItemBase*>(day.internalPointer())->isLastChild(b));
    // a and b must not be used after this call.
    EXPECT_TRUE(model.removeRows(0, 2, day));
    EXPECT_EQ(model.rowCount(day), 0);
    // removeRows leaves the emptied day in place, so the day index is still good to ask; dropping
    // an empty day is a separate step.
    EXPECT_EQ(model.rowCount(), 1);
    // Runs the event loop, so that work the removal may have posted is done while model and root
    // still exist.
    QTest::qWait(10);
    ModelItemRoot none;
    // A model without a root stays empty: adding null is ignored and removing rows reports false.
    DownloadFileModel empty(nullptr);
    empty.addFile(nullptr);
    EXPECT_EQ(empty.rowCount(), 0);
    EXPECT_FALSE(empty.removeRows(0, 1));
}

}  // namespace
