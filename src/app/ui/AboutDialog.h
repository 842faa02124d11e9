#pragma once

#include <QDialog>
#include <QUrl>

class AppConfig;
class QLabel;

// The about box: a borderless picture with the product name, the version and the
// maker's name, web address and rights notice. Also shown for two seconds as the
// splash at start.
class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    explicit AboutDialog(const AppConfig& config, QWidget* parent = nullptr);

    QLabel* lbVersion() const { return m_lbVersion; }
    QLabel* lbProductName() const { return m_lbProductName; }
    QLabel* lbCompany() const { return m_lbCompany; }
    QLabel* lbCpr() const { return m_lbCpr; }
    QLabel* lbCompanyWeb() const { return m_lbCompanyWeb; }

Q_SIGNALS:
    // The user clicked the web address.
    void webPageRequested(const QUrl& url);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const AppConfig& m_config;
    QLabel* m_lbVersion = nullptr;
    QLabel* m_lbProductName = nullptr;
    QLabel* m_lbCompany = nullptr;
    QLabel* m_lbCpr = nullptr;
    QLabel* m_lbCompanyWeb = nullptr;
};
