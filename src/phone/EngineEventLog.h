#pragma once

#include "util/CappedTableModel.h"

#include <QDateTime>
#include <QSet>

class SmsServerSettings;

// One line of the event log's list.
struct EngineEventRow
{
    QString caption;
    QString dateTime; // "yyyy-mm-dd hh:mm:ss"
    QString text;
};

// The engine's event log: the rows of the SMS monitor's "短信网关日志" list (columns
// device, date/time, event) and, for device events, the GatewayLog file with one line
// "yyyy-mm-dd;hh:mm:ss;port;text" per event. The list keeps at most 501 rows.
//
// The add functions may be called from any thread; the row and the file line are
// then made on the log's own thread, with the time taken at the call.
//
// A log path that is a FIFO or a device is refused with
// one line in the list and nothing is written anywhere: writing to a FIFO nobody reads
// would block the engine. A SmsServer.ini that could not be read is reported as the
// first line.
class EngineEventLog : public CappedTableModel<EngineEventRow>
{
    Q_OBJECT

public:
    static constexpr int NoDevice = -1;
    using Row = EngineEventRow;

    explicit EngineEventLog(SmsServerSettings& settings, QObject* parent = nullptr);

    // A line about slot 1 or 2, or NoDevice.
    void addDeviceEvent(int slot, const QString& text);
    // A line about the network gateways. resultText is the gateway's text for code:
    // of SmsService under method 1, of TeleService under method 2.
    void addNetworkEvent(int sendingMethod, const QString& text, int code, const QString& resultText);
    // The text a network line shows.
    static QString networkEventText(int sendingMethod, const QString& text, int code,
                                    const QString& resultText);

    // Whether the monitor shows its event-log group.
    bool groupVisible() const { return m_groupVisible; }

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

Q_SIGNALS:
    void groupVisibleChanged(bool visible);
    // A row was added (after the oldest may have gone).
    void rowAdded(const EngineEventLog::Row& row);

private:
    void deviceEventAt(int slot, const QString& text, const QDateTime& when);
    void networkEventAt(const QString& text, const QDateTime& when);
    void setGroupVisible(bool visible);
    void appendRow(const Row& row);
    enum class FileResult { Written, Failed, NotAFile };
    static FileResult appendToFile(const QString& path, const QByteArray& line);
    static QString notAFileText(const QString& path);

    SmsServerSettings& m_settings;
    bool m_groupVisible = true;
    QSet<QString> m_refusedPaths;
};
