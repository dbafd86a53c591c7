/*
 * Declares a tabbed dialog for maintaining lookup lists, where one Page record per tab holds its
 * widgets and the row being edited.
 */
#pragma once

#include "ShopDialog.h"

#include <QList>

class FooterGrid;
class MoneyEdit;
class PinyinComboBox;
class QCheckBox;
class QLineEdit;
class QTabWidget;
class Session;

// The data dictionary: sixteen lookup lists, one page each.
class TForm_zl_sjzd : public ShopDialog
{
    Q_OBJECT
public:
    TForm_zl_sjzd(Session &session, int page, QWidget *parent = nullptr);

    void showPage(int page);

protected:
    void firstShow() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pointers are plain references to widgets owned by the tab page. Those from isDefault to
    // brand are null when the kind lacks that field.
    struct Page
    {
        QString kind;
        QLineEdit *name = nullptr;
        QCheckBox *isDefault = nullptr;
        QCheckBox *paidAtOnce = nullptr;
        PinyinComboBox *account = nullptr;
        QLineEdit *taxRate = nullptr;
        MoneyEdit *opening = nullptr;
        PinyinComboBox *brand = nullptr;
        FooterGrid *grid = nullptr;
        // Id of the row last copied into the fields, or 0 for none.
        qint64 chosenId = 0;
    };

    void buildPage(int index);
    void listPage(int index);
    void listModels(Page &p);
    void fillFields(int index, int row);
    void clearFields(Page &p);
    void save(int index, bool modify);
    void remove(int index);
    QString brandId(const Page &p) const;

    Session &m_session;
    QTabWidget *m_tabs;
    QList<Page> m_pages;
};
