#include "core/forms/FormRegistry.h"

FormRegistry &formRegistry()
{
    static FormRegistry registry;
    return registry;
}

QWidget *FormRegistry::filter()
{
    if (!frmFilter && createFilter)
        frmFilter = createFilter();
    return frmFilter;
}

QWidget *FormRegistry::dataManager()
{
    if (!frmDataManager && createDataManager) {
        frmDataManager = createDataManager();
        if (configureDataManager)
            configureDataManager(frmDataManager);
    }
    return frmDataManager;
}
