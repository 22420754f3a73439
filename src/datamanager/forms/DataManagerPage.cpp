/*
 * Keeps the form and sheet; the form, as QObject parent, owns the page.
 */
#include "datamanager/forms/DataManagerPage.h"

#include "datamanager/forms/TfrmDataManager.h"

DataManagerPage::DataManagerPage(TfrmDataManager *form, QWidget *sheet) : QObject(form), form_(form), sheet_(sheet)
{
}
