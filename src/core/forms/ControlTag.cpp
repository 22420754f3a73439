#include "core/forms/ControlTag.h"

#include <QObject>
#include <QVariant>

namespace {

constexpr const char *kTagProperty = "Tag";

} // namespace

int controlTag(const QObject *object)
{
    return object ? object->property(kTagProperty).toInt() : 0;
}

void setControlTag(QObject *object, int tag)
{
    if (object)
        object->setProperty(kTagProperty, tag);
}
