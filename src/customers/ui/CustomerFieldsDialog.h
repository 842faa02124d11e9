#pragma once

#include "customers/CustomerCatalogueModel.h"
#include "customers/ExtendedFieldDefinitions.h"
#include "customers/ParameterLists.h"

#include <QDialog>
#include <QSqlDatabase>
#include <functional>

class QComboBox;
class QTabWidget;
class QTableView;
class QTableWidget;

// The field configuration "信息设置" ("frmExtend_conf"): the customer column catalogue
// on the one reachable page, and, on pages without a tab, the user-defined field
// definitions and the lookup lists.
class CustomerFieldsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CustomerFieldsDialog(const QSqlDatabase& db, QWidget* parent = nullptr);

    // Runs after every stored change of the catalogue (the main window rereads its copy).
    void setCatalogueWritten(std::function<void()> written) { m_catalogueWritten = std::move(written); }

    CustomerCatalogueModel* catalogueModel() const { return m_catalogue; }
    QTableView* catalogueView() const { return m_catalogueView; }
    QTabWidget* pages() const { return m_pages; }

    // "恢复默认", "保存(&S)", "取消".
    void restoreDefaults();
    void saveCatalogue();
    void cancelCatalogue();

    // The definitions page.
    void showDefinitions(ExtendedFieldKind kind);
    void addDefinition();
    void deleteDefinition();
    // The lookup lists page.
    void showParameters(int listType);
    void addParameter();
    void deleteParameter();

private:
    QWidget* buildDefinitionsPage();
    QWidget* buildParametersPage();
    QWidget* buildCataloguePage();
    void showError(const QString& error);
    void definitionEdited(int row, int column);
    void parameterEdited(int row, int column);

    QSqlDatabase m_db;
    ExtendedFieldDefinitions m_definitions;
    ParameterLists m_parameters;
    CustomerCatalogueModel* m_catalogue;
    std::function<void()> m_catalogueWritten;
    QTabWidget* m_pages = nullptr;
    QComboBox* m_kind = nullptr;
    QTableWidget* m_definitionTable = nullptr;
    QComboBox* m_paramType = nullptr;
    QTableWidget* m_paramTable = nullptr;
    QTableView* m_catalogueView = nullptr;
    bool m_filling = false;
};
