#pragma once

// Build and version texts of the program. The bracketed forms carry "[:" and
// ":]" so that tools can find them in the executable.

// "[:built " followed by buildDate(), then ":]".
const char* buildString();
// The compiler's stamps, time first: "hh:mm:ss Mmm dd yyyy".
const char* buildDate();
// "[:Orvan Technologies 1.4.25.0:]"
const char* buildVersion();
// "1.4.25.0"
const char* buildVersionNumber();
// "1.4"
const char* applicationVersion();
