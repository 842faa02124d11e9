/*
 * Tests the template picker dialog. Its grid lists the four general templates read from
 * sys_params, and the holiday greeting is left out. However the dialog closes, chosen() gives the
 * current row's type and stored text.
 */
#include "CustomerTestDatabase.h"
#include "ScriptedDialogService.h"
#include "db/SysParams.h"
#include "messaging/ui/TemplatePickerDialog.h"

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace Qt::StringLiterals;

class TestTemplatePickerDialog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void listsTheGeneralTemplates();
    void closing_data();
    void closing();
};

void TestTemplatePickerDialog::listsTheGeneralTemplates()
{
    CustomerTestDatabase fx;
    // Row 28's text is expected in grid row 2, next to 其他短信模板3.
    fx.exec(u"update sys_params set param_value = '第三' where param_type_id = 28"_s);
    TemplatePickerDialog window(fx.db());
    QCOMPARE(window.objectName(), u"frmSelTemplate"_s);
    QCOMPARE(window.windowTitle(), u"选择短信模板"_s);
    QTableWidget* grid = window.grid();
    QCOMPARE(grid->horizontalHeaderItem(0)->text(), u"模板名称"_s);
    QCOMPARE(grid->horizontalHeaderItem(1)->text(), u"短信内容"_s);
    QCOMPARE(grid->rowCount(), 4);
    QCOMPARE(grid->item(2, 0)->text(), u"其他短信模板3"_s);
    QCOMPARE(grid->item(2, 1)->text(), u"第三"_s);
    // The greetings are not offered.
    for (int row = 0; row < grid->rowCount(); ++row)
        QVERIFY(!grid->item(row, 0)->text().contains(u"节日"_s));
}

void TestTemplatePickerDialog::closing_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("result");
    // Double-click and the OK button accept; Cancel rejects.
    QTest::newRow("double-click") << u"double-click"_s << int(QDialog::Accepted);
    QTest::newRow("ok") << u"btnOK"_s << int(QDialog::Accepted);
    QTest::newRow("cancel") << u"btnCancel"_s << int(QDialog::Rejected);
}

void TestTemplatePickerDialog::closing()
{
    QFETCH(QString, how);
    QFETCH(int, result);
    ScriptedDialogService dialogs;
    ScriptedDialogService::Scope scope(dialogs);
    CustomerTestDatabase fx;
    TemplatePickerDialog window(fx.db());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTableWidget* grid = window.grid();
    if (how == u"double-click"_s) {
        // Either way the dialog closes, row 1, the GeneralTemplate2 row, is the current row.
        const QPoint cell = grid->visualItemRect(grid->item(1, 1)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, cell);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
    } else {
        grid->setCurrentCell(1, 0);
        window.findChild<QPushButton*>(how)->click();
    }
    // Even after Cancel, chosen() is set to the current row's template, with the text stored in
    // row 27.
    QCOMPARE(window.result(), result);
    QVERIFY(window.chosen());
    QCOMPARE(window.chosen()->paramType, int(SysParams::GeneralTemplate2));
    QCOMPARE(window.chosen()->value,
             fx.scalar(u"select param_value from sys_params where param_type_id = 27"_s).toString());
}

QTEST_MAIN(TestTemplatePickerDialog)
#include "tst_templatepickerdialog.moc"
