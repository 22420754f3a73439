/*
 * Gives the one process-wide AppState, built on the first call as a function-local static.
 */
#include "core/AppState.h"

AppState &appState()
{
    static AppState state;
    return state;
}
