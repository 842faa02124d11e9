/*
 * Holds the tele-service fee records as a seven-column table model and builds their query in
 * steps: check, request, then a blocking fetch that can run off the interface thread, whose
 * records go into setRecords. The on-screen cells and the printed HTML report both take their
 * texts from the one cell() formatter, so they read alike.
 */
#include "BillingLog.h"

#include "Money.h"
#include "SoapError.h"

#include <QLocale>
#include <algorithm>

namespace {

const QString dayFormat = QStringLiteral("yyyy-MM-dd");

QString columnCaption(int column)
{
    switch (column) {
    case BillingLog::Time:
        return QStringLiteral("时间");
    case BillingLog::Caller:
        return QStringLiteral("主叫");
    case BillingLog::Called:
        return QStringLiteral("被叫");
    case BillingLog::BusinessType:
        return QStringLiteral("业务类型");
    case BillingLog::HoldTime:
        return QStringLiteral("通话时长(秒）");
    case BillingLog::Fee:
        return QStringLiteral("费用(元)");
    case BillingLog::Rate:
        return QStringLiteral("费率(元)");
    default:
        return {};
    }
}

} // namespace

QString BillingLog::businessTypeText(int flag)
{
    switch (flag) {
    case 1:
        return QStringLiteral("语音短信");
    case 2:
        return QStringLiteral("文本短信");
    case 3:
        return QStringLiteral("传真");
    case 4:
        return QStringLiteral("电话会议");
    case 5:
        return QStringLiteral("网络电话");
    default:
        return {};
    }
}

BillingLog::BillingLog(QObject* parent)
    : QAbstractTableModel(parent)
{}

// The account test comes first, so an incomplete account reports MissingAccount even when no
// interface exists.
BillingLog::Problem BillingLog::check()
{
    if (!TeleAccess::accountComplete())
        return Problem::MissingAccount;
    return TeleAccess::credentials().service ? Problem::None : Problem::NoInterface;
}

BillingLog::Request BillingLog::request(const QDate& from, const QDate& to)
{
    // The end bound is the day after to, so the records of the last day fall inside the range; a
    // to on the last day of a month rolls over to the first of the next month.
    return {TeleAccess::credentials(), from.toString(dayFormat), to.addDays(1).toString(dayFormat)};
}

BillingLog::Reply BillingLog::fetch(const Request& request)
{
    const TeleAccess::Credentials& c = request.credentials;
    // A request built without a service fails as a Transport SoapError, so callers handle it along
    // with the query's other failures.
    if (!c.service)
        throw SoapError(SoapError::Kind::Transport, noInterfaceText());
    Reply reply;
    reply.records = c.service->clientFeeRecordSearch(c.account, c.digest, request.startTime, request.endTime,
                                                     QStringLiteral("0"));
    // Only a SoapError from the balance call is caught here; the records call before it is not
    // guarded, so a failure there ends the whole fetch.
    try {
        reply.balance = Money::yuanText(c.service->getUserAccountBalance(c.account, c.digest).feecode);
    } catch (const SoapError& e) {
        reply.balanceError = e.message();
    }
    return reply;
}

void BillingLog::setRecords(const ArrayOfReturnFeeRecord& records)
{
    beginResetModel();
    m_records = records;
    // The reversal happens in the model's own copy, so records() also returns the reversed order,
    // not the reply's.
    std::reverse(m_records.begin(), m_records.end());
    endResetModel();
}

QString BillingLog::totalSecondsText() const
{
    // The hold times are summed in qint64, so a long list cannot overflow an int.
    qint64 seconds = 0;
    for (const returnFeeRecord& r : m_records)
        seconds += r.HoldTime;
    return QString::number(seconds);
}

QString BillingLog::totalFeeText() const
{
    qint64 hundredths = 0;
    for (const returnFeeRecord& r : m_records)
        hundredths += r.FeeCode;
    // The fee total goes through the same yuanText as each row's Fee cell, so the footer reads
    // like the column.
    return Money::yuanText(hundredths);
}

QString BillingLog::reportTitle(const QDate& from, const QDate& to)
{
    const QLocale locale;
    return locale.toString(from, QLocale::ShortFormat) + QStringLiteral("至")
           + locale.toString(to, QLocale::ShortFormat) + QStringLiteral(" 的计费账单");
}

QString BillingLog::reportHtml(const QDate& from, const QDate& to) const
{
    QString html =
            QStringLiteral("<html><body><h2 align=\"center\">%1</h2>"
                           "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" width=\"100%\"><tr>")
                    .arg(reportTitle(from, to).toHtmlEscaped());
    for (int column = 0; column < ColumnCount; ++column)
        html += QStringLiteral("<th>%1</th>").arg(columnCaption(column).toHtmlEscaped());
    html += QStringLiteral("</tr>");
    for (const returnFeeRecord& record : m_records) {
        html += QStringLiteral("<tr>");
        // Each cell's display text is escaped, so names or numbers containing markup characters
        // print literally.
        for (int column = 0; column < ColumnCount; ++column)
            html += QStringLiteral("<td>%1</td>").arg(cell(record, column).toHtmlEscaped());
        html += QStringLiteral("</tr>");
    }
    // The totals row spans the first four columns with one empty cell. That puts the seconds under
    // HoldTime and the fee under Fee, and leaves Rate blank.
    html += QStringLiteral(
                    "<tr><td colspan=\"4\"></td><td>%1</td><td>%2</td><td></td></tr></table></body></html>")
                    .arg(totalSecondsText(), totalFeeText());
    return html;
}

QString BillingLog::cell(const returnFeeRecord& record, int column) const
{
    switch (column) {
    case Time:
        return record.RecTime;
    case Caller:
        return record.CallerID;
    case Called:
        return record.CalledID;
    case BusinessType:
        return businessTypeText(record.Flag_ID);
    case HoldTime:
        return QString::number(record.HoldTime);
    case Fee:
        return Money::yuanText(record.FeeCode);
    case Rate:
        return Money::yuanText(record.fl);
    default:
        return {};
    }
}

int BillingLog::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_records.size());
}

int BillingLog::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant BillingLog::data(const QModelIndex& index, int role) const
{
    // Rows beyond the list return nothing, which guards against indexes kept from before a reset.
    if (!index.isValid() || index.row() >= m_records.size())
        return {};
    // The columns from HoldTime on are HoldTime, Fee and Rate, so the three numeric columns align
    // right. Alignment is checked before the display role so that alignment requests get an
    // answer.
    if (role == Qt::TextAlignmentRole && index.column() >= HoldTime)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole)
        return {};
    return cell(m_records.at(index.row()), index.column());
}

QVariant BillingLog::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal captions are given; vertical headers get an empty value.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
        return {};
    return columnCaption(section);
}
