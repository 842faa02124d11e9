/*
 * Decides which customers a picker node shows and fills the owned RecipientList from a
 * RecipientSource. Single customers are added here at once. Groups and everybody are handed back
 * as an executed query plus a last position, for a caller to read, for example through
 * RecipientBulkAdd.
 */
#include "RecipientPicker.h"

#include "util/Clock.h"

RecipientPicker::RecipientPicker(const QSqlDatabase& db, int mode)
    : m_source(db)
    , m_mode(mode)
{}

std::optional<QList<RecipientSource::Customer>> RecipientPicker::customers(int groupId) const
{
    // In birthday mode groupId is ignored.
    if (isBirthdayMode())
        return m_source.birthdayCustomers(Clock::today());
    return m_source.customersOfGroup(groupId);
}

std::optional<QStringList> RecipientPicker::addCustomer(int customerId, const QString& name)
{
    const std::optional<QStringList> numbers = m_source.mobileNumbers(customerId);
    if (!numbers)
        return std::nullopt;
    // With no mobile number, one message is returned and nothing is added.
    if (numbers->isEmpty())
        return QStringList{name + QStringLiteral("没有移动电话号码！") + QStringLiteral("\r\r")
                           + QStringLiteral("\n")
                           + QStringLiteral("请检查该客户电话列表并设置正确的号码类型!")};
    QStringList messages;
    for (const QString& number : *numbers) {
        // A customer who has the same number twice gets the second one reported as already listed.
        if (m_list.contains(number))
            messages.append(name + QStringLiteral("已在收信人列表中！"));
        else
            m_list.append(name, number);
    }
    return messages;
}

std::optional<RecipientPicker::Rows> RecipientPicker::rows(RecipientSource::Scope scope, int groupId)
{
    // Read before the query opens; it bounds the progress and sizes the reservation.
    const std::optional<int> last = m_source.lastPosition();
    if (!last)
        return std::nullopt;
    // Without the room, the growing list and number set stop now and then to move
    // every entry they hold, each time for longer.
    if (scope == RecipientSource::Scope::Everyone)
        m_list.reserve(*last);
    std::optional<QSqlQuery> query = m_source.numbers(scope, groupId, Clock::today());
    if (!query)
        return std::nullopt;
    return Rows{std::move(*query), *last};
}

std::optional<RecipientPicker::Rows> RecipientPicker::groupRows(int groupId)
{
    return rows(isBirthdayMode() ? RecipientSource::Scope::Birthday : RecipientSource::Scope::Group, groupId);
}

std::optional<RecipientPicker::Rows> RecipientPicker::allRows()
{
    return rows(isBirthdayMode() ? RecipientSource::Scope::Birthday : RecipientSource::Scope::Everyone, 0);
}
