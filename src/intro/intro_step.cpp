#include "intro/intro_step.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>

#include "gui/flat_button.h"
#include "gui/flat_label.h"
#include "intro/intro_widget.h"
#include "intro/sign_in.h"
#include "style/style_constants.h"

IntroErrorLine::IntroErrorLine(QWidget* parent) : KWidget(parent) {
    resize(int(introErrorWidth), int(introErrorHeight));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

IntroErrorLine::~IntroErrorLine() = default;

void IntroErrorLine::showText(const QString& text) {
    if (!text.isEmpty()) {
        text_ = text;
    }
    opacity_.start(text.isEmpty() ? 0. : 1.);
    animationStart(this);
    if (!animating()) {
        // No animation manager: the end state at once.
        opacity_.finish();
    }
    if (text.isEmpty() && !animating()) {
        text_.clear();
    }
    update();
}

bool IntroErrorLine::step(double ms) {
    const bool more = stepValues(ms, introErrorDuration, introErrorTransition, opacity_);
    if (!more && opacity_.current <= 0.) {
        text_.clear();
    }
    update();
    return more;
}

void IntroErrorLine::paintEvent(QPaintEvent*) {
    if (text_.isEmpty() || opacity_.current <= 0.) {
        return;
    }
    QPainter p(this);
    p.setOpacity(opacity_.current);
    p.setFont(introErrorFont->font);
    p.setPen(introErrorFg.pen());
    p.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, text_);
}

IntroStep::IntroStep(IntroWidget* page, const QString& header, const QString& description,
                     const QString& submitText)
    : KWidget(page), page_(page), header_(header),
      description_(new FlatLabel(this, description, introDescriptionLabel, introTextStyle)),
      submit_(new FlatButton(this, submitText, introSubmitButton)), error_(new IntroErrorLine(this)) {
    // As wide as the header, so that a description line of its width fits.
    const int width = std::max({introStepSize.width(), int(introErrorWidth), introHeaderSize.width()});
    const int height = int(introButtonTop) + submit_->height() + int(introErrorSkip) + int(introErrorHeight) +
                       int(introFieldSkip) + int(introTextStyle.lineHeight);
    resize(width, height);
    setDescription(description);
    submit_->move(centredLeft(submit_->width()), int(introButtonTop));
    error_->move(centredLeft(error_->width()), submit_->y() + submit_->height() + int(introErrorSkip));
    actOnFirstPressOnly(submit_);
    connect(submit_, &FlatButton::clicked, this, [this] {
        if (!(submit_->getState() & Button::StateDisabled)) {
            onSubmit();
        }
    });
}

QString IntroStep::errorText() const {
    return error_->text();
}

void IntroStep::showError(const QString& text) {
    error_->showText(text);
}

void IntroStep::clearError() {
    error_->showText(QString());
}

void IntroStep::setBusy(bool busy) {
    submit_->setDisabled(busy);
}

void IntroStep::setDescription(const QString& text) {
    description_->setRichText(text);
    description_->move(centredLeft(description_->width()), introHeaderSize.height());
}

bool IntroStep::isCurrent() const {
    return page_->stepWidget(page_->currentStep()) == this;
}

void IntroStep::showRefusalsHere() {
    connect(&page_->signIn(), &SignIn::failed, this, [this](const QString& text) {
        if (isCurrent()) {
            setBusy(false);
            showError(text);
            activate();
        }
    });
}

void IntroStep::actOnFirstPressOnly(QWidget* button) {
    button->installEventFilter(this);
}

bool IntroStep::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    return KWidget::eventFilter(watched, e);
}

void IntroStep::setHeader(const QString& text) {
    header_ = text;
    update();
}

int IntroStep::errorBottom() const {
    return error_->y() + error_->height();
}

int IntroStep::rowTopAboveButton(int height, int rowsBelow, int rowHeight, int skip) {
    return int(introButtonTop) - int(introFieldSkip) - height - rowsBelow * (rowHeight + skip);
}

int IntroStep::centredLeft(int width) const {
    return (this->width() - width) / 2;
}

void IntroStep::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setFont(introHeaderFont->font);
    p.setPen(introHeaderFg.pen());
    const QRect header((width() - introHeaderSize.width()) / 2, 0, introHeaderSize.width(), introHeaderSize.height());
    p.drawText(header, Qt::AlignHCenter | Qt::AlignBottom, header_);
}
