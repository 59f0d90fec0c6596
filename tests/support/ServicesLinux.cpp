/*
 * Linux builds answer no to both: neither Windows services nor Wine.
 */
#include "tests/support/Services.h"

bool onWindowsServices() {
    return false;
}

bool runsUnderWine() {
    return false;
}
