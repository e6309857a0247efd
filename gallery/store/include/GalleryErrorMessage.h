#pragma once

#include "CAtlString.h"

// A modal critical box without a parent, titled with the browse view's
// "Error" display string, with the message and one OK button. It goes
// through the foundation's message-box presenter (AfxMessageBoxShow), so
// tests answer it; call it on the thread that runs the Qt event loop.
void GalleryErrorMessage(const CAtlString& message);
