/*
 * Copies one file into another in 64 KiB chunks through QSaveFile, so the destination is replaced
 * only when commit() succeeds. Every failure path goes through one lambda that fills the optional
 * message and returns false. An early return leaves the QSaveFile uncommitted, and it then
 * discards what it wrote.
 */
#include "FileUtil.h"

#include <QFile>
#include <QSaveFile>

bool copyFileContents(const QString& source, const QString& destination, QString* error)
{
    const auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("无法读取文件 %1：%2").arg(source, in.errorString()));
    QSaveFile out(destination);
    if (!out.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(destination, out.errorString()));
    constexpr qint64 chunkSize = 1 << 16;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(chunkSize);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("无法读取文件 %1：%2").arg(source, in.errorString()));
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("无法写入文件 %1：%2").arg(destination, out.errorString()));
    }
    if (!out.commit())
        return fail(QStringLiteral("无法写入文件 %1：%2").arg(destination, out.errorString()));
    return true;
}
