/*
 * Shows a placeholder picture where a movie would be, without running the movie.
 * HookupFlashControl reads the size and background colour from the movie file itself, and
 * DrawBitmapIntoGraphics then stretches the shared placeholder over the destination, drawing
 * nothing when there is no picture.
 */
#include "CFakeFlashContainer.h"

#include "FlashHeader.h"
#include "GXColorMatrix.h"
#include "GXGraphicsContext.h"
#include "GXImage.h"
#include "GXImageAttributes.h"
#include "IAnnotationResource.h"

CFakeFlashContainer::CFakeFlashContainer(IFlashAnnotation* owner, int installedVersion)
    : m_owner(owner)
    , m_version(installedVersion)
{
}

CFakeFlashContainer::~CFakeFlashContainer() = default;

bool CFakeFlashContainer::HookupFlashControl(
    const COrvanFilePath& movie, CSize& size, IAppWindowInformation*, const RectF&)
{
    m_moviePath = movie;
    if (!movie.FileExists())
        return false;
    size = CalculateSizeOfFlashMovie(movie);
    // Both sides must be at least 10, so a movie of 9 by 200 is refused. The caller's size and
    // m_moviePath have already been overwritten by then.
    if (size.cx <= 9 || size.cy <= 9)
        return false;
    m_backgroundColor = findBKColorOfFlashMovie(movie);
    ResizeInternalFlashControlToScreenPixels(size);
    return true;
}

void CFakeFlashContainer::DrawBitmapIntoGraphics(
    const boost::shared_ptr<GXGraphicsContext>& context, RectF destination, RectF, int alpha, bool)
{
    if (!context || !pAnnotationResource_G)
        return;
    const boost::shared_ptr<GXImage> placeholder = pAnnotationResource_G->GetFlashPlaceholderBitmap();
    if (!placeholder)
        return;
    const int width = int(placeholder->GetWidth());
    const int height = int(placeholder->GetHeight());
    if (alpha == 255) {
        // The whole placeholder is the source, whatever part of the movie the caller asked for.
        context->DrawImage(placeholder, destination, 0, 0, width, height, GXUnitPixel, nullptr);
        return;
    }
    GXColorMatrix matrix;
    matrix.SetToIdentity();
    matrix.GetMutableRawMatrix()->m[4][4] = float(256 - alpha);
    GXImageAttributes attributes;
    attributes.SetColorMatrix(&matrix);
    context->DrawImage(placeholder, destination, 0, 0, width, height, GXUnitPixel, &attributes);
}
