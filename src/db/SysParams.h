#pragma once

#include <QSqlDatabase>
#include <QString>

// The typed rows of sys_params. Positive types are user lists, switches and templates;
// negative types are the program's settings.
class SysParams
{
public:
    enum Type : int {
        // lookup lists, param_value is the text shown
        BusinessTypes = 0,     // 来往类型
        PaymentMethods = 1,    // 付款方式
        Departments = 2,       // 部门
        CustomerGrades = 3,    // 客户级别
        PhoneAttributes = 4,   // 电话号码属性
        ShippingCompanies = 5, // 货运公司
        OrderStates = 6,       // 订单状态
        // switches, "1" on, "0" off
        BirthdayReminder = 15,
        HolidayReminder = 16,
        // templates
        HolidayTemplate = 21, // "$节日名称$" stands for the holiday
        BirthdayTemplate = 22,
        GeneralTemplate1 = 26,
        GeneralTemplate2 = 27,
        GeneralTemplate3 = 28,
        GeneralTemplate4 = 29,
        // settings
        CustomerFields = -1,
        SendingMethod = -2, // "0" phone, "1" gateway one, "2" gateway two
        TeleServiceAddress = -3,
        TeleServiceUser = -4,
        TeleServicePassword = -5,
        SmsSuffix = -6,
        IpTaskMarker = -7,
        CallBackPrefix = -8,
        ConferencePrefix = -9,
        SmsServiceAddress = -11,
        SmsServiceUser = -12,
        SmsServicePassword = -13,
        MobileBillingLength = -101,
        FixedLineBillingLength = -102,
    };

    // Whether at least one row of the type exists. False also when the query fails.
    static bool exists(const QSqlDatabase& db, int type);
    // param_value of the first row (lowest param_id) of the type; defaultValue when
    // there is none. *found (optional) says whether a row was there.
    static QString value(const QSqlDatabase& db, int type, const QString& defaultValue = {},
                         bool* found = nullptr);
    // Sets param_value of every row of the type; inserts one row when there is none.
    static bool setValue(const QSqlDatabase& db, int type, const QString& value, QString* error = nullptr);
    // Inserts one row (param_type_id, param_name, param_value, remark).
    static bool insert(const QSqlDatabase& db, int type, const QString& name, const QString& value,
                       const QString& remark, QString* error = nullptr);
};
