#pragma once

#include "phone/PhoneLibrary.h"

#include <QList>
#include <QObject>

class QTimer;

// Runs one slot's phone library on the slot's worker thread: every call into the
// library happens here, and the library's callbacks leave as signals tagged with the
// handle of the connection they belong to.
class PhoneWorker : public QObject
{
    Q_OBJECT

public:
    explicit PhoneWorker(std::unique_ptr<PhoneLibrary> library);
    ~PhoneWorker() override;

    PhoneLibrary& library() { return *m_library; }

    void start(int handle, const PhoneConnectionParams& params);
    void end();
    PhoneInfo readInfo();

    static constexpr int ServiceInterval = 200;

Q_SIGNALS:
    void phoneState(int handle, bool connected, int result, const PhoneInfo& info);
    void security(int handle, int type);
    void messages(int handle);

private:
    std::unique_ptr<PhoneLibrary> m_library;
    QTimer* m_timer = nullptr;
    bool m_started = false;
};
