#pragma once

// The stored preview of a widget folder ("_sv/preview.png"). Its declared
// size is read first; a picture larger than MaxSide a side, or one that
// cannot be read, gives an empty pointer.

#include "CAtlString.h"

#include <QByteArray>

#include <boost/shared_ptr.hpp>

class GXImage;

class BrowserWidgetPreview {
public:
    static constexpr int MaxSide = 4096;
    static boost::shared_ptr<GXImage> Load(const CAtlString& folder);
    // The same for a file's bytes (the reader behind Load).
    static boost::shared_ptr<GXImage> FromBytes(const QByteArray& bytes);
};
