#pragma once

#include <QString>

#include "gui/animation.h"
#include "gui/kwidget.h"

class FlatButton;
class FlatLabel;
class IntroWidget;

// The one-line refusal under a step's button: it fades in when a text is
// shown and out when cleared.
class IntroErrorLine : public KWidget, public Animated {
    Q_OBJECT

public:
    explicit IntroErrorLine(QWidget* parent);
    ~IntroErrorLine() override;

    void showText(const QString& text);
    QString text() const { return text_; }
    bool step(double ms) override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QString text_;
    anim::fvalue opacity_;
};

// One step of the login page: a header, a description, the step's own
// fields, its submit button at the style's button top and the error line
// below it. The page shows one step at a time and moves between them.
class IntroStep : public KWidget {
    Q_OBJECT

public:
    IntroStep(IntroWidget* page, const QString& header, const QString& description, const QString& submitText);

    // Fills what the step shows of the page's account, before it shows.
    virtual void prepare() {}
    // Gives the focus to the step's first empty field.
    virtual void activate() = 0;
    // Whether the page shows its back button on this step.
    virtual bool hasBack() const { return true; }

    QString errorText() const;
    FlatButton* submitButton() const { return submit_; }

public slots:
    virtual void onSubmit() = 0;

protected:
    void showError(const QString& text);
    void clearError();
    // Fields and buttons follow whether a sign-in runs.
    virtual void setBusy(bool busy);
    void setDescription(const QString& text);
    void setHeader(const QString& text);
    // Below the error line: where a step puts its links.
    int errorBottom() const;
    // The top of the row that ends right above the button, for a row of
    // that height, with rowsBelow rows of rowHeight and skip between.
    static int rowTopAboveButton(int height, int rowsBelow = 0, int rowHeight = 0, int skip = 0);
    // The left edge that centres a field of that width.
    int centredLeft(int width) const;

    IntroWidget* page() const { return page_; }
    // The step the page shows now.
    bool isCurrent() const;
    // A refusal of the page's sign-in shows on the step that shows.
    void showRefusalsHere();
    // A click that changes the step puts another step's button under the
    // pointer, where a double click's second press lands: on the step's
    // buttons and links only the first press of a double click acts.
    void actOnFirstPressOnly(QWidget* button);
    bool eventFilter(QObject* watched, QEvent* e) override;

    void paintEvent(QPaintEvent* e) override;

private:
    IntroWidget* page_;
    QString header_;
    FlatLabel* description_;
    FlatButton* submit_;
    IntroErrorLine* error_;
};
