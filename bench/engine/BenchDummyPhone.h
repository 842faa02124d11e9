#pragma once

#include "phone/PhoneSlot.h"

#include <QSqlDatabase>
#include <QTemporaryDir>

struct EngineState;

// Gammu's dummy phone in a fresh folder, connected in slot 1 for as long as it lives.
class BenchDummyPhone
{
public:
    BenchDummyPhone();
    ~BenchDummyPhone();
    BenchDummyPhone(const BenchDummyPhone&) = delete;
    BenchDummyPhone& operator=(const BenchDummyPhone&) = delete;

    QString path() const { return m_folder.path(); }

    // One phone send pass over the queue of db through this phone, with the default
    // settings; returns the rows handled.
    int runSendPass(const QSqlDatabase& db, EngineState& state);

private:
    QTemporaryDir m_folder;
    PhoneSlot m_modem{1};
};
