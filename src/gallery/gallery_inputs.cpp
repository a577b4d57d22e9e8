/*
 * Builds two windows of input widgets by hand, without layouts: a running top offset is pushed
 * down by each block, and a state number from 0 to 3 picks the column and the look. The
 * constructors' local addRow lambdas place captions and widgets, while the small functions passed
 * to them create one widget and bring it into its state by sent events or the widget's own calls.
 * In the first window a repeating timer renews the error look of some fields. Its constructor also
 * sets the chat background and the rectangle that paintEvent() later draws into, so both are there
 * before the first paint.
 */
#include "gallery_inputs.h"

#include "app/chat_background.h"
#include "gui/country_input.h"
#include "gui/flat_input.h"
#include "gui/flat_label.h"
#include "gui/flat_textarea.h"
#include "gui/gui_hooks.h"
#include "gui/input_box.h"
#include "gui/masked_input_field.h"
#include "gui/phone_input.h"
#include "gui/scrollable_label.h"
#include "gui/waiting_label.h"
#include "painting/round_rect.h"
#include "painting/scaled.h"
#include "style/style_aliases.h"
#include "style/style_constants.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLabel>
#include <QPainter>

#include <functional>

namespace {

// Indexed by the state number, so the order has to match the tests in the functions given to
// addRow: 1 is focused, 2 is error, 3 is filled.
const char *kColumns[] = {"empty", "focused", "error", "filled"};

// The focus look without taking the one real focus.
void showFocused(QWidget *w) {
    // The event goes straight to the widget and QApplication::focusWidget() stays as it was, so
    // several widgets can look focused at the same time. sendEvent() returns after the event is
    // handled, which is why it can live on the stack.
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(w, &in);
}

// The error look again. Showing an error takes the focus, as the login
// screens want; here the field being typed into gets it back at once.
template <typename Field>
void flashError(Field *field) {
    // Has to be read before showError(), which moves the focus. It is null while no widget of the
    // program has the focus, and then there is nothing to give back.
    QWidget *typing = QApplication::focusWidget();
    field->showError();
    // If the flashing field is itself the one being typed into, it just keeps the focus.
    if (typing && typing != field) {
        typing->setFocus(Qt::OtherFocusReason);
    }
}

} // namespace

InputsGalleryWindow::InputsGalleryWindow() {
    setWindowTitle(QStringLiteral("Toolkit gallery: inputs"));
    setAutoFillBackground(true);
    // palette() gives a copy, so the changed colour counts only once it is set back.
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // Numbers of code 1 in three groups, as the login screens' lookup answers.
    guiHooks().phoneGroupLengths = [](const QString &) { return QVector<int>{1, 3, 3, 4}; };

    // Each kind in a block of two by two states, a caption above each.
    const int left = App::scaled(8), column = App::scaled(240), caption = App::scaled(18);
    // The y where the next block starts. Everything below depends on it, up to the window's final
    // height.
    int top = App::scaled(6);
    // Captures locals by reference, which works because addRow is called only while this
    // constructor runs.
    const auto addRow = [&](const char *title, int height, const std::function<QWidget *(int state)> &make) {
        for (int state = 0; state < 4; ++state) {
            // States 0 and 1 form the upper line, 2 and 3 the lower. With unscaled lengths and a
            // height of 40, state 3 lands at x = 8 + 240 = 248 and y = top + 18 + 40 + 6 = top +
            // 64.
            const int x = left + (state % 2) * column, y = top + (state / 2) * (caption + height + App::scaled(6));
            auto *label = new QLabel(QStringLiteral("%1, %2").arg(QString::fromLatin1(title), kColumns[state]), this);
            label->move(x, y);
            QWidget *w = make(state);
            // A widget keeps its own width up to the column less a gap, and its own height. The
            // height given to addRow only spaces the lines, so it must be no less than the
            // widget's, or the next line overlaps it.
            w->setGeometry(x, y + caption, qMin(w->width(), column - App::scaled(10)), w->height());
        }
        // Two lines and one more gap: with a height of 40 the next block starts 2 * 64 + 6 = 134
        // lower.
        top += 2 * (caption + height + App::scaled(6)) + App::scaled(6);
    };
    addRow("FlatInput", int(introPhoneInput.height), [this](int state) {
        auto *input = new FlatInput(this, introInput, QStringLiteral("Your name"),
                                    state == 3 ? QStringLiteral("Ada Lovelace") : QString());
        if (state == 1) {
            showFocused(input);
        } else if (state == 2) {
            // The input is also the connection's context object, so the connection ends with it
            // and the captured pointer is not used afterwards.
            connect(&flash_, &QTimer::timeout, input, [input] { flashError(input); });
        }
        return input;
    });
    addRow("PhonePartInput", int(introPhoneInput.height), [this](int state) {
        auto *input = new PhonePartInput(this, introPhoneInput);
        input->onChooseCode(QStringLiteral("1"));
        if (state == 1) {
            showFocused(input);
        } else if (state == 2) {
            // Three digits fill just the first group after the code. The filled state below has
            // ten, which are exactly the groups of 3, 3 and 4 that the hook answers after the
            // one-digit code.
            input->addedToNumber(QStringLiteral("555"));
            connect(&flash_, &QTimer::timeout, input, [input] { flashError(input); });
        } else if (state == 3) {
            input->addedToNumber(QStringLiteral("5551234567"));
        }
        return input;
    });
    addRow("MaskedInputField", int(defaultInputFieldStyle.height), [this](int state) {
        auto *field = new MaskedInputField(this, defaultInputFieldStyle, QStringLiteral("Passcode"),
                                           state == 3 ? QStringLiteral("open sesame") : QString());
        field->resize(App::scaled(230), field->height()); // the default style takes its width from the box
        if (state == 1) {
            showFocused(field);
        } else if (state == 2) {
            // The error line shows once the field has the focus; the gallery's
            // active window is the other one.
            field->showError();
            // The error is shown once here and not renewed by flash_, so the focus event has to
            // follow showError().
            showFocused(field);
        }
        return field;
    });
    // The row is taller than the style's height by the pointer's height, so that the pointer has
    // room too.
    addRow("CountryInput", int(defaultCountryInputStyle.height) + defaultCountryInputStyle.ptrSize.height(),
           [this](int state) {
               auto *input = new CountryInput(this, defaultCountryInputStyle);
               if (state == 2) {
                   input->onChooseCode(QStringLiteral("999"));
               } else if (state == 3) {
                   input->onChooseCountry(QStringLiteral("CI"));
               }
               return input;
           });
    addRow("EnterpriseInput", int(defaultCountryInputStyle.height), [this](int state) {
        auto *input = new EnterpriseInput(this, defaultCountryInputStyle);
        if (state == 3) {
            input->setText(QStringLiteral("Staff server"));
        }
        return input;
    });
    // The timer repeats, and its first tick comes one interval after the event loop starts. With a
    // placeholder duration of 200 ms the interval is 460 ms, room for the animation to run twice
    // before the next error.
    flash_.start(2 * int(introInput.placeholderDuration) + 60);

    // The message text area empty and with emoji and a mention chip, and a
    // scrollable label over a long text.
    (new QLabel(QStringLiteral("FlatTextarea, empty and filled"), this))->move(left, top);
    for (int state = 0; state < 2; ++state) {
        auto *area = new FlatTextarea(this, baseTextarea, QStringLiteral("Write a message..."));
        area->setGeometry(left + state * column, top + caption, column - App::scaled(10), App::scaled(40));
        area->setMinHeight(App::scaled(40));
        area->setMaxHeight(App::scaled(80));
        if (state == 1) {
            area->setTextWithoutAnimation(QString::fromUtf8("Lunch at noon \U0001F355\U0001F44D\U0001F3FD ask "));
            // The cursor goes behind "ask " first, so that the mention is inserted at the end of
            // the text and not at its start.
            area->moveCursor(QTextCursor::End);
            area->onMentionHashtagOrBotCommandInsert(QStringLiteral("@ada"), QStringLiteral("ada@staff"));
        }
    }
    top += caption + App::scaled(64);
    (new QLabel(QStringLiteral("ScrollableLabel"), this))->move(left, top);
    auto *scrollable = new ScrollableLabel(this, QString());
    scrollable->setGeometry(left, top + caption, 2 * column - App::scaled(10), App::scaled(60));
    scrollable->setMaxHeight(App::scaled(60));
    scrollable->setMinHeight(App::scaled(30));
    // Twelve lines are far taller than the maximum height of 60, so there is something to scroll.
    QStringList lines;
    for (int i = 1; i <= 12; ++i) {
        lines << QStringLiteral("Line %1 of the terms, shown as plain text <b>as written</b>").arg(i);
    }
    scrollable->setText(lines.join(QLatin1Char('\n')));
    top += caption + App::scaled(70);

    (new QLabel(QStringLiteral("FlatLabel with a link, WaitingLabel"), this))->move(left, top);
    // A copy, so that the changes below don't reach other users of boxAboutLabel.
    TextStyle labelStyle = boxAboutLabel;
    labelStyle.font = baseFont;
    labelStyle.width = 0;
    auto *label = new FlatLabel(this, QStringLiteral("Read the [b]terms[/b] at [a href=\"https://terms.example/\"]terms.example[/a]"),
                                labelStyle, historyMsgInPalette);
    label->move(left, top + caption + App::scaled(4));
    auto *waiting = new WaitingLabel(this, QStringLiteral("Connecting"), 300);
    waiting->move(left + column, top + caption);
    top += caption + App::scaled(34);

    // The patterned chat background as a picture of the user's own, with a
    // service message and a scroll bar in the colours derived from it.
    App::initBackground(1, QImage(styleBackgroundPath), true);
    (new QLabel(QStringLiteral("Chat background"), this))->move(left, top);
    // No widget stands here: paintEvent() draws the band into this rectangle, and the window's
    // height is taken from its bottom edge.
    backgroundRect_ = QRect(left, top + caption, 2 * column - App::scaled(10), App::scaled(56));
    resize(left + 2 * column, backgroundRect_.bottom() + App::scaled(10));
}

void InputsGalleryWindow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    const App::ChatBackground &bg = App::chatBackground();
    // A picture brush tiles, so a small pattern fills the whole band. The tiles start at the
    // window's corner, not at the band's.
    p.fillRect(backgroundRect_, QBrush(bg.picture));
    const QString text = QStringLiteral("Ada joined the group");
    p.setFont(baseServiceFont->font);
    // The text's width and 12 on either side. For a text 130 wide, w is 154 and the pill starts 77
    // left of the centre.
    const int w = baseServiceFont->metrics.horizontalAdvance(text) + 2 * App::scaled(12);
    const int h = baseServiceFont->height + App::scaled(7);
    const QRect pill(backgroundRect_.center().x() - w / 2, backgroundRect_.top() + App::scaled(14), w, h);
    App::paintRoundRect(p, pill.x(), pill.y(), pill.width(), pill.height(), bg.serviceColor.brush(), 2);
    p.setPen(baseServiceColor.pen());
    p.drawText(pill, Qt::AlignCenter, text);
    // In a band 56 high the track is 48 high, with 4 free above and below.
    const QRect track(backgroundRect_.right() - App::scaled(9), backgroundRect_.top() + App::scaled(4),
                      App::scaled(6), backgroundRect_.height() - App::scaled(8));
    p.fillRect(track, bg.scrollColors[1].color());
    // Painted over the track as the bar: the bottom edge moves up by half, so of 48 the upper 24
    // are covered.
    p.fillRect(track.adjusted(0, 0, 0, -track.height() / 2), bg.scrollColors[0].color());
}

InputBoxesGalleryWindow::InputBoxesGalleryWindow() {
    setWindowTitle(QStringLiteral("Toolkit gallery: input boxes"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    const int left = App::scaled(8), column = App::scaled(260), caption = App::scaled(18);
    int top = App::scaled(6);
    // Here the four states stand side by side in one line, so the offset grows by a single caption
    // and height per kind.
    const auto addRow = [&](const char *title, int height, const std::function<InputBox *(int state)> &make) {
        for (int state = 0; state < 4; ++state) {
            const int x = left + state * column;
            auto *label = new QLabel(QStringLiteral("%1, %2").arg(QString::fromLatin1(title), kColumns[state]), this);
            label->move(x, top);
            InputBox *box = make(state);
            box->setGeometry(x, top + caption, column - App::scaled(16), box->height());
            if (state == 1) {
                showFocused(box->inner());
            } else if (state == 2) {
                // Error first, then the focus event, as for the MaskedInputField above. The event
                // goes to inner(), the widget inside the box, not to the box itself.
                box->showError();
                showFocused(box->inner());
            }
        }
        top += caption + height + App::scaled(12);
    };
    addRow("InputArea", App::scaled(60), [this](int state) {
        return new InputArea(this, defaultInputAreaStyle, QStringLiteral("Description"),
                             state == 3 ? QString::fromUtf8("Weekly sync \U0001F4C5\nRoom 4, second floor")
                                        : QString());
    });
    addRow("InputField", int(defaultInputFieldStyle.height), [this](int state) {
        return new InputField(this, defaultInputFieldStyle, QStringLiteral("Group name"),
                              state == 3 ? QString::fromUtf8("Design team \U0001F3A8") : QString());
    });
    resize(left + 4 * column, top);
}
