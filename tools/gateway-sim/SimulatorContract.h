#pragma once

#include <QList>
#include <QString>

// The two services' operations and types as the simulator publishes and reads them.
// Type names: "string", "int", "boolean", "base64Binary" for scalars, otherwise the
// name of a record or array type of the services' namespace.
namespace SimulatorContract {

struct Field
{
    QString name;
    QString type;
};

struct Operation
{
    QString name;
    QList<Field> parameters;
    QString resultType;
};

struct ComplexType
{
    QString name;
    // Records: their fields. Arrays: one field, the item element and its type.
    QList<Field> fields;
    bool isArray = false;
};

struct Service
{
    QString name; // "SmsService"
    QString port; // "SmsServiceSoap"
    QString key;  // "sms" or "tele", as the control API names them
    QList<Operation> operations;
    QList<ComplexType> types; // the types its operations use
};

const Service& smsService();
const Service& teleService();

const Operation* findOperation(const Service& service, const QString& name);
const ComplexType* findType(const Service& service, const QString& name);
bool isScalar(const QString& type);

// The WSDL 1.1 document of the service with the given endpoint location.
QByteArray wsdl(const Service& service, const QString& location);

} // namespace SimulatorContract
