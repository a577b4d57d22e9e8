// The general boxes on a real X screen, each in the main window's dimmed
// layer at 100 % and 200 %: pictures in the build folder for a person to
// look at, and the property box typed into and submitted with xdotool.
#include "app/media_setup.h"
#include "boxes/about_box.h"
#include "boxes/background_box.h"
#include "boxes/category_rows.h"
#include "boxes/select_category_box.h"
#include "boxes/application_inform_box.h"
#include "boxes/category_name_boxes.h"
#include "boxes/channel_top_article_box.h"
#include "boxes/workspace_box.h"
#include "boxes/change_password_box.h"
#include "boxes/confirm_link_box.h"
#include "boxes/download_path_box.h"
#include "boxes/group_info_box.h"
#include "boxes/simple_fold_list_box.h"
#include "boxes/simple_list_box.h"
#include "boxes/label_chosen_box.h"
#include "boxes/members_read_box.h"
#include "boxes/passcode_box.h"
#include "boxes/photo_crop_box.h"
#include "boxes/photo_send_preview_box.h"
#include "boxes/organization_public_peer_box.h"
#include "boxes/public_user_select_box.h"
#include "boxes/profile_editor_boxes.h"
#include "boxes/subscriptions_box.h"
#include "boxes/property_set_box.h"
#include "boxes/qr_code_box.h"
#include "boxes/upgrade_boxes.h"
#include "boxes/waiting_box.h"
#include "gui/flat_input.h"
#include "lang/langtext.h"
#include "support/test_environment.h"
#include "style/style_constants.h"
#include "support/xdotool.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The picture is opaque and wider than tall, and its colour changes from corner to corner, so a
// stretched or shifted crop can be seen in the saved pictures.
QImage samplePicture() {
    QImage image(800, 450, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient gradient(0, 0, 800, 450);
    gradient.setColorAt(0, QColor(0x3f, 0x72, 0x97));
    gradient.setColorAt(1, QColor(0xf4, 0xa2, 0x61));
    p.fillRect(image.rect(), gradient);
    return image;
}

// Category rows as the notebook's column would hand them over: a name and a
// count in brackets, one row per 40 pixels.
class PaintedCategory : public CategoryRow {
public:
    // The top given here is only a start value: the list sets it again in relayoutFrom() after
    // each change to its rows.
    PaintedCategory(quint64 id, QString name, int top) : id_(id), name_(std::move(name)), top_(top) {}
    quint64 id() const override { return id_; }
    int top() const override { return top_; }
    int height() const override { return int(boxCategoryRowHeight); }
    // The copy constructor carries id, name, top and width over, so a clone keeps its old place
    // until the list that takes it lays it out.
    std::unique_ptr<CategoryRow> clone() const override { return std::make_unique<PaintedCategory>(*this); }
    // Painting starts at y 0 whatever top_ holds, so the caller has to move the painter to the row
    // first. The third argument, the selected state, is ignored: such a row looks like any other.
    void paint(QPainter &p, bool hovered, bool) const override {
        if (hovered) {
            p.fillRect(0, 0, width_, height(), baseListOverBgColor.brush());
        }
        p.setPen(baseRowNameColor->pen);
        p.setFont(baseListNameFont->font);
        // The text starts at 18 and ends 5 pixels before the right edge: at a width of 200 the
        // rectangle is 177 wide and runs from 18 to 195. The count is made from the id, so id 3
        // reads "Travel (9)".
        p.drawText(QRect(18, 0, width_ - 23, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   name_ + QStringLiteral(" (%1)").arg(id_ * 3));
    }

    quint64 id_;
    QString name_;
    int top_;
    // Stays 0 until the list's setWidth() runs. Before that the hover fill covers nothing and the
    // text rectangle has a negative width.
    int width_ = 0;
};

// Owns its rows and keeps them in the order they were added, without sorting them or looking for
// equal ids. The default list holds five rows whose ids equal their indexes, which the mouse test
// below relies on when it expects id 3 from row 3.
class PaintedCategories : public CategoryRowList {
public:
    PaintedCategories() {
        const char *names[] = {"Default", "Favourites", "Receipts", "Travel", "Ideas"};
        for (quint64 i = 0; i < 5; ++i) {
            rows_.push_back(std::make_unique<PaintedCategory>(i, QString::fromLatin1(names[i]), 0));
        }
        relayoutFrom(0);
    }
    std::unique_ptr<CategoryRowList> makeEmpty() const override {
        auto empty = std::make_unique<PaintedCategories>();
        // The default constructor has just filled the list with the five sample rows, so they must
        // go, or a list built from copies would show them twice.
        empty->rows_.clear();
        return empty;
    }
    int size() const override { return int(rows_.size()); }
    // There is no range check: the index must lie between 0 and size() - 1.
    const CategoryRow *rowAt(int index) const override { return rows_[size_t(index)].get(); }
    void insert(std::unique_ptr<CategoryRow> row) override {
        // The cast holds only for rows that are PaintedCategory objects, such as clones of this
        // list's own rows. release() gives up ownership and the new unique_ptr in rows_ takes it.
        rows_.emplace_back(static_cast<PaintedCategory *>(row.release()));
        relayoutFrom(0);
    }
    const CategoryRow *categoryAt(const QPoint &point) override {
        // Only y counts, and all rows have the same height, so a division finds the row. With rows
        // of 40 pixels, y 130 gives index 3, while y 200 gives 5, past the last of five rows, and
        // so null.
        const int index = point.y() / int(boxCategoryRowHeight);
        return index >= 0 && index < size() ? rows_[size_t(index)].get() : nullptr;
    }
    // The start index is ignored and each top is computed anew from its position, so the result
    // doesn't depend on what the tops held before.
    void relayoutFrom(int) override {
        for (size_t i = 0; i < rows_.size(); ++i) {
            rows_[i]->top_ = int(i) * int(boxCategoryRowHeight);
        }
    }
    void setWidth(int width) override {
        for (auto &row : rows_) {
            row->width_ = width;
        }
    }
    int totalHeight() override { return size() * int(boxCategoryRowHeight); }

private:
    std::vector<std::unique_ptr<PaintedCategory>> rows_;
};

// Runs only where there is a real X server, since the pictures are read from the screen and
// xdotool sends its input through the server.
class BoxScreens : public WindowTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) {
            // GTEST_SKIP returns from SetUp(), so on another platform the base class never sets
            // its window up and the test body doesn't run.
            GTEST_SKIP() << "needs a real X screen";
        }
        // Set before the base SetUp(), so the value is already in place when that runs.
        recordingTitle_ = false;
        WindowTest::SetUp();
    }

    QImage picture(const QString &name, int scale) {
        // Reads the window's pixels from the screen instead of asking the widgets to paint, so the
        // picture holds the layer and its dimming as shown. It also means the window must be
        // exposed and its animation finished before this is called.
        const QPixmap shot = window_->screen()->grabWindow(window_->winId());
        const QString path =
            TestEnvironment::binaryDir() + QStringLiteral("/boxes-%1-%2.png").arg(name).arg(scale == 1 ? 100 : 200);
        // A picture that can't be saved fails the test but doesn't stop it, so the remaining boxes
        // are still shown.
        EXPECT_TRUE(shot.save(path)) << path.toStdString();
        return shot.toImage();
    }
};

// Holds a factory and not a finished box, because the table is walked once per scale and each pass
// needs a new box, made after start() has set that scale.
struct Shown {
    // Becomes part of the picture's file name, so two entries with the same name would overwrite
    // each other's picture.
    const char *name;
    std::function<LayeredWidget *()> make;
};

TEST_F(BoxScreens, EachBoxShowsInTheLayerAndTheEditorTakesTypedText) {
    const Shown boxes[] = {
        {"property", [] {
             return new PropertySetBox(QStringLiteral("Change Group Name"), QStringLiteral("input your group name"),
                                       QStringLiteral("Launch team"), {});
         }},
        {"alias", [] { return new SetUserAliasBox(QStringLiteral("u1002"), QStringLiteral("Bruno")); }},
        {"nickname", [] { return new ChangeSelfNicknameBox(QStringLiteral("Aurora"), QStringLiteral("u1001")); }},
        {"join-group", [] { return new JoinGroupBox(QStringLiteral("u2002_7")); }},
        {"subscribe-user", [] { return new SubscribeUserBox(QStringLiteral("u2002")); }},
        {"department-group", [] { return new SetDepartmentGroupBox(QStringLiteral("Platform"), {}); }},
        {"public-peers", [] { return new OrganizationPublicPeerBox; }},
        {"channels", [] { return new ChannelBox; }},
        {"password", [] { return new ChangePasswordBox; }},
        {"download-path", [] { return new DownloadPathBox; }},
        {"waiting", [] { return new WaitingBox; }},
        {"qr-code", [] { return new QRCodeBox(QStringLiteral("https://tarno.test/profile/u1001"), false); }},
        {"photo-preview", [] { return new PhotoSendPreviewBox(samplePicture(), {}); }},
        {"photo-crop", [] { return new PhotoCropBox(samplePicture(), QStringLiteral("u1001_1"), true); }},
        {"passcode", [] { return new PasscodeBox; }},
        {"category-create", [] { return new CreateVelkCloudCategoryBox({}, {}); }},
        {"category-rename", [] { return new RenameVelkCloudCategoryBox(QStringLiteral("Receipts"), 7, {}, {}); }},
        {"about", [] { return new AboutBox; }},
        {"upgrade", [] { return new UpgradeBox(QString(), [] {}); }},
        {"force-upgrade", [] { return new ForceUpgradeBox; }},
        {"labels", [] {
             // Static, so the list outlives this call and the box made from it; the passes at both
             // scales share it.
             static QStringList labels{QStringLiteral("Design"), QStringLiteral("On call")};
             return new LabelChosenBox(labels);
         }},
        {"read-status", [] {
             QStringList read, unread;
             // Every third member goes to the unread list: u3000, u3003 and so on up to u3027,
             // which makes 10 unread and 20 read.
             for (int i = 0; i < 30; ++i) {
                 (i % 3 ? read : unread) << QStringLiteral("u%1").arg(3000 + i);
             }
             return new MembersReadGroupMessageBox(QStringLiteral("Launch team"), 0, unread, read);
         }},
        {"new-group", [] { return new GroupInfoBox(GroupInfoBox::GroupKind); }},
        {"public-people-picker", [] { return new PublicUserSelectBox(PublicUserSelectBox::CreateGroup); }},
        {"groups", [] {
             return new SimpleFoldListBox({QStringLiteral("u1001_1"), QStringLiteral("u1001_8"),
                                           QStringLiteral("u2002_7")});
         }},
        {"new-owner", [] {
             return new SimpleListBox(langText(lng_profile_transfer_group_owner),
                                      {QStringLiteral("u1002"), QStringLiteral("u1003"), QStringLiteral("u2001")},
                                      QStringLiteral("u1001_1"));
         }},
        {"applications", [] { return new ApplicationInformBox; }},
        {"background", [] { return new BackgroundBox; }},
        {"select-category", [] {
             // Static for the same reason as the labels: the column has to be there for as long as
             // the box may use it.
             static PaintedCategories categories;
             return new SelectCategoryBox(categories, {});
         }},
        {"confirm-link", [] { return new ConfirmLinkBox(QStringLiteral("https://tarno.test/a?next=<b>x</b>")); }},
    };
    // These values select a scale and are not factors: picture() names the files of 1 with 100 and
    // those of 4 with 200.
    for (int scale : {1, 4}) {
        start(scale);
        // The gallery makes its thumbnails for the scale it first shows at.
        App::wallPapers().clear();
        clock_.reset();
        // Lives for one pass of the loop, so each scale runs its animations under a manager of its
        // own.
        AnimationManager manager;
        window_->setupMain(false);
        window_->activate();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        for (const Shown &shown : boxes) {
            LayeredWidget *box = shown.make();
            window_->showLayer(box);
            // qWait keeps the event loop running, so the layer can finish appearing. A box that is
            // still fading in would let the dimmed window through and miss the exact white checked
            // below.
            QTest::qWait(400);
            const QImage image = picture(QString::fromLatin1(shown.name), scale);
            // The box itself is white over the dimmed window.
            EXPECT_EQ(image.pixel(box->x() + 2, box->y() + box->height() - 2), qRgb(255, 255, 255)) << shown.name;
            window_->hideLayer(true);
            QTest::qWait(50);
        }

        // The two windows of their own, without a session: their empty state.
        for (QWidget *own : std::initializer_list<QWidget *>{new WorkspaceBox(QStringLiteral("Workspace")),
                                                            new ChannelTopArticleBox}) {
            // These windows are made without a parent and never enter the layer, so the unique_ptr
            // deletes them, also when the assertion below leaves the test early.
            std::unique_ptr<QWidget> window(own);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QTest::qWait(200);
            // The loop sees both only as QWidget, so the cast tells which window it has and which
            // file name belongs to it.
            const QString name = qobject_cast<WorkspaceBox *>(own) ? QStringLiteral("workspace")
                                                                   : QStringLiteral("top-articles");
            EXPECT_TRUE(window->grab().save(TestEnvironment::binaryDir() +
                                            QStringLiteral("/boxes-%1-%2.png").arg(name).arg(scale == 1 ? 100 : 200)));
        }

        // The category chooser under the real mouse: the row it rests on
        // is drawn hovered, a click hands its id on and the layer closes.
        static PaintedCategories categories;
        QList<quint64> chosen;
        auto *chooser = new SelectCategoryBox(categories, [&](quint64 id) { chosen << id; });
        window_->showLayer(chooser);
        QTest::qWait(400);
        // xdotool works in screen coordinates, so the row's centre is mapped from the list. This
        // comes after the wait, once the box has reached its final place.
        const QPoint row = chooser->list()->mapToGlobal(chooser->rowRect(3).center());
        ASSERT_TRUE(xdotool({"mousemove", QString::number(row.x()), QString::number(row.y())}));
        // The pointer move travels through the X server and comes back as an event, so the hovered
        // row is painted only some time after the command ends.
        QTest::qWait(200);
        picture(QStringLiteral("select-category-hovered"), scale);
        ASSERT_TRUE(xdotool({"click", "1"}));
        // The click arrives just as late, hence the polling for up to five seconds instead of a
        // check at once.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !chosen.isEmpty(); }, 5000));
        EXPECT_EQ(chosen, QList<quint64>{3});
        // The callback refers to chosen, a local of this pass, so the layer should be gone before
        // that variable is.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window_->layer(); }, 5000));

        // Typed with the keyboard into the property box, submitted with
        // Enter: with no session the box says the service is down.
        auto *box = new PropertySetBox(QStringLiteral("Change Group Name"), QStringLiteral("input your group name"),
                                       QString(), {});
        window_->showLayer(box);
        QTest::qWait(400);
        const QPoint field = box->field()->mapToGlobal(box->field()->rect().center());
        // The click gives the field the keyboard focus, which the keys sent next depend on.
        ASSERT_TRUE(xdotool({"mousemove", QString::number(field.x()), QString::number(field.y())}));
        ASSERT_TRUE(xdotool({"click", "1"}));
        ASSERT_TRUE(xdotool({"type", "--delay", "20", "Team A"}));
        // Return may only follow once the whole text has arrived, since submitting earlier would
        // send a part such as "Tea".
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->text() == QStringLiteral("Team A"); }, 5000))
            << box->text().toStdString();
        ASSERT_TRUE(xdotool({"key", "Return"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !box->errorText().isEmpty(); }, 5000));
        EXPECT_EQ(box->errorText(), langText(lng_velk_error_server_tiemout));
        // The error text is set before it is painted, so the picture waits a little longer.
        QTest::qWait(200);
        picture(QStringLiteral("property-typed"), scale);
        // The failed submission leaves the box open, so it's closed by hand before the next scale
        // starts.
        window_->hideLayer(true);
        QTest::qWait(50);
    }
}

}  // namespace
