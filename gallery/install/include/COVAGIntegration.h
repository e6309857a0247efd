#pragma once

// The addresses and time-out of the content-sharing integration, as the
// URL resources file last gave them. Kept for the integration's owner;
// nothing in the gallery reads them back.

#include "CAtlString.h"

class COVAGIntegration {
public:
    struct Urls {
        CAtlString upp;
        CAtlString mdp;
        CAtlString lup;
        CAtlString lupMethod;
        CAtlString lst;
        CAtlString lstMethod;
        CAtlString dup;
        CAtlString dlr;
        CAtlString ulr;
        CAtlString mup;
        CAtlString ufp;
        CAtlString fbs;
        CAtlString srl;
    };
    struct TimeOuts {
        int requestTimeout = 0;
    };

    static Urls GetUrls();
    static void SetUrls(const Urls& urls);
    static TimeOuts GetTimeOuts();
    static void SetTimeOuts(const TimeOuts& timeOuts);
};
