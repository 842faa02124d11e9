/*
 * Points one slot at the dummy phone with connection "none" and builds the connection manager with
 * a slot factory that wraps every slot's library in fault injection from the fixture's Plan. The
 * destructor releases members in a fixed order so slot workers stop before the folder and home
 * they use.
 */
#include "PhoneConnectionsFixture.h"

#include "phone/PhoneSlot.h"

PhoneConnectionsFixture::PhoneConnectionsFixture(int slot)
    : home(std::make_unique<TestHome>())
    , phone(std::make_unique<DummyPhoneFolder>())
    , settings(std::make_unique<SmsServerSettings>())
    , plan(std::make_shared<FaultInjectingPhoneLibrary::Plan>())
{
    settings->setPort(slot, phone->path());
    settings->setConnection(slot, QStringLiteral("none"));
    log = std::make_unique<EngineEventLog>(*settings);
    // The captured copy of plan keeps the Plan alive for as long as the manager can build slots,
    // whichever slot number it asks for.
    connections = std::make_unique<PhoneConnections>(*settings, *log, [plan = plan](int n) {
        return std::make_unique<PhoneSlot>(n, FaultInjectingPhoneLibrary::factory(plan));
    });
}

PhoneConnectionsFixture::~PhoneConnectionsFixture()
{
    // The slots' workers go before the folder and the home they use.
    connections.reset();
    log.reset();
    settings.reset();
    phone.reset();
    home.reset();
}
