#pragma once

#include <QDialog>

class QButtonGroup;

// "设置短信发送方式": the choice of how queued SMS leave. The radio items' indexes are
// the sending methods.
class SendingMethodDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendingMethodDialog(int currentMethod, QWidget* parent = nullptr);

    int chosenMethod() const;
    void choose(int method);

private:
    QButtonGroup* m_methods;
};
