/*
 * A TGammuGSMDevice slot whose phone library comes from a factory; by default the factory builds a
 * GammuPhoneLibrary.
 */
#include "engine/phone/TGSMModem.h"

#include "engine/phone/GammuPhoneLibrary.h"

TGSMModem::TGSMModem(int slot, QObject* parent)
    : TGammuGSMDevice(slot, gammuFactory(), parent)
{}

TGSMModem::TGSMModem(int slot, PhoneLibraryFactory factory, QObject* parent)
    : TGammuGSMDevice(slot, std::move(factory), parent)
{}

PhoneLibraryFactory TGSMModem::gammuFactory()
{
    // Each call of the factory makes a new library.
    return [] { return std::make_unique<GammuPhoneLibrary>(); };
}
