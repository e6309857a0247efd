#pragma once

// The picture-resolution decisions on insert, edit and save: whether a
// picture is worth reducing, the question to the user (remembered as a
// preference when asked to), and the strategy by the kind of page object the
// picture is for. The reduction step reports failure, so every flow leaves
// the pictures as they are.

#include "CAtlArray.h"
#include "CComPtr.h"
#include "COrvanFilePath.h"
#include "LessonDeclarations.h"

#include <boost/shared_ptr.hpp>

class IAnnotation4Base;
class ITempFileManager;

namespace OrvanOptimizeImage {
class CImageOptimization;
} // namespace OrvanOptimizeImage

namespace OrvanCompressImage {

class ICompressImageCommandUiDelegate;

using COrvanFilePathArray = CAtlArray<COrvanFilePath>;

// What an insertion does ("ResolutionReductionStrategy").
enum enumCompressionPreferenceOptions : int32_t {
    eCompressionAsk = 0,
    eCompressionNever = 1,
    eCompressionAlways = 2,
};

inline constexpr const wchar_t* kImageResolutionSettingsKey = L"Scrivlet\\ImageResolutionSettings";
inline constexpr const wchar_t* kImageResolutionSettingsDomain = L"example.orvan.Registry";

class CCompressImageCommand {
public:
    explicit CCompressImageCommand(const ICommandUiDelegate* commandUi);
    virtual ~CCompressImageCommand();

    CCompressImageCommand(const CCompressImageCommand&) = delete;
    CCompressImageCommand& operator=(const CCompressImageCommand&) = delete;

    virtual bool HandleEditImageCompressionCommand(const COrvanFilePathArray& in, COrvanFilePathArray& out,
        CAtlArray<CComPtr<IAnnotation4Base>>& objects);
    virtual bool HandleInsertImageCompressionCommand(const COrvanFilePathArray& in, COrvanFilePathArray& out,
        CAtlArray<CComPtr<IAnnotation4Base>>& objects);

    static void CompressAllImages(
        CAtlArray<COrvanFilePath>& files, CAtlArray<CComPtr<IAnnotation4Base>>& objects);
    static bool IsOptimizationRequired(CAtlArray<COrvanFilePath>& files);
    static bool IsOptimizationRequired(const CAtlArray<CComPtr<IAnnotation4Base>>& objects);
    static bool IsImageOptimizable(CAtlArray<CComPtr<IAnnotation4Base>>& objects, const COrvanFilePath& file);
    static bool IsImageOptimizable(
        const CComPtr<IAnnotation4Base>& object, CAtlArray<CComPtr<IAnnotation4Base>>& objects);
    static bool IsResolutionReductionRequired(
        CAtlArray<CComPtr<IAnnotation4Base>>& objects, const COrvanFilePath& file);
    static boost::shared_ptr<OrvanOptimizeImage::CImageOptimization> CreateImageOptimzationStrategy(
        CAtlArray<CComPtr<IAnnotation4Base>>& objects, bool compressible, const COrvanFilePath& file);
    static bool IsCompressibleImageType(const COrvanFilePath& file);
    static bool IsCompressibleImageType(const CComPtr<IAnnotation4Base>& object);
    static bool ImageIsCompressible(const COrvanFilePath& file);
    static bool ImageIsCompressible(const CComPtr<IAnnotation4Base>& object);
    static bool IsAnimatedGif(const COrvanFilePath& file);
    static bool IsAnimatedGif(const CComPtr<IAnnotation4Base>& object);
    static bool IsAnimatedGIFCompressible(const COrvanFilePath& file);
    static bool IsImageFileExceedsUpperThreshold(const COrvanFilePath& file);
    // Where a reduced picture of file would go; creates the folder (recorded
    // for DeleteTempImageFolder) inside the private temporary folder.
    static void GetModifiedPathForImageCompression(COrvanFilePath& file);
    // Removes the folders GetModifiedPathForImageCompression made, and only
    // those inside the private temporary folder.
    static void DeleteTempImageFolder();
    static void getTempImageDirectoryPath(CAtlString& path);
    static COrvanFilePath GetManagedFilePath(CComPtr<IAnnotation4Base> object, ITempFileManager* workingSet);
    static void IsPopUpDialogAllowedForAnn(
        CAtlArray<CComPtr<IAnnotation4Base>>& objects, unsigned int mask, bool& allowed);
    static enumCompressionPreferenceOptions getResolutionStrategyPreference();
    static void setResolutionStrategyPreference(enumCompressionPreferenceOptions value);
    static bool IsImageCaptured();
    static void SetImageCaptured(bool captured);

private:
    ICompressImageCommandUiDelegate* m_uiDelegate = nullptr;
};

} // namespace OrvanCompressImage
