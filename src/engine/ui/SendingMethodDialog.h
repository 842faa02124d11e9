#pragma once

#include "core/SendingMethod.h"

#include <QDialog>

class QButtonGroup;

// "设置短信发送方式": the choice of how queued SMS leave. The radio items' indexes are
// the sending methods.
class SendingMethodDialog : public QDialog
{
    Q_OBJECT

public:
    explicit SendingMethodDialog(SendingMethod currentMethod, QWidget* parent = nullptr);

    SendingMethod chosenMethod() const;
    void choose(SendingMethod method);

private:
    QButtonGroup* m_methods;
};
