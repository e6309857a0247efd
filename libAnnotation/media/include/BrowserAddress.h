#pragma once

// Which addresses stored in a lesson page may be opened in a browser object:
// http and https as they are, an address without scheme as http, nothing
// else (file, javascript, data ...), so a lesson cannot open local files or
// run script through its home button.

#include <string>

// True with loadable set to the address to open; false leaves it alone.
bool MakeLoadableBrowserAddress(const std::string& address, std::string& loadable);
