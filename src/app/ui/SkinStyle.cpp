/*
 * Maps a skin index to a style sheet from the resources and to a workspace colour; 0 selects the
 * Windows7 look and any other index office2010. apply() sets Fusion underneath the sheet, and
 * applicationIcon paints the icon at run time in five sizes.
 */
#include "SkinStyle.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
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
    // An unreadable resource yields an empty sheet, and apply() then clears whatever sheet was set
    // before.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

void SkinStyle::apply(int index)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Does nothing when the running application has no widgets.
    if (!app)
        return;
    // Switches only when Fusion is not already in place, so repeated applies keep the existing
    // style object.
    if (app->style()->name().compare(QStringLiteral("fusion"), Qt::CaseInsensitive) != 0)
        app->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    app->setStyleSheet(styleSheet(index));
}

QColor SkinStyle::workspaceColor(int index)
{
    return index == 0 ? QColor(0xc9, 0xd8, 0xea) : QColor(0xd5, 0xd9, 0xdf);
}

QIcon SkinStyle::applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x5f, 0xa8));
        // Corner radius is 20% of the size, e.g. 6.4 pixels at 32.
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.2, size * 0.2);
        QPainterPath bubble;
        bubble.addRoundedRect(QRectF(size * 0.18, size * 0.2, size * 0.64, size * 0.44), size * 0.12,
                              size * 0.12);
        QPolygonF tail;
        tail << QPointF(size * 0.32, size * 0.6) << QPointF(size * 0.26, size * 0.82)
             << QPointF(size * 0.5, size * 0.62);
        bubble.addPolygon(tail);
        painter.setBrush(Qt::white);
        // simplified() merges the overlapping bubble and tail into one outline, so they fill as a
        // single shape.
        painter.drawPath(bubble.simplified());
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
