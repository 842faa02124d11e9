#pragma once

#include "TeleAccess.h"
#include "TeleMessage.h"
#include "TeleNumberListModel.h"

#include <QByteArray>
#include <QDateTime>
#include <QSqlDatabase>
#include <QStringList>
#include <optional>

// The network fax: a document is uploaded to the gateway, which faxes it to a list of
// numbers at once or at a chosen time. The logic of the fax window and of
// velmora-cli fax, in steps so that the requests can run away from the user-interface
// thread: prepare, upload and send (blocking), apply.
class FaxSubmission
{
public:
    // Larger documents are refused before anything is sent.
    static constexpr qint64 maxFileBytes = 10 * 1024 * 1024;
    // The types the file dialog offers, the only ones sent.
    static QStringList acceptedExtensions();
    // The file dialog's filter.
    static QString fileFilter();
    static QString importFilter();
    // "定时发送" proposes this long after now: 0.03 days.
    static constexpr qint64 defaultDelaySeconds = 2592;

    FaxSubmission();

    TeleNumberListModel& recipients() { return m_recipients; }

    // "输入": the typed number, digits only. A duplicate: the notice to show.
    std::optional<TeleMessage> addTyped(const QString& number);
    // "查询": the picked fax numbers as picked, with their names, those not listed yet.
    // No numbers: the warning to show.
    std::optional<TeleMessage> addPicked(const QStringList& numbers, const QStringList& names);
    void removeAt(int row) { m_recipients.removeAt(row); }
    void clear() { m_recipients.clear(); }
    // "导入": one number a line, digits only; blank lines are counted as dropped.
    // Returns the summary to show, or the error when the file cannot be read.
    TeleMessage importNumbers(const QString& path);

    enum class Problem {
        None,
        MissingAccount,
        NoFileName,
        NoRecipients,
        NoInterface,
        FileMissing,
        FileTypeNotAccepted,
        FileTooLarge,
        FileUnreadable,
    };
    static TeleMessage messageFor(Problem problem, const QString& detail = {});

    // When to send: msgid is always now, Starttime only for a time still to come.
    struct Timing
    {
        QString msgid;
        QString startTime;
    };
    static Timing timing(bool timed, const QDateTime& at, const QDateTime& now);

    struct Job
    {
        TeleAccess::Credentials credentials;
        QString subject; // trimmed
        QByteArray content;
        QString extension;  // with its dot, as the file has it
        QStringList phones; // digits only
        QString totel;
        Timing timing;
    };
    // Every check, in order, then reads the file. On a problem *detail may name it.
    Problem prepare(const QString& subject, const QString& fileName, bool timed, const QDateTime& at,
                    Job* job, QString* detail) const;

    // Block; throw SoapError. upload() returns the gateway's reference to the file.
    static QString upload(const Job& job);
    static bool uploadRefused(const QString& reference);
    static TeleMessage uploadRefusedMessage();
    static SendResult send(const Job& job, const QString& reference);

    // After FaxSend: logs an accepted fax. Returns what to show.
    static TeleMessage apply(const QSqlDatabase& db, const Job& job, const SendResult& result);

    static QString uploadingText() { return QStringLiteral("正在上传文件，请稍候..."); }
    static QString sendingText() { return QStringLiteral("正在发送传真请求，请稍候..."); }

private:
    TeleNumberListModel m_recipients;
};
