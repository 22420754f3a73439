#include "core/forms/FormRegistry.h"

FormRegistry &formRegistry()
{
    static FormRegistry registry;
    return registry;
}
