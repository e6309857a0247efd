#include "BuildInfo.h"

// The build's identity; the bracketed form is what tools look for.
#define ORVAN_BUILD_ID "[:Orvan Technologies 1.4.25.0:]"
#define ORVAN_BUILD_ID_NUM "1.4.25.0"
#define ORVAN_APP_VERSION "1.4"
#define ORVAN_BUILD_DATE __TIME__ " " __DATE__

const char* buildString()
{
    return "[:built " ORVAN_BUILD_DATE ":]";
}

const char* buildDate()
{
    return ORVAN_BUILD_DATE;
}

const char* buildVersion()
{
    return ORVAN_BUILD_ID;
}

const char* buildVersionNumber()
{
    return ORVAN_BUILD_ID_NUM;
}

const char* applicationVersion()
{
    return ORVAN_APP_VERSION;
}
