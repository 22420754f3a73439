#include "core/app/EventPacer.h"

bool EventPacer::due()
{
    if (since_.isValid() && since_.elapsed() < kEventIntervalMs)
        return false;
    since_.start();
    return true;
}
