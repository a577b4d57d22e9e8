#pragma once

#include <QApplication>
#include <QTest>
#include <QUuid>

#include <memory>

#include "app/application.h"
#include "recording_services.h"
#include "support/runtime_folder.h"

// An Application over recording services, started as the first copy of a
// private instance socket; ready once startApp has run.
struct RunningApplication {
    RuntimeFolder runtime;
    RecordingServices services;
    // Of its single-instance socket.
    const QString serverName = QStringLiteral("Global\\test-") + QUuid::createUuid().toString();
    std::unique_ptr<Application> app;

    explicit RunningApplication(const std::function<void(RecordingServices&)>& prepare = {}) {
        if (prepare) {
            prepare(services);
        }
        services.install();
        app = std::make_unique<Application>(static_cast<QApplication&>(*QCoreApplication::instance()), serverName);
    }
    bool waitForStart() {
        return QTest::qWaitFor([this] { return services.calls.contains(QStringLiteral("window.startActivityCheck 1000")); },
                               10000);
    }
    ~RunningApplication() {
        app.reset();
    }
};

// One Application for a whole test program, as in the messenger: made on
// first use, destroyed when the tests end. Its destructor sets the quitting
// flag for good, so programs that test quitting paths use this one.
RunningApplication& sharedApplication();
