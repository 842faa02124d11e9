/*
 * Collects fax recipients and turns a chosen document into a Job, which is sent in three blocking
 * steps. prepare validates and reads the file, upload stores the content and returns a reference,
 * and send submits the fax with that reference; apply then logs the accepted task. upload and send
 * take only the Job, so they can run off the interface thread while the list stays with its owner.
 */
#include "FaxSubmission.h"

#include "ResultCodes.h"
#include "SoapError.h"
#include "TeleTaskLog.h"
#include "util/Clock.h"
#include "util/PhoneNumbers.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Fourteen digits of date and time, used both as the message id and as the delayed start time.
const QString timeFormat = QStringLiteral("yyyyMMddHHmmss");

} // namespace

QStringList FaxSubmission::acceptedExtensions()
{
    return {QStringLiteral(".doc"), QStringLiteral(".xls"), QStringLiteral(".txt")};
}

QString FaxSubmission::fileFilter()
{
    return QStringLiteral("Word文件 (*.doc);;Excel文件 (*.xls);;文本文件 (*.txt)");
}

QString FaxSubmission::importFilter()
{
    return QStringLiteral("文本文件 (*.txt)");
}

FaxSubmission::FaxSubmission()
    : m_recipients({QStringLiteral("传真号码"), QStringLiteral("客户名称")})
{}

std::optional<TeleMessage> FaxSubmission::addTyped(const QString& number)
{
    const QString digits = digitsOnly(number);
    if (m_recipients.containsNumber(digits))
        return TeleMessage::information(QStringLiteral("该号码已存在传真列表中！"));
    m_recipients.append({digits, QString(), QString()});
    return std::nullopt;
}

std::optional<TeleMessage> FaxSubmission::addPicked(const QStringList& numbers, const QStringList& names)
{
    if (numbers.isEmpty())
        return TeleMessage::warning(QStringLiteral("该客户无传真号码或没有选择客户！"));
    for (qsizetype i = 0; i < numbers.size(); ++i)
        if (!m_recipients.containsNumber(numbers.at(i)))
            m_recipients.append({numbers.at(i), names.value(i), QString()});
    return std::nullopt;
}

TeleMessage FaxSubmission::importNumbers(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return TeleMessage::error(QStringLiteral("无法读取文件：") + file.errorString());
    QString content = QString::fromUtf8(file.readAll());
    // Dropping one trailing newline keeps a file that ends in a line break from counting an extra
    // dropped line; "a\n\nb\n" gives two added and one dropped.
    if (content.endsWith(QLatin1Char('\n')))
        content.chop(1);
    int added = 0;
    int dropped = 0;
    for (const QString& line : content.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty()) {
            ++dropped;
            continue;
        }
        // Imported lines skip the duplicate test that the typed and picked paths make, so repeated
        // numbers are appended.
        m_recipients.append({digitsOnly(line), QString(), QString()});
        ++added;
    }
    return TeleMessage::information(
            QStringLiteral("成功导入%1条电话号码\r丢弃%2条数据").arg(added).arg(dropped));
}

TeleMessage FaxSubmission::messageFor(Problem problem, const QString& detail)
{
    switch (problem) {
    case Problem::MissingAccount:
        return TeleMessage::warning(TeleAccess::missingAccountText());
    case Problem::NoFileName:
        return TeleMessage::warning(QStringLiteral("请选择要发送传真的文件!"));
    case Problem::NoRecipients:
        return TeleMessage::warning(QStringLiteral("请输入对方号码(加区号)！"));
    case Problem::NoInterface:
        return TeleMessage::warning(QStringLiteral("发送失败，请检查计算机是否联网!"));
    case Problem::FileMissing:
        return TeleMessage::warning(QStringLiteral("传真文件不存在，请重新选择：") + detail);
    case Problem::FileTypeNotAccepted:
        return TeleMessage::warning(
                QStringLiteral("只能发送Word文件(*.doc)、Excel文件(*.xls)或文本文件(*.txt)：") + detail);
    case Problem::FileTooLarge:
        return TeleMessage::warning(QStringLiteral("传真文件超过10MB，无法发送：") + detail);
    case Problem::FileUnreadable:
        return TeleMessage::error(QStringLiteral("无法读取传真文件：") + detail);
    case Problem::None:
        break;
    }
    return {};
}

FaxSubmission::Timing FaxSubmission::timing(bool timed, const QDateTime& at, const QDateTime& now)
{
    // msgid is always now. startTime stays empty unless a timed send points later than now, so a
    // past or equal time goes with no start time. With now at 14:00 and at at 14:30 on the same
    // day, startTime is that day's stamp ending in 143000.
    Timing t{now.toString(timeFormat), QString()};
    if (timed && at > now)
        t.startTime = at.toString(timeFormat);
    return t;
}

FaxSubmission::Problem FaxSubmission::prepare(const QString& subject, const QString& fileName, bool timed,
                                              const QDateTime& at, Job* job, QString* detail) const
{
    // The cheap checks come first and the file is opened last; the job's fields are filled only as
    // far as the checks got.
    if (!TeleAccess::accountComplete())
        return Problem::MissingAccount;
    if (fileName.trimmed().isEmpty())
        return Problem::NoFileName;
    if (m_recipients.rowCount() == 0)
        return Problem::NoRecipients;
    // Credentials go into the job before the interface test, so they are still there after a
    // NoInterface result.
    job->credentials = TeleAccess::credentials();
    if (!job->credentials.service)
        return Problem::NoInterface;

    const QFileInfo info(fileName.trimmed());
    *detail = info.filePath();
    if (!info.isFile())
        return Problem::FileMissing;
    // suffix() is what follows the last dot, so "a.tar.doc" gives ".doc". The test uses the
    // lowered extension while the job keeps its case, so ".DOC" passes and is sent as ".DOC".
    const QString extension = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    if (!acceptedExtensions().contains(extension.toLower()))
        return Problem::FileTypeNotAccepted;
    if (info.size() > maxFileBytes)
        return Problem::FileTooLarge;
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        *detail = file.errorString();
        return Problem::FileUnreadable;
    }
    // The file may have grown since it was measured.
    job->content = file.read(maxFileBytes + 1);
    // Reading one byte past the limit is enough to tell that the file exceeds it, without reading
    // the whole file.
    if (job->content.size() > maxFileBytes)
        return Problem::FileTooLarge;

    job->subject = subject.trimmed();
    job->extension = extension;
    job->phones.clear();
    const QStringList numbers = m_recipients.numbers();
    // Phones are sent as digits only, while totel logs the numbers as they are listed.
    for (const QString& number : numbers)
        job->phones.append(digitsOnly(number));
    job->totel = TeleTaskLog::numberList(numbers);
    job->timing = timing(timed, at, Clock::now());
    detail->clear();
    return Problem::None;
}

QString FaxSubmission::upload(const Job& job)
{
    const TeleAccess::Credentials& c = job.credentials;
    if (!c.service)
        throw SoapError(SoapError::Kind::Transport, messageFor(Problem::NoInterface).text);
    // Service type 2: a fax document.
    return c.service->UploadFile(c.account, c.digest, job.content, job.extension, 2);
}

bool FaxSubmission::uploadRefused(const QString& reference)
{
    // An upload counts as refused when its reference equals TeleService::refusedFileType()
    // exactly.
    return reference == TeleService::refusedFileType();
}

TeleMessage FaxSubmission::uploadRefusedMessage()
{
    return TeleMessage::error(QStringLiteral("文件上传发送失败,原因：文件格式不对！"));
}

SendResult FaxSubmission::send(const Job& job, const QString& reference)
{
    const TeleAccess::Credentials& c = job.credentials;
    // hto, phonenum and perTime carry the fixed values the gateway has always been sent.
    return c.service->FaxSend(c.account, c.digest, job.timing.msgid, job.timing.startTime, QString(),
                              QStringList{reference}, job.phones, QString(), c.callBackPrefix,
                              QStringLiteral(" "), job.subject, 1, 3, c.callBackPrefix);
}

TeleMessage FaxSubmission::apply(const QSqlDatabase& db, const Job& job, const SendResult& result)
{
    // A failed result is described through ResultCodes, and nothing is logged.
    if (result.Result != ResultCodes::success)
        return TeleMessage::error(QStringLiteral("发送失败,原因：")
                                  + ResultCodes::teleServiceText(result.Result));
    QString error;
    // The task is logged under the gateway's SysMsgID; a failed log write still tells the user
    // that the fax was submitted.
    if (!TeleTaskLog::add(db, TeleTaskLog::Kind::Fax, result.SysMsgID, QString(), job.totel, job.subject,
                          &error))
        return TeleMessage::error(QStringLiteral("传真已提交，但无法记录该任务：") + error);
    return TeleMessage::information(QStringLiteral("传真已成功提交！"));
}
