/*
 * Lays out white labels over a painted blue gradient in a fixed 440 by 260 borderless box, fills
 * them from the configuration on every show and centres the box on the primary screen. An event
 * filter turns a release on the web label into webPageRequested and a release on the product name
 * into accept.
 */
#include "AboutDialog.h"

#include "core/AppConfig.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

AboutDialog::AboutDialog(const AppConfig& config, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_config(config)
{
    setObjectName(QStringLiteral("frmAbout"));
    setFixedSize(440, 260);
    setCursor(Qt::PointingHandCursor);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 28, 28, 20);
    m_lbProductName = new QLabel(this);
    m_lbProductName->setObjectName(QStringLiteral("lbProductName"));
    QFont titleFont = m_lbProductName->font();
    // The product name is drawn at 2.2 times the default point size, so 9 pt becomes 19.8 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 2.2);
    titleFont.setBold(true);
    m_lbProductName->setFont(titleFont);
    m_lbVersion = new QLabel(this);
    m_lbVersion->setObjectName(QStringLiteral("lbVersion"));
    m_lbCompany = new QLabel(this);
    m_lbCompany->setObjectName(QStringLiteral("lbCompany"));
    m_lbCpr = new QLabel(this);
    m_lbCpr->setObjectName(QStringLiteral("lbCpr"));
    m_lbCompanyWeb = new QLabel(this);
    m_lbCompanyWeb->setObjectName(QStringLiteral("lbCompanyWeb"));

    layout->addWidget(m_lbProductName);
    layout->addWidget(m_lbVersion);
    // The stretch pushes the name and version to the top and the maker's lines to the bottom.
    layout->addStretch(1);
    layout->addWidget(m_lbCompany);
    layout->addWidget(m_lbCompanyWeb);
    layout->addWidget(m_lbCpr);

    for (QLabel* label : {m_lbProductName, m_lbVersion, m_lbCompany, m_lbCpr, m_lbCompanyWeb})
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    QFont linkFont = m_lbCompanyWeb->font();
    linkFont.setUnderline(true);
    m_lbCompanyWeb->setFont(linkFont);
    // Releases on these two labels go through eventFilter before anything else sees them.
    m_lbCompanyWeb->installEventFilter(this);
    m_lbProductName->installEventFilter(this);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    m_lbVersion->setText(QStringLiteral("版本号:") + m_config.fileVersion());
    m_lbProductName->setText(m_config.productName());
    m_lbCompany->setText(m_config.companyName());
    m_lbCpr->setText(m_config.copyright());
    m_lbCompanyWeb->setText(m_config.companyWeb());
    // The three maker lines are hidden together; their texts are still set.
    const bool showCompany = !m_config.hideCompany();
    m_lbCompany->setVisible(showCompany);
    m_lbCpr->setVisible(showCompany);
    m_lbCompanyWeb->setVisible(showCompany);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == m_lbCompanyWeb) {
            // fromUserInput also accepts a bare address such as "example.com" and turns it into an
            // http URL.
            Q_EMIT webPageRequested(QUrl::fromUserInput(m_lbCompanyWeb->text()));
            // Returning true stops the release here, so it does not also reach mouseReleaseEvent
            // and close the box.
            return true;
        }
        if (watched == m_lbProductName) {
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void AboutDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
    gradient.setColorAt(0, QColor(0x1f, 0x5f, 0xa8));
    gradient.setColorAt(1, QColor(0x0b, 0x2e, 0x5c));
    painter.fillRect(rect(), gradient);
    painter.setPen(QColor(255, 255, 255, 60));
    // Inset by one pixel on the right and bottom so the translucent border falls inside the
    // widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* event)
{
    // The picture fills the box, so a click anywhere that is not the web address closes it.
    if (event->button() == Qt::LeftButton)
        accept();
}
