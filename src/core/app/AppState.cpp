/*
 * Gives the single AppState, made on the first call and kept for the whole run.
 */
#include "core/app/AppState.h"

AppState &appState()
{
    static AppState state;
    return state;
}
