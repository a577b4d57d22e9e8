#include "support/shared_dev_server.h"

#include <gtest/gtest.h>

namespace {

DevServer* instance = nullptr;

class StopTheServer : public ::testing::Environment {
public:
    // Stopped and its folder removed: nothing of it stays behind the run.
    void TearDown() override {
        delete instance;
        instance = nullptr;
    }
};

// Registered before the tests run in every program that uses the server.
::testing::Environment* const stopsTheServer = ::testing::AddGlobalTestEnvironment(new StopTheServer);

}  // namespace

DevServer& sharedDevServer() {
    static const bool started = [] {
        instance = new DevServer(DevServer::Options{});
        return instance->start();
    }();
    EXPECT_TRUE(started) << qPrintable(instance->errorString());
    return *instance;
}
