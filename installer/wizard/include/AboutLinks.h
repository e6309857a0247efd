#pragma once

// Where a link clicked in the About text goes. Only http and https
// addresses reach the desktop's browser; other schemes are ignored. The
// installer often runs as root, and a browser started as root is not
// wanted: then the address is shown in a box to be copied instead.

#include "CAtlString.h"

#include <QString>
#include <functional>
#include <sys/types.h>

class AboutLinks {
public:
    using Launcher = std::function<bool(const CAtlString& address)>;
    using EffectiveUid = std::function<uid_t()>;
    // Shows the address as selectable text.
    using AddressBox = std::function<void(const QString& address)>;

    AboutLinks() = delete;

    static void Open(const QString& address);

    // Seams for tests; an empty function restores the real one. Each
    // returns the previous function.
    static Launcher SetLauncher(Launcher launcher);
    static EffectiveUid SetEffectiveUid(EffectiveUid uid);
    static AddressBox SetAddressBox(AddressBox box);
};
