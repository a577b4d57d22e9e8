// The country and enterprise pickers over the country table.
#include "gui/countries.h"
#include "gui/country_input.h"
#include "gui/gui_hooks.h"
#include "gui_test_support.h"
#include "lang/langtext.h"
#include "style/style_aliases.h"
#include "style_test_support.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Stands in for the login screens' server search box.
class ServerBox : public QWidget {
    Q_OBJECT
signals:
    // On the first signal the field shows the name given by the enterpriseServerName hook, on the
    // second a title text. Each of them also makes the field emit enterpriseChanged.
    void eServerSelected();
    void eServerSearching();
};

// The pickers reach the layer above them through the global hooks, so the fixture counts there how
// often they ask for it to close.
class Pickers : public ::testing::Test {
protected:
    void SetUp() override {
        startGuiAt(k100);
        guiHooks().closeLayer = [this] { ++layerCloses; };
    }
    // The hooks outlive the test while their lambdas capture the fixture and locals of the test
    // body, so they are reset before a later call could reach a dead object.
    void TearDown() override { guiHooks() = GuiHooks(); }
    int layerCloses = 0;
};

TEST_F(Pickers, TheTableHas231RowsAndTheLastRowOfASharedCodeWins) {
    EXPECT_EQ(countriesEnd() - countriesBegin(), 231);
    // Several rows may share one code, and the map keeps the last of them, so the order of the
    // table decides which name a code shows. A longer code such as 1684 has its own key, apart
    // from 1.
    const std::vector<std::pair<QString, QString>> byCode{
        {"1", "USA"}, {"7", "Russian Federation"}, {"599", QString::fromUtf8("Curaçao")},
        {"225", QString::fromUtf8("Côte d'Ivoire")}, {"290", "Saint Helena"}, {"1684", "American Samoa"}};
    for (const auto &[code, name] : byCode) {
        ASSERT_TRUE(countriesByCode().value(code)) << code.toStdString();
        EXPECT_EQ(QString::fromUtf8(countriesByCode().value(code)->name), name);
    }
    EXPECT_EQ(QString::fromLatin1(countriesByISO().value("SH2")->code), "290");
}

TEST_F(Pickers, ChoosingACodeShowsItsCountryAndEmitsNothing) {
    CountryInput input(nullptr, defaultCountryInputStyle);
    EXPECT_EQ(input.text(), langText(lng_country_code));
    QSignalSpy codeChanged(&input, &CountryInput::codeChanged);
    const std::vector<std::pair<QString, QString>> cases{{"1", "USA"},
                                                         {"", langText(lng_country_code)},
                                                         {"999", langText(lng_bad_country_code)},
                                                         {"599", QString::fromUtf8("Curaçao")}};
    for (const auto &[code, shown] : cases) {
        // An empty code brings back the prompt and an unknown one shows the bad code text. Each of
        // the four calls closes the layer, whether or not a country was found.
        input.onChooseCode(code);
        EXPECT_EQ(input.text(), shown) << code.toStdString();
    }
    EXPECT_EQ(codeChanged.size(), 0);
    EXPECT_EQ(layerCloses, 4);
}

TEST_F(Pickers, ChoosingACountryEmitsItsCodeAndAnUnknownKeyChangesNothing) {
    CountryInput input(nullptr, defaultCountryInputStyle);
    QSignalSpy codeChanged(&input, &CountryInput::codeChanged);
    // The key is the ISO one and the signal carries the dialling code: "RU" gives "7". An unknown
    // key returns false and leaves both the text and the code alone.
    EXPECT_TRUE(input.onChooseCountry("RU"));
    EXPECT_EQ(input.text(), "Russian Federation");
    ASSERT_EQ(codeChanged.size(), 1);
    EXPECT_EQ(codeChanged[0][0].toString(), "7");
    EXPECT_FALSE(input.onChooseCountry("XX"));
    EXPECT_EQ(input.text(), "Russian Federation");
    EXPECT_EQ(codeChanged.size(), 1);
    EXPECT_EQ(layerCloses, 2) << "the layer closes even for an unknown key";

    // A text too wide for the field is cut and ends in an ellipsis, which text() returns too.
    input.setText(QString(100, QLatin1Char('W')));
    EXPECT_TRUE(input.text().endsWith(QChar(0x2026)));
    // The pointer triangle hangs below the field in its colour.
    EXPECT_EQ(input.height(), int(defaultCountryInputStyle.height) + defaultCountryInputStyle.ptrSize.height());
    // The field's own rows end at height - 1, so height + 1 is the second row of the triangle.
    const QImage shot = input.grab().toImage();
    EXPECT_EQ(shot.pixelColor(int(countryCodeInput.width / 2), int(defaultCountryInputStyle.height) + 1),
              defaultCountryInputStyle.bgColor.color());
}

TEST_F(Pickers, TheEnterpriseFieldOpensTheServerBoxOnlyOnAClickInside) {
    // Turns null when the box is deleted, so the checks on it tell whether a box exists now.
    QPointer<ServerBox> box;
    int shown = 0;
    guiHooks().createEnterpriseBox = [&] { return box = new ServerBox; };
    // Counts only a layer that shows this very box, so the field has to create the box before
    // showing it.
    guiHooks().showLayer = [&](QWidget *w) { shown += (w == box); };
    guiHooks().enterpriseServerName = [] { return QStringLiteral("Staff server"); };
    EnterpriseInput input(nullptr, defaultCountryInputStyle);
    input.show();
    QSignalSpy clicked(&input, &EnterpriseInput::clicked), changed(&input, &EnterpriseInput::enterpriseChanged),
        closed(&input, &EnterpriseInput::enterpriseBoxCloed);

    Pointer::enter(&input);
    // The widget is taller than the visible field by the triangle's strip. A press in that strip
    // reaches the widget but has to be ignored.
    Pointer::press(&input, QPoint(input.width() - 2, input.height() - 2)); // beside the arrow strip
    EXPECT_EQ(clicked.size(), 0);
    EXPECT_FALSE(box);
    Pointer::press(&input, QPoint(10, 10));
    EXPECT_TRUE(input.active());
    EXPECT_EQ(clicked.size(), 1);
    ASSERT_TRUE(box);
    EXPECT_EQ(shown, 1);

    emit box->eServerSelected();
    EXPECT_EQ(input.text(), "Staff server");
    emit box->eServerSearching();
    EXPECT_EQ(input.text(), langText(lng_velkserver_title));
    EXPECT_EQ(changed.size(), 2);
    // The showLayer hook above only counts and takes no ownership, so the test deletes the box
    // itself. Its destruction is what makes the field report the box as closed.
    delete box;
    EXPECT_EQ(closed.size(), 1);
    Pointer::leave(&input);
    EXPECT_FALSE(input.active());

    CountryInput country(nullptr, defaultCountryInputStyle);
    Pointer::press(&country, QPoint(10, 10));
    EXPECT_FALSE(box) << "the country field does nothing on a click";
}

} // namespace

#include "pickers_test.moc"
