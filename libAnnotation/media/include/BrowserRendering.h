#pragma once

// The browser object's drawing that stands apart from the object: the
// progress bar under the address, the error screen and its "Refresh" button.

#include "CAtlString.h"
#include "RectF.h"

#include <boost/shared_ptr.hpp>

class GXGraphicsContext;

// Nothing for 0 (result 0); otherwise the fill's result. Not clamped.
int RenderProgressBar(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& r, int percent);
// button receives the rectangle drawn.
void RenderRefreshButton(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& layout, RectF& button);
// The texts are drawn as plain text.
void RenderOopsScreen(const boost::shared_ptr<GXGraphicsContext>& ctx, const RectF& r,
    const CAtlString& title, const CAtlString& message, RectF& refreshButton);
