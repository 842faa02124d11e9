#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The six stored message templates (sys_params rows of the types 21, 22 and 26 to 29).
// Their rows come with the database file; they are changed here, never created.
class SmsTemplates
{
public:
    struct Type
    {
        int paramType = 0;
        QString name; // as the type list shows it
    };

    struct Template
    {
        int paramType = 0;
        QString name;  // param_name
        QString value; // param_value, the text
    };

    // The settings window's text box takes no more.
    static constexpr int maxLength = 100;

    explicit SmsTemplates(const QSqlDatabase& db);

    // The holiday and birthday greetings, then the four general templates.
    static const QList<Type>& types();
    static std::optional<Type> type(int paramType);

    // The text of the first row of the type; nothing when there is no row or the look-up
    // failed (lastError() is then set).
    std::optional<QString> text(int paramType) const;
    // Writes the text into the type's row. Fails with "保存失败，请重新保存" when the row is
    // missing, and for a text longer than maxLength.
    bool save(int paramType, const QString& text);

    // The four general templates the template picker offers, in row order.
    std::optional<QList<Template>> generalTemplates() const;

    QString lastError() const { return m_lastError; }

private:
    bool fail(const QString& error) const;

    QSqlDatabase m_db;
    mutable QString m_lastError;
};
