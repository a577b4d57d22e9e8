#include "history_fixture.h"
#include "support/stored_message_view.h"
#include "test_host.h"

#include "dialogs/dialog_time_text.h"
#include "dialogs/dialogs_flags.h"
#include "dialogs/dialogs_inner.h"
#include "app/application.h"
#include "gui/link_button.h"
#include "history/history_helpers.h"
#include "lang/langtext.h"
#include "storage/settingsvalues.h"
#include "style/style_constants.h"
#include "xmpp/model/user.h"
#include "xmpp/store/peerstore.h"
#include "xmpp/velkmanager/grouptopmanager.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>

namespace {

TEST(DialogTimeText, FollowsTheDayTheIsoWeekAndTheYear) {
    const QDate monday(2026, 3, 2);
    const QDate thursday(2026, 3, 5);
    const struct {
        QDateTime when;
        QDate today;
        DialogTimeRow row;
        QString expected;
    } cases[] = {
        {QDateTime(thursday, QTime(9, 7)), thursday, DialogTimeRow::Dialog, QDateTime(thursday, QTime(9, 7)).toString(App::timeFormat())},
        {QDateTime(monday, QTime(23, 59)), thursday, DialogTimeRow::Dialog, "Mon"},
        {QDateTime(monday, QTime(8, 0)), thursday, DialogTimeRow::Message, "Mon"},
        // 30 December opens the ISO week of 1 January.
        {QDateTime(QDate(2025, 12, 30), QTime(8, 0)), QDate(2026, 1, 1), DialogTimeRow::Dialog, "Tue"},
        {QDateTime(QDate(2025, 12, 30), QTime(8, 0)), QDate(2026, 1, 1), DialogTimeRow::Message, "Tue"},
        // An earlier week of the year.
        {QDateTime(QDate(2026, 2, 20), QTime(8, 0)), thursday, DialogTimeRow::Dialog, historyDayLabel(QDate(2026, 2, 20), thursday)},
        {QDateTime(QDate(2026, 2, 20), QTime(8, 0)), thursday, DialogTimeRow::Message, "20.02.26"},
        // The same week number a year apart, and a date after today in the week.
        {QDateTime(QDate(2025, 3, 4), QTime(8, 0)), thursday, DialogTimeRow::Dialog, "4.03.25"},
        {QDateTime(QDate(2026, 3, 7), QTime(8, 0)), thursday, DialogTimeRow::Message, "7.03.26"},
        {QDateTime(), thursday, DialogTimeRow::Dialog, QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dialogTimeText(c.when, c.row, c.today), c.expected) << c.when.toString(Qt::ISODate).toStdString();
    }
}

class RowsTest : public HistoryTest {
protected:
    void SetUp() override {
        HistoryTest::SetUp();
        dialogsLoadedFlag() = false;
        contactsLoadedFlag() = false;
        Local::settings().securityMode = true;
        inner = std::make_unique<DialogsInner>(nullptr, &host);
        inner->resize(kWidth, inner->height());
    }
    void TearDown() override {
        for (DialogRow* row = inner->dialogList().main.begin(); row != inner->dialogList().main.end(); row = row->next) {
            row->history->rows.clear();
        }
        inner.reset();
        HistoryTest::TearDown();
    }

    // The history in the list, with a received message at that time.
    History* listed(const QString& peer, const QDateTime& when, const QString& id) {
        Histories::addNewMessage(stored(id, peer, when), MessageAddMode::Incoming);
        History* history = Histories::find(peer);
        history->rows = inner->dialogList().addToEnd(history);
        inner->relayout();
        return history;
    }
    QImage grab(int height = -1) {
        const int h = height < 0 ? inner->height() : height;
        QImage image(kWidth, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter p(&image);
        inner->paintPart(p, QRegion(0, 0, kWidth, h), false);
        return image;
    }
    // The box of the pixels in `area` that differ from the colour at its
    // top left corner.
    static QRect ink(const QImage& image, const QRect& area) {
        const QRgb bg = image.pixel(area.topLeft());
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                if (image.pixel(x, y) != bg) {
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        return box;
    }
    static int countColour(const QImage& image, const QRect& area, const QColor& colour) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                n += image.pixelColor(x, y) == colour ? 1 : 0;
            }
        }
        return n;
    }
    // Kept in the build folder for a look.
    static void keep(const QImage& image, const char* name) {
        const QString folder = QString::fromLocal8Bit(qgetenv("TVX_BINARY_DIR"));
        if (!folder.isEmpty()) {
            image.save(folder + QLatin1Char('/') + QLatin1String(name));
        }
    }
    static QRect nameLine() { return QRect(68, 10, kWidth - 78, 18); }
    static QRect secondLine() { return QRect(68, 34, kWidth - 78, 20); }

    static constexpr int kWidth = 320;
    TestHost host;
    std::unique_ptr<DialogsInner> inner;
};

TEST_F(RowsTest, AnEmptyListSaysWhyWithTheFlags) {
    const struct {
        bool loaded;
        bool securityOpen;
        const char* text;  // null: nothing written
    } cases[] = {
        {false, true, "Loading.."}, {false, false, "Loading.."}, {true, true, "Your chats will be here"}, {true, false, nullptr},
    };
    for (const auto& c : cases) {
        dialogsLoadedFlag() = c.loaded;
        Local::settings().securityMode = c.securityOpen;
        inner->relayout();
        EXPECT_EQ(inner->height(), 100);
        const QImage image = grab();
        EXPECT_EQ(image.pixelColor(0, 0), dialogsEmptyBg.color());
        const QRect box = ink(image, image.rect());
        if (!c.text) {
            EXPECT_TRUE(box.isEmpty());
            continue;
        }
        const int expected = dialogsEmptyFont->metrics.horizontalAdvance(QString::fromUtf8(c.text));
        EXPECT_NEAR(box.width(), expected, 3) << c.text;
        EXPECT_NEAR(box.center().x(), kWidth / 2, 3) << c.text;
        // Above the centre once loaded: the start-chat link goes below it.
        EXPECT_LT(box.center().y(), c.loaded ? 50 - 2 : 52) << c.text;
    }
}

TEST_F(RowsTest, TheHeightIsTheRowsAndTheStartLinkFollowsTheContacts) {
    dialogsLoadedFlag() = true;
    contactsLoadedFlag() = true;
    inner->relayout();
    const QList<LinkButton*> links = inner->findChildren<LinkButton*>();
    ASSERT_EQ(links.size(), 2);
    EXPECT_FALSE(links[0]->isHidden());
    EXPECT_TRUE(links[1]->isHidden());
    Local::settings().securityMode = false;
    inner->relayout();
    EXPECT_TRUE(links[0]->isHidden());
    EXPECT_FALSE(links[1]->isHidden());

    listed("u2", at(2, 9), "m1");
    listed("u2_1", at(2, 10), "m2");
    EXPECT_EQ(inner->height(), 2 * 62);
    EXPECT_TRUE(links[0]->isHidden());
    EXPECT_TRUE(links[1]->isHidden());
}

TEST_F(RowsTest, ABadgeOf1234ShowsEveryDigitAndShortensTheName) {
    History* history = listed("u2", QDateTime::currentDateTime(), "m1");
    history->setUnreadCount(1234, false);
    const QImage image = grab();
    const QString digits = QStringLiteral("1234");
    const int badgeWidth = historyUnreadBadgeFont->metrics.horizontalAdvance(digits) + 10;
    const QRect badge = ink(image, QRect(200, 10, kWidth - 200, 18));
    EXPECT_EQ(badge.right(), kWidth - 10 - 1);
    EXPECT_NEAR(badge.width(), badgeWidth, 1);
    EXPECT_GT(countColour(image, badge, historyUnreadBadgeBg.color()), 0);

    // A long name stops before the badge with the gap.
    Xmpp::XmppPeerStorage::instance()->user("u2")->setNickname(QStringLiteral("Wolfgang Amadeus Mozart Salieri Haydn Beethoven"));
    const QImage longName = grab();
    keep(longName, "dialogs_badge_row.png");
    const QRect name = ink(longName, QRect(68, 10, kWidth - 68 - badgeWidth - 10 - 10, 18));
    const QRect gap = ink(longName, QRect(kWidth - 10 - badgeWidth - 10, 10, 10, 18));
    EXPECT_FALSE(name.isEmpty());
    EXPECT_TRUE(gap.isEmpty());
}

TEST_F(RowsTest, TheDraftShowsExceptOnTheActiveRow) {
    History* history = listed("u2", QDateTime::currentDateTime(), "m1");
    history->draftText = QStringLiteral("unsent words");
    const QColor red = dialogsDraftColor.color();
    EXPECT_GT(countColour(grab(), secondLine(), red), 0);

    host.active = history->peer();
    const QImage active = grab();
    EXPECT_EQ(countColour(active, secondLine(), red), 0);
    EXPECT_EQ(active.pixelColor(1, 1), dialogsActiveBg.color());
    // The last message's preview and time stand in its place.
    EXPECT_FALSE(ink(active, secondLine()).isEmpty());
}

// What fills a line may be as long as the input takes or a peer picks: the
// row still shows it shortened to its line.
TEST_F(RowsTest, ADraftOrANameOfTensOfThousandsOfCharactersIsShortenedToItsLine) {
    // As long as the message input takes.
    const int length = 65536;
    History* history = listed("u2", QDateTime::currentDateTime(), "m1");
    history->draftText = QStringLiteral("unsent ").repeated(length / 7 + 1).left(length);
    Xmpp::User* user = Xmpp::XmppPeerStorage::instance()->user("u2");
    user->setDepartmentGroup(QStringLiteral("Sales"));
    user->setNickname(QStringLiteral("Wolfgang ").repeated(length / 9 + 1).left(length));
    const QImage image = grab();
    keep(image, "dialogs_long_lines_row.png");
    EXPECT_GT(countColour(image, secondLine(), dialogsDraftColor.color()), 0);
    for (const QRect& line : {nameLine(), secondLine()}) {
        const QRect text = ink(image, line);
        ASSERT_FALSE(text.isEmpty());
        EXPECT_LE(text.right(), kWidth - 10);
    }
}

TEST_F(RowsTest, TheSelfChatIsTheCloudNotebookWithoutAMuteIcon) {
    History* other = listed("u2", QDateTime::currentDateTime().addSecs(-60), "m2");
    // The own chat sorts above every other.
    History* self = Histories::findOrInsert(QStringLiteral("u1001"), 0);
    self->updateSortKey(QDateTime::currentDateTime().addDays(-400), true);
    self->rows = inner->dialogList().addToEnd(self);
    inner->relayout();
    self->peer()->setPushState(false);
    other->peer()->setPushState(false);
    ASSERT_TRUE(self->peer()->isSelf());
    ASSERT_EQ(self->rows.value(QChar(0))->pos, 0);
    const QImage image = grab();
    keep(image, "dialogs_self_row.png");
    // The mute icon before the other's name moves it right by one step.
    const QRect selfName = ink(image, nameLine());
    const QRect otherName = ink(image, nameLine().translated(0, 62));
    EXPECT_LT(selfName.left(), 68 + 5);
    EXPECT_NEAR(selfName.right(), 68 + baseRowNameFont->metrics.horizontalAdvance(langText(lng_my_velk_cloud)), 3);
    EXPECT_NEAR(otherName.right(), 68 + 22 + baseRowNameFont->metrics.horizontalAdvance(QStringLiteral("nick u2")), 3);
}

TEST_F(RowsTest, AGroupsMentionIconTakesOneStepBeforeItsSprite) {
    StoredMessageView view;
    Xmpp::setMessageStore(&view);
    const auto uninstall = qScopeGuard([] { Xmpp::setMessageStore(nullptr); });
    History* group = listed("u2_1", QDateTime::currentDateTime(), "g1");
    Xmpp::Message* mention = messages()->message(QStringLiteral("g1"));
    mention->setChatType(Xmpp::Message::GroupChat);
    mention->setAtNames({QStringLiteral("u1001")});
    GroupTopManager::instance()->onNewMessageReceived(mention);
    ASSERT_EQ(GroupTopManager::instance()->newestTopMessage(group->peerName()), QStringLiteral("g1"));
    const QImage image = grab();
    keep(image, "dialogs_mention_row.png");
    GroupTopManager::instance()->removeTopMessage(group->peerName(), QStringLiteral("g1"));
    // The first step before the name holds the whole icon, above the
    // preview's line and clear of the group sprite that follows.
    const QRect icon = ink(image, QRect(68, 0, 22, secondLine().top()));
    ASSERT_FALSE(icon.isEmpty());
    EXPECT_TRUE(QRect(68, 6, 20, 24).contains(icon))
        << icon.x() << "," << icon.y() << " " << icon.width() << "x" << icon.height();
}

TEST_F(RowsTest, NothingIsPaintedUnderAnotherWindowOrAStickyRowStandsOut) {
    History* history = listed("u2", QDateTime::currentDateTime(), "m1");
    host.overlapped = true;
    EXPECT_EQ(grab().pixelColor(1, 1), QColor(Qt::magenta));
    host.overlapped = false;
    EXPECT_EQ(grab().pixelColor(1, 1), baseRowBgColor.color());
    Xmpp::XmppPeerStorage::instance()->stickToTop(history->peerName(), false);
    EXPECT_EQ(grab().pixelColor(1, 1), historyStickyRowBg.color());
    Xmpp::XmppPeerStorage::instance()->unstickFromTop(history->peerName(), false);
}

}  // namespace
