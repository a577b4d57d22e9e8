#pragma once

#include "style/style_records.h"

#include <QPixmap>
#include <QWidget>

// A filled field with one elided line of text: the country picker shows the
// chosen country's name (with a small pointer triangle below it) and
// announces its calling code; the enterprise picker shows the chosen server
// and opens the login screens' server search box when clicked. Both always
// take the default country-input style.
class PickerField : public QWidget {
    Q_OBJECT

public:
    // Elided to the room; repaints only through the callers.
    void setText(const QString &text);
    QString text() const { return text_; }

protected:
    PickerField(QWidget *parent, const QString &text, bool withArrow);

    void enterEvent(QEvent *e) override;
    void leaveEvent(QEvent *e) override;
    void paintEvent(QPaintEvent *e) override;

    const CountryInputStyle st_;
    QPixmap arrow_;
    QRect inner_;
    QRect arrowRect_;
    bool active_ = false;

private:
    QString text_;
};

class CountryInput : public PickerField {
    Q_OBJECT

public:
    // The style argument is not read.
    CountryInput(QWidget *parent, const CountryInputStyle &st);

signals:
    void codeChanged(const QString &code);

public slots:
    // Shows the code's country, "Invalid Country Code" or, for an empty
    // code, the prompt; emits nothing.
    void onChooseCode(const QString &code);
    // False, with the text kept, for a key not in the table.
    bool onChooseCountry(const QString &iso);

protected:
    void mousePressEvent(QMouseEvent *e) override { Q_UNUSED(e); }
    void mouseMoveEvent(QMouseEvent *e) override { Q_UNUSED(e); }
};

class EnterpriseInput : public PickerField {
    Q_OBJECT

public:
    EnterpriseInput(QWidget *parent, const CountryInputStyle &st);

    bool active() const { return active_; }

signals:
    void clicked();
    void enterpriseChanged();
    // The server search box went away.
    void enterpriseBoxCloed();

public slots:
    void onEServerSelected();
    void onEServerSearchsing();

protected:
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
};
