#pragma once

#include "DummyPhoneFolder.h"
#include "FaultInjectingPhoneLibrary.h"
#include "TestHome.h"
#include "phone/EngineEventLog.h"
#include "phone/PhoneConnections.h"
#include "phone/SmsServerSettings.h"

#include <memory>

// A fresh program home whose slot holds a dummy phone reached through the
// fault-injecting library, with the connection manager over both slots.
struct PhoneConnectionsFixture
{
    explicit PhoneConnectionsFixture(int slot);
    ~PhoneConnectionsFixture();

    std::unique_ptr<TestHome> home;
    std::unique_ptr<DummyPhoneFolder> phone;
    std::unique_ptr<SmsServerSettings> settings;
    std::unique_ptr<EngineEventLog> log;
    std::shared_ptr<FaultInjectingPhoneLibrary::Plan> plan;
    std::unique_ptr<PhoneConnections> connections;
};
