#pragma once

// The MFC-style odds the libraries call: diagnostic traces (which do nothing
// here), the module state, the address checks and the built-in error texts.

struct AFX_MODULE_STATE;

inline void ATLTRACE(const char*, ...) { }
inline void ATLTRACE(const wchar_t*, ...) { }

// There is no module state on this platform.
inline AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    return nullptr;
}

// Only null is known to be invalid.
inline bool AtlIsValidAddress(const void* address, unsigned long, bool = true)
{
    return address != nullptr;
}
inline bool AfxIsValidAddress(const void* address, unsigned long, bool = true)
{
    return address != nullptr;
}

// Copies the built-in text of id, at most size - 1 characters, and a
// terminator into buffer; returns the number of characters copied. Texts
// exist for 61473 to 61477; any other id gives "Unknown error".
int AfxLoadString(unsigned int id, wchar_t* buffer, unsigned int size);
