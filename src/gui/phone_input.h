#pragma once

#include "gui/flat_input.h"

#include <QVector>

// The national part of a phone number. The calling code chosen in the
// country picker gives the grouping, which the placeholder shows as a mask;
// the rest of the mask stays visible after the digits typed, and whatever is
// typed or pasted is regrouped.
class PhonePartInput : public FlatInput {
    Q_OBJECT

public:
    PhonePartInput(QWidget *parent, const FlatInputStyle &st);

    const QVector<int> &pattern() const { return pattern_; }

signals:
    // Backspace in the empty field; the field does nothing else with it.
    void voidBackspace(QKeyEvent *e);

public slots:
    void onChooseCode(const QString &code);
    // Puts `added` in front of the text and regroups.
    void addedToNumber(const QString &added);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void correctValue(const QString &was, QString &now) override;

private:
    QVector<int> pattern_;
};
