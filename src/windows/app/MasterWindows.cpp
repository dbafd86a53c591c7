/*
 * Registers sixteen keys for the data dictionary window and one each for customers and suppliers.
 */
#include "Windows.h"

#include "TForm_kh_da.h"
#include "TForm_zl_sjzd.h"
#include "WindowTable.h"

// The data dictionary and the customer and supplier records.
void register_master_windows(WindowTable &table)
{
    for (int page = 1; page <= 16; ++page) {
        table.add(QStringLiteral("ZL_A_") + QString::number(page),
                  [page](const WindowContext &c) -> QDialog * {
                      // An argument that reads as a number sets the index; otherwise it follows
                      // the key, ZL_A_1 giving 0 and ZL_A_16 giving 15. The page is captured by
                      // value because the loop is over when this runs.
                      bool ok = false;
                      const int index = c.argument.toInt(&ok);
                      return new TForm_zl_sjzd(c.session, ok ? index : page - 1, c.parent);
                  });
    }
    table.add(QStringLiteral("KH_A"), [](const WindowContext &c) -> QDialog * {
        return new TForm_kh_da(c.session, parties::Kind::Customer, c.parent);
    });
    table.add(QStringLiteral("KH_B"), [](const WindowContext &c) -> QDialog * {
        return new TForm_kh_da(c.session, parties::Kind::Supplier, c.parent);
    });
}
