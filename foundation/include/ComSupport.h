#pragma once

// Everything of the COM emulation in one include.

#include "AfxSupport.h"
#include "Bstr.h"
#include "CComPtr.h"
#include "Guid.h"
#include "IUnknown.h"
#include "OrvanVariant.h"
#include "WinTypes.h"
