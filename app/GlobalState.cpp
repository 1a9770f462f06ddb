/*
 * Defines the shared play state; the reset must repeat its initialisers.
 */
#include "app/GlobalState.h"

int g_iLevel = -1;
bool g_nPause = false;
bool g_bGameEnd = false;
int g_iCurTime = 1;

void ResetGlobalState() {
    g_iLevel = -1;
    g_nPause = false;
    g_bGameEnd = false;
    g_iCurTime = 1;
}
