#pragma once

#include "customers/BusinessRecordListModel.h"
#include "customers/CustomerFileFolder.h"
#include "customers/PhoneListModel.h"

#include <QSqlDatabase>
#include <QTabWidget>
#include <functional>
#include <optional>

struct CustomerFile;
class PropertyGrid;
class QFrame;
class QLabel;
class QListWidget;
class QPushButton;
class QTableView;
class QToolButton;
class QUrl;

// The pages that show the focused customer's dependent data in the customer list
// window and the customer editor ("cxPageControl2"): numbers, extended values, related
// files, sales, business records and return visits. Only the first page has a visible
// tab; the others still load when their loaders are called.
//
// The owning window tells the pages which customer they show and how to post a pending
// new customer, which gives it its id.
class CustomerDetailTabs : public QTabWidget
{
    Q_OBJECT

public:
    enum class Host { ListWindow, Editor };
    enum Page { PhonesPage, ExtendedPage, FilesPage, SalesPage, BusinessPage, VisitsPage };

    // Posts a pending new customer; answers the current customer's id, nullopt when there
    // is none or posting failed (the owner has told the user why).
    using PostCustomer = std::function<std::optional<int>()>;

    CustomerDetailTabs(const QSqlDatabase& db, Host host, const CustomerFileFolder& folder,
                       QWidget* parent = nullptr);

    void setPostCustomer(PostCustomer postCustomer) { m_postCustomer = std::move(postCustomer); }
    void setDialer(std::function<void(const QString&)> dial) { m_dial = std::move(dial); }
    // Short notices (a command whose window comes later).
    void setNotice(std::function<void(const QString&)> notice) { m_notice = std::move(notice); }
    void setUrlOpener(std::function<bool(const QUrl&)> opener) { m_openUrl = std::move(opener); }

    // The customer shown: its id, or none; pendingNew when a new customer is being
    // entered and not yet posted. Reloads the active page.
    void setCustomer(std::optional<int> customerId, bool pendingNew = false);
    std::optional<int> customerId() const { return m_customerId; }
    // Reloads what the active page shows.
    void refreshCurrentPage();

    // The list window shows its own first page and the number list as a popup.
    void setFirstPage(QWidget* page, const QString& caption);
    QWidget* phonePanel() const { return m_phonePanel; }

    bool loadPhones();
    bool loadExtendedValues();
    bool saveExtendedValues();
    bool loadFiles();
    void addFiles();
    void removeSelectedFile();
    bool loadBusinessRecords();
    void deleteBusinessRecord();

    // The phone buttons.
    void newPhone();
    bool savePhone();
    void deletePhone();
    void cancelPhone();
    // The two buttons of the "拨号" column, on the focused number.
    void dialFocusedNumber();
    void callFocusedNumber();

    PhoneListModel* phoneModel() const { return m_phoneModel; }
    BusinessRecordListModel* businessModel() const { return m_busiModel; }
    QTableView* phoneView() const { return m_phoneView; }
    PropertyGrid* extendedGrid() const { return m_extGrid; }
    QPushButton* extendedSaveButton() const { return m_extSave; }
    QListWidget* fileList() const { return m_fileList; }
    QTableView* businessView() const { return m_busiView; }

private:
    QWidget* buildPhonePanel();
    QWidget* buildExtendedPage();
    QWidget* buildFilesPage();
    QWidget* buildBusinessPage();
    QWidget* buildEmptyPage();
    bool isOpen() const { return m_customerId.has_value() || m_pendingNew; }
    std::optional<int> postCustomer();
    QString focusedNumber() const;
    void pageShown(int index);
    void showError(const QString& error);
    void openFile(const QString& path);
    void addFileItem(const CustomerFile& file);

    QSqlDatabase m_db;
    Host m_host;
    CustomerFileFolder m_folder;
    PostCustomer m_postCustomer;
    std::function<void(const QString&)> m_dial;
    std::function<void(const QString&)> m_notice;
    std::function<bool(const QUrl&)> m_openUrl;
    std::optional<int> m_customerId;
    bool m_pendingNew = false;

    PhoneListModel* m_phoneModel;
    BusinessRecordListModel* m_busiModel;
    QWidget* m_phonePanel = nullptr;
    QTableView* m_phoneView = nullptr;
    PropertyGrid* m_extGrid = nullptr;
    QPushButton* m_extSave = nullptr;
    QListWidget* m_fileList = nullptr;
    QTableView* m_busiView = nullptr;
    QLabel* m_busiCount = nullptr;
};
