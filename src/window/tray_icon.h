#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <QVector>

#include <functional>
#include <memory>

// The icon in the system tray with its tool tip and balloons. The window
// talks to this face only, so that a desktop without a tray host (and a
// test) can stand in another.
class TrayIcon : public QObject {
    Q_OBJECT

public:
    virtual void setIcon(const QIcon &icon) = 0;
    virtual void setToolTip(const QString &text) = 0;
    virtual QString toolTip() const = 0;
    virtual void show() = 0;
    virtual void showMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                             int timeoutMs) = 0;
    // Where the icon is on the screen; empty when nobody can tell.
    virtual QRect geometry() const = 0;

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);
    void messageClicked();
};

// The desktop's own tray.
class SystemTrayIcon : public TrayIcon {
public:
    SystemTrayIcon();

    void setIcon(const QIcon &icon) override { icon_.setIcon(icon); }
    void setToolTip(const QString &text) override { icon_.setToolTip(text); }
    QString toolTip() const override { return icon_.toolTip(); }
    void show() override { icon_.show(); }
    void showMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                     int timeoutMs) override {
        icon_.showMessage(title, text, icon, timeoutMs);
    }
    QRect geometry() const override { return icon_.geometry(); }

private:
    QSystemTrayIcon icon_;
};

// A tray that keeps what it was given: the icon, the tool tip and every
// balloon; clicks come from its owner.
class RecordingTrayIcon : public TrayIcon {
public:
    struct Balloon {
        QString title;
        QString text;
        QSystemTrayIcon::MessageIcon icon;
        int timeoutMs;
    };

    void setIcon(const QIcon &icon) override { icon_ = icon; }
    void setToolTip(const QString &text) override { toolTip_ = text; }
    QString toolTip() const override { return toolTip_; }
    void show() override { shown_ = true; }
    void showMessage(const QString &title, const QString &text, QSystemTrayIcon::MessageIcon icon,
                     int timeoutMs) override {
        balloons_.append({title, text, icon, timeoutMs});
    }
    QRect geometry() const override { return QRect(); }

    const QIcon &icon() const { return icon_; }
    bool shown() const { return shown_; }
    QVector<Balloon> takeBalloons() {
        QVector<Balloon> result;
        result.swap(balloons_);
        return result;
    }
    void click(QSystemTrayIcon::ActivationReason reason) { emit activated(reason); }
    void clickBalloon() { emit messageClicked(); }

private:
    QIcon icon_;
    QString toolTip_;
    bool shown_ = false;
    QVector<Balloon> balloons_;
};

// The desktop's tray when it has one, else none, or what the factory set
// here makes (tests set a recording tray where the screen has no tray host).
std::unique_ptr<TrayIcon> makeTrayIcon();
void setTrayIconFactory(std::function<std::unique_ptr<TrayIcon>()> factory);
