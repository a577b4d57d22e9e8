#include "intro/recent_accounts_offer.h"

#include "gui/flat_input.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QKeyEvent>

RecentAccountsOffer::RecentAccountsOffer(FlatInput* field, const QStringList& accounts)
    : QObject(field), field_(field), completer_(new QCompleter(accounts, this)) {
    completer_->setCaseSensitivity(Qt::CaseInsensitive);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    field_->setCompleter(completer_);
    completer_->popup()->setFont(field_->font());
    // The completer writes the account it shows into the field itself,
    // which the field's placeholder does not follow on its own.
    connect(field_, &QLineEdit::textChanged, this, [this] { field_->updatePlaceholder(); });
    field_->installEventFilter(this);
}

bool RecentAccountsOffer::eventFilter(QObject* watched, QEvent* event) {
    if (watched != field_ || event->type() != QEvent::KeyPress || completer_->popup()->isVisible() ||
        field_->isReadOnly()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Down || key->modifiers() != Qt::NoModifier ||
        completer_->model()->rowCount() == 0) {
        return false;
    }
    // The whole list below what is typed, so that an account can be picked
    // without remembering how it begins.
    completer_->setCompletionPrefix(QString());
    completer_->complete();
    return true;
}
