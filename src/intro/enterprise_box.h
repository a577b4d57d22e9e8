#pragma once

#include "boxes/abstract_box.h"

class BoxButton;
class FlatLabel;
class InputField;
class IntroErrorLine;

namespace Xmpp {
class ServerDiscovery;
}

// The login screens' server search: the user types the deployment name of
// the organisation's server (its ID, domain or address), the discovery host
// is asked for it, and a server it names becomes the program's server: its
// information is filled and the name is stored as the server selection,
// which the next start discovers again. A name the host does not know, or
// no answer, is shown under the field and changes nothing. The layer
// deletes the box when it closes.
class EnterpriseBox : public AbstractBox {
    Q_OBJECT

public:
    EnterpriseBox();
    ~EnterpriseBox() override;

    InputField* field() const { return field_; }
    BoxButton* selectButton() const { return select_; }
    BoxButton* cancelButton() const { return cancel_; }
    QString errorText() const;
    bool searching() const { return searching_; }

    void focusContent() override;

signals:
    // The server information now holds the chosen server.
    void eServerSelected();
    // A search started: the previous choice no longer stands on screen.
    void eServerSearching();

public slots:
    void onSearch();

protected:
    void resizeEvent(QResizeEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void onFound(bool ok);
    void setBusy(bool busy);

    FlatLabel* title_;
    InputField* field_;
    IntroErrorLine* error_;
    BoxButton* select_;
    BoxButton* cancel_;
    Xmpp::ServerDiscovery* discovery_;
    QString searched_;
    bool searching_ = false;
};
