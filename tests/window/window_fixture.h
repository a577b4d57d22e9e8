#pragma once

#include "app/window_pages.h"
#include "gui_test_support.h"
#include "window/kwindow.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QWidget>

#include <memory>

// A page that records what the window asks of it.
class RecordingPage : public QWidget, public App::WindowPage {
public:
    RecordingPage(QWidget *parent, QString name, QStringList *log) : QWidget(parent), name_(name), log_(log) {}
    QWidget *pageWidget() override { return this; }
    void slideIn(const QPixmap &previous, bool back) override {
        log_->append(name_ + (back ? " slides back" : " slides in") + (previous.isNull() ? "" : " over a picture"));
    }
    void stopAnimation() override {}
    void setInnerFocus() override { log_->append(name_ + " focus"); }
    void nextStep() override { log_->append(name_ + " next"); }

private:
    QString name_;
    QStringList *log_;
};

// A title bar whose left 40 pixels are a system button and the rest caption.
class RecordingTitle : public QWidget, public App::WindowTitle {
public:
    RecordingTitle(QWidget *parent, QStringList *log) : QWidget(parent), log_(log) {}
    QWidget *titleWidget() override { return this; }
    int hitTest(const QPoint &p) const override { return !rect().contains(p) ? 0 : p.x() < 40 ? 2 : 4; }
    void updateButtons() override { log_->append("title buttons"); }
    void updateUnreadBadge() override { log_->append("title badge"); }

private:
    QStringList *log_;
};

// A window with recording pages and title bar on a hand-driven clock, at
// the interface scale the test asks for.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { start(1); }
    void TearDown() override;

    void start(int scale);
    QStringList takeLog();

    // Off: the window's own plain title bar.
    bool recordingTitle_ = true;
    QStringList log_;
    std::unique_ptr<ManualClock> clock_;
    std::unique_ptr<KWindow> window_;
};
