#include "SkinStyle.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QStyleFactory>

QStringList SkinStyle::names()
{
    return {QStringLiteral("Windows7"), QStringLiteral("office2010")};
}

QString SkinStyle::styleSheet(int index)
{
    QFile file(index == 0 ? QStringLiteral(":/skins/windows7.qss")
                          : QStringLiteral(":/skins/office2010.qss"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void SkinStyle::apply(int index)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app)
        return;
    if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app->setStyleSheet(styleSheet(index));
}

QColor SkinStyle::workspaceColor(int index)
{
    return index == 0 ? QColor(0xc9, 0xd8, 0xea) : QColor(0xd5, 0xd9, 0xdf);
}
