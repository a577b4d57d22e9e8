#pragma once

#include "boxes/abstract_box.h"

class FlatLabel;
class LinkButton;

// The program's logo under its title band, its version, what it is and
// where its source and help are (links that open in the browser), and a
// Done link that closes it; the title bar's About entry opens it.
class AboutBox : public AbstractBox {
    Q_OBJECT

public:
    AboutBox();

    void focusContent() override;

    LinkButton *doneButton() const { return done_; }
    // Where the logo is painted, in the box's coordinates.
    QRect logoRect() const;

protected:
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // Places the labels and Done under the logo; returns the box's height.
    int placeContent();

    FlatLabel *version_;
    FlatLabel *description_;
    LinkButton *done_;
};
