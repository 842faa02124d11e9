#pragma once

#include "phone/PhoneLibrary.h"

#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class EngineEventLog;
class SmsServerSettings;
class PhoneSlot;

// Starts and ends the connections of the two device slots as SmsServer.ini says,
// answers the phones' state and security callbacks (entering the PIN), writes the
// device events and keeps the text of the main window's SMS status panel. Lives on the
// user-interface thread; nothing here waits for a phone.
class PhoneConnections : public QObject
{
    Q_OBJECT

public:
    // Makes the slot object for slot 1 or 2.
    using SlotFactory = std::function<std::unique_ptr<PhoneSlot>(int slot)>;

    PhoneConnections(SmsServerSettings& settings, EngineEventLog& log, SlotFactory factory = {},
                     QObject* parent = nullptr);
    ~PhoneConnections() override;

    // The program's engine: SmsServer.ini of the program home, its event log and two
    // libgammu slots. Made on first use, on the user-interface thread, and owned by the
    // application object.
    static PhoneConnections& instance();

    PhoneSlot* slot(int n) const; // n = 1 or 2
    SmsServerSettings& settings() const { return m_settings; }
    EngineEventLog& eventLog() const { return m_log; }

    // Ends every slot in use and starts each slot whose Send or Receive is on.
    void restartConnections();
    // Starts slot n as its section says, whether or not it is switched on.
    void startSlot(int n);
    // Ends slot n when it is in use.
    void endSlot(int n);
    // The engine stops: ends every slot in use.
    void endConnections();

    // The slot a phone send pass uses: slot 1, then 2, the first in use, connected and
    // with Send on; nullptr when there is none. Safe on the send thread.
    PhoneSlot* sendingDevice() const;

    // What libgammu is given for the slot: "comN:" names /dev/ttyS(N-1); connection
    // "none" is the dummy phone whose folder is the Port.
    static PhoneConnectionParams connectionParams(const QString& port, const QString& connection);

    // What the user can do about a connection that failed with result; empty when
    // there is nothing to say beyond "该设备无连接".
    static QString failureHint(const QString& device, int result);

    QString statusText() const { return m_statusText; }
    void setStatusText(const QString& text);

Q_SIGNALS:
    void statusTextChanged(const QString& text);
    // After a restart: the monitor refreshes its counter captions.
    void connectionsRestarted();
    // The slot's phone connected (true) or is gone (false); result: the library's code.
    void slotStateChanged(int slot, bool connected, int result);
    // The phone of a slot in use says messages are waiting.
    void messagesWaiting(int slot);
    // A PIN was entered (accepted true) or could not be entered (too short: accepted false).
    void pinEntered(int slot, bool accepted);

private:
    void onPhoneState(PhoneSlot* device, int handle, bool connected, int result);
    void onSecurity(PhoneSlot* device, int handle, int type);
    void onSecurityCodeEntered(PhoneSlot* device, int handle, int result);
    QString libraryLogFile(int n);

    SmsServerSettings& m_settings;
    EngineEventLog& m_log;
    std::array<std::unique_ptr<PhoneSlot>, 2> m_slots;
    QString m_statusText;
};
