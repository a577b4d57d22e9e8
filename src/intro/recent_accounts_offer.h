#pragma once

#include <QObject>
#include <QStringList>

class FlatInput;
class QCompleter;

// Offers the accounts signed in here lately under an account field: those
// the typed text begins with while the user types, and all of them when
// Down is pressed in the field. Choosing one puts it in the field as if it
// had been typed. Owned by the field.
class RecentAccountsOffer : public QObject {
    Q_OBJECT

public:
    RecentAccountsOffer(FlatInput* field, const QStringList& accounts);

    QCompleter* completer() const { return completer_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FlatInput* field_;
    QCompleter* completer_;
};
