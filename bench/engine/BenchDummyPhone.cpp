/*
 * Gives the benchmarks a connected dummy phone. Construction makes the sms/1 folder in a temporary
 * directory, connects slot 1 to that directory and waits for the worker, so a send pass can run at
 * once. Destruction ends the connection and waits again.
 */
#include "BenchDummyPhone.h"

#include "NullEngineSink.h"
#include "engine/PhoneSendPass.h"
#include "engine/SmsRecordStore.h"

#include <QDir>

BenchDummyPhone::BenchDummyPhone()
{
    QDir(m_folder.path()).mkpath(QStringLiteral("sms/1"));
    PhoneConnectionParams params;
    params.device = m_folder.path();
    params.connection = QStringLiteral("none");
    params.model = QStringLiteral("dummy");
    m_modem.startConnection(params);
    m_modem.waitForWorker();
}

BenchDummyPhone::~BenchDummyPhone()
{
    m_modem.endConnection();
    m_modem.waitForWorker();
}

int BenchDummyPhone::runSendPass(const QSqlDatabase& db, EngineState& state)
{
    NullEngineSink sink;
    SmsRecordStore store(db);
    PhoneSendPass::Settings settings;
    settings.port = path();
    return PhoneSendPass(store, state, sink).run(m_modem, settings);
}
