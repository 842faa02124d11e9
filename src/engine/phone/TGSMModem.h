#pragma once

#include "engine/phone/TGammuGSMDevice.h"

// A device slot driving a phone or GSM modem through libgammu.
class TGSMModem : public TGammuGSMDevice
{
    Q_OBJECT

public:
    explicit TGSMModem(int slot, QObject* parent = nullptr);
    // Slot with a library of the caller's choosing (another driver set-up, a test layer).
    TGSMModem(int slot, PhoneLibraryFactory factory, QObject* parent = nullptr);

    // libgammu with the program's polling and keep-alive periods.
    static PhoneLibraryFactory gammuFactory();
};
