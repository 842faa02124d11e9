#pragma once

#include "TeleAccess.h"

#include <QAbstractTableModel>
#include <QDate>
#include <optional>

// The billing log: the charges the tele-service gateway booked on the account over a
// range of days, newest last in the reply and first in the list, with their totals,
// and the account balance. The list model and the query of the billing panel and of
// velmora-cli bill.
class BillingLog : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { Time, Caller, Called, BusinessType, HoldTime, Fee, Rate, ColumnCount };

    // "语音短信" … "网络电话"; empty for a type outside them.
    static QString businessTypeText(int flag);

    explicit BillingLog(QObject* parent = nullptr);

    enum class Problem { None, MissingAccount, NoInterface };
    // An incomplete account makes the query do nothing at all.
    static Problem check();
    static QString noInterfaceText() { return QStringLiteral("查询失败，请检查用户名和密码是否正确！"); }
    static QString busyText() { return QStringLiteral("正在查询，请稍候..."); }

    struct Request
    {
        TeleAccess::Credentials credentials;
        QString startTime; // the first day, yyyy-MM-dd
        QString endTime;   // the day after the last one
    };
    static Request request(const QDate& from, const QDate& to);

    struct Reply
    {
        ArrayOfReturnFeeRecord records;
        // The balance in yuan; empty when its query failed (balanceError says why).
        std::optional<QString> balance;
        QString balanceError;
    };
    // Blocks. The records' query throws SoapError; the balance's failure is kept in the
    // reply, so the records already fetched are still shown.
    static Reply fetch(const Request& request);

    // Shows the records, the reply's last first.
    void setRecords(const ArrayOfReturnFeeRecord& records);
    void clear() { setRecords({}); }
    const ArrayOfReturnFeeRecord& records() const { return m_records; }

    // The footers: the sum of the seconds, the sum of the fees in yuan.
    QString totalSecondsText() const;
    QString totalFeeText() const;
    static QString balanceText(const QString& yuan) { return QStringLiteral("账户余额：") + yuan; }

    // The printed report: its title, and the list with totals as an HTML document.
    static QString reportTitle(const QDate& from, const QDate& to);
    QString reportHtml(const QDate& from, const QDate& to) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QString cell(const returnFeeRecord& record, int column) const;

    ArrayOfReturnFeeRecord m_records;
};
