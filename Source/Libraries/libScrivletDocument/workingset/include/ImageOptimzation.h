#pragma once

// The resolution-reduction strategies, one per kind of page object a
// picture is for: a plain picture, the picture fill of a shape or table, and
// the picture of a creative pen. Each decides whether a picture of a size is
// worth reducing; the reduction step itself decodes the picture and reports
// failure, writing nothing.

#include "COrvanFilePath.h"
#include "RectF.h"
#include "WinTypes.h"

namespace OrvanOptimizeImage {

class CImageOptimization {
public:
    CImageOptimization() = default;
    CImageOptimization(bool compressible, const COrvanFilePath& path);

    // (-1, -1, -1, -1): no size to fit.
    virtual RectF getResizingRect();
    virtual ~CImageOptimization() = default;
    // Both the width and the height strictly greater than the rectangle's.
    virtual bool IsResolutionReductionRequired(unsigned int width, unsigned int height) = 0;
    // E_FAIL: there is no reduction step; target stays untouched.
    virtual HRESULT OptimizeImage(const COrvanFilePath& target) = 0;

    // "ResolutionReductionFactor" in percent (default 50), read once.
    static int getCompressionFactor();

    bool IsCompressible() const { return m_compressible; }
    const COrvanFilePath& GetPath() const { return m_path; }

protected:
    bool RectangleExceeded(unsigned int width, unsigned int height);
    HRESULT DecodeAndFail();

    bool m_compressible = false;
    COrvanFilePath m_path;
};

class CDefaultImageOptimization : public CImageOptimization {
public:
    CDefaultImageOptimization(bool compressible, const COrvanFilePath& path);
    RectF getResizingRect() override;
    bool IsResolutionReductionRequired(unsigned int width, unsigned int height) override;
    HRESULT OptimizeImage(const COrvanFilePath& target) override;
};

class CFillToolImageOptimization : public CImageOptimization {
public:
    CFillToolImageOptimization(bool compressible, const COrvanFilePath& path);
    RectF getResizingRect() override;
    bool IsResolutionReductionRequired(unsigned int width, unsigned int height) override;
    HRESULT OptimizeImage(const COrvanFilePath& target) override;
};

class CCustomCreativePenImageOptimization : public CImageOptimization {
public:
    explicit CCustomCreativePenImageOptimization(const COrvanFilePath& path);
    RectF getResizingRect() override;
    bool IsResolutionReductionRequired(unsigned int width, unsigned int height) override;
    HRESULT OptimizeImage(const COrvanFilePath& target) override;
};

} // namespace OrvanOptimizeImage
