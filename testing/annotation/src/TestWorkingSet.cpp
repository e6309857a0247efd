/*
 * Keeps a working set in a temporary folder, where a token is the name of a file directly inside
 * it. Files enter through AddFile or TakeIn, which register the token once the file is in place;
 * lookups go through GetPathNameForToken, which answers only for registered tokens. Resources of
 * 3D models are kept apart, in their own map from token to path. The bulk calls for pages, brushes
 * and 3D objects only import the files, leaving their output arguments as they were.
 */
#include "TestWorkingSet.h"

#include "AnnotationFactory.h"
#include "CAnnotationArray.h"
#include "IAnnotation4Base.h"

#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "PathNameFunctions.h"

#include "GXBitmap.h"
#include "GXImage.h"

#include "tinyxml.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QPixmap>

namespace mosaiq::test {

TestWorkingSet::TestWorkingSet()
    : m_folder(QDir::tempPath() + QStringLiteral("/workingset-XXXXXX"))
{
}

TestWorkingSet::~TestWorkingSet() = default;

COrvanDirectoryPath TestWorkingSet::Folder() const
{
    // An empty path is the signal, used throughout this class, that the temporary folder could not
    // be made.
    if (!m_folder.isValid())
        return {};
    // The Qt path is encoded to the file system's own bytes first, because the conversion function
    // takes a file system string.
    return COrvanDirectoryPath(MakePathFromFileSystemString(QFile::encodeName(m_folder.path()).constData()));
}

bool TestWorkingSet::AddFile(const CAtlString& token, const QByteArray& contents)
{
    // Only a plain file name passes, so the name joined to the folder below stays directly inside
    // it.
    if (Folder().IsEmptyPath() || !IsPlainFileName(token))
        return false;
    QFile file(QString::fromWCharArray(token.GetString()).prepend(m_folder.path() + QLatin1Char('/')));
    // Truncating means a second call with the same token replaces the contents. A short write
    // counts as failure, and the token is then not registered by this call.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(contents) != contents.size())
        return false;
    m_tokens.insert(token.GetString());
    return true;
}

bool TestWorkingSet::IsManaged(const CAtlString& token) const
{
    return m_tokens.count(token.GetString()) != 0;
}

COrvanFilePath TestWorkingSet::GetPathNameForToken(const CAtlString& token)
{
    // An unregistered token gives an empty path even if a file of that name lies in the folder.
    if (!IsManaged(token))
        return {};
    return Folder().CreateFilePath(token);
}

HRESULT TestWorkingSet::TakeIn(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token, bool move)
{
    // Shared by copying, moving and importing. The token is written and registered only after the
    // file has arrived, so on failure the caller's token keeps its old value.
    const COrvanDirectoryPath folder = Folder();
    if (folder.IsEmptyPath() || !source.FileExists() || source.IsDirectory())
        return E_FAIL;
    // An empty base name means the source's own name is kept; a name that is not plain is replaced
    // by a neutral one instead of failing the call.
    CAtlString base = baseName.IsEmpty() ? source.GetBaseFileName() : baseName;
    if (!IsPlainFileName(base))
        base = L"file";
    const COrvanFilePath target
        = COrvanDirectoryPath::CreateUniqueFilePath(folder, base, source.GetFileExtension());
    if (target.IsEmptyPath())
        return E_FAIL;
    const bool done = move ? CFileManipulator::MoveFileTo(source, target)
                           : CFileManipulator::CopyFileTo(source, target, true);
    if (!done)
        return E_FAIL;
    // The token comes from the unique target, not from the requested base name, since the two can
    // differ when the name is already taken.
    token = target.GetFileName();
    m_tokens.insert(token.GetString());
    return S_OK;
}

HRESULT TestWorkingSet::CopyFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    return TakeIn(source, baseName, token, false);
}

HRESULT TestWorkingSet::MoveStagingAreaFileToWorkingSet(
    const COrvanFilePath& source, const CAtlString& baseName, CAtlString& token)
{
    // Files the program made itself (pictures written at a save) come from
    // its private temporary folder; anything else only from the staging area.
    const COrvanDirectoryPath privateFolder = COrvanDirectoryPath::GetTempFileDirectoryPath();
    // The empty check comes first so that containment is never asked of a missing private folder.
    // A source in neither place is refused before anything is moved.
    if (!GetStagingAreaPath().ContainsRealPath(source)
        && (privateFolder.IsEmptyPath() || !privateFolder.ContainsRealPath(source)))
        return E_INVALIDARG;
    return TakeIn(source, baseName, token, true);
}

boost::shared_ptr<GXImage> TestWorkingSet::GetImage(const CAtlString& token)
{
    const COrvanFilePath path = GetPathNameForToken(token);
    if (path.IsEmptyPath() || !path.FileExists())
        return {};
    boost::shared_ptr<GXImage> image = GXImage::FromFile(path.GetFilePathString());
    // A picture without width or height is treated like one that cannot be read, so callers get
    // either a usable image or null.
    if (!image || image->GetWidth() == 0 || image->GetHeight() == 0)
        return {};
    return image;
}

boost::shared_ptr<GXBitmap> TestWorkingSet::GetThumbnail(const CAtlString& token)
{
    const COrvanFilePath path = GetPathNameForToken(token);
    if (path.IsEmptyPath())
        return {};
    QPixmap picture;
    if (!picture.load(QString::fromWCharArray(path.GetFilePathString().GetString())))
        return {};
    // Scaled to fit within 80 by 60 with its proportions kept: a 400 by 200 picture becomes 80 by
    // 40. Smaller pictures are enlarged to fit as well.
    return boost::shared_ptr<GXBitmap>(
        new GXBitmap(picture.scaled(80, 60, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

unsigned TestWorkingSet::GetNumberOfFrames(const CAtlString& token, _GUID* dimension)
{
    boost::shared_ptr<GXImage> image = GetImage(token);
    // An unknown token or unreadable picture has 0 frames; otherwise the image counts them for the
    // given dimension.
    return image ? image->GetFrameCount(dimension) : 0;
}

long TestWorkingSet::GetFrameDelay(const CAtlString& token, long frame)
{
    const COrvanFilePath path = GetPathNameForToken(token);
    if (path.IsEmptyPath() || frame < 0)
        return 0;
    QImageReader reader(QString::fromWCharArray(path.GetFilePathString().GetString()));
    // Some formats cannot jump between images, so a failed jump is accepted for frame 0, where the
    // reader already stands. For any later frame it means there is no such frame to ask about.
    if (!reader.jumpToImage(int(frame)) && frame != 0)
        return 0;
    return reader.nextImageDelay();
}

uint32_t TestWorkingSet::GetSizeOfWorkingSet()
{
    if (!m_folder.isValid())
        return 0;
    // Summed in 64 bits and capped at the largest 32-bit value, so a huge set reports 0xFFFFFFFF
    // instead of wrapping to a small number. Only files directly in the folder count; those in
    // subfolders such as the staging area do not.
    uint64_t total = 0;
    const QFileInfoList entries = QDir(m_folder.path()).entryInfoList(QDir::Files | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries)
        total += uint64_t(entry.size());
    return total > 0xFFFFFFFFu ? 0xFFFFFFFFu : uint32_t(total);
}

COrvanDirectoryPath TestWorkingSet::GetStagingAreaPath() const
{
    COrvanDirectoryPath path = Folder();
    if (path.IsEmptyPath())
        return path;
    // The staging area lies inside the working folder and is created on request, so asking for its
    // path is enough before writing to it.
    path.AddDirectoryToPath(L"scratch");
    CDirectoryManipulator::CreateDirectory(path);
    return path;
}

COrvanDirectoryPath TestWorkingSet::GetImagesDirectoryPath() const
{
    COrvanDirectoryPath path = Folder();
    if (path.IsEmptyPath())
        return path;
    path.AddDirectoryToPath(L"images");
    CDirectoryManipulator::CreateDirectory(path);
    return path;
}

HRESULT TestWorkingSet::CreateFlashPanel(const CAtlString& name, COrvanFilePath& path)
{
    // The name "intro" gives the token "intro.swf". The file is only a three-byte stub, and path
    // is set only on success.
    CAtlString token = name + L".swf";
    if (!IsPlainFileName(token) || !AddFile(token, QByteArray("FWS")))
        return E_FAIL;
    path = GetPathNameForToken(token);
    return S_OK;
}

COrvanFilePath TestWorkingSet::UnManageFile(const CAtlString& token)
{
    // The path has to be looked up before the token is erased, as an unregistered token yields an
    // empty path. The file itself stays on disk and is simply no longer managed.
    COrvanFilePath path = GetPathNameForToken(token);
    m_tokens.erase(token.GetString());
    return path;
}

void TestWorkingSet::AddDeepLevelSubFoldersAndFiles(const CAtlString& folder, const CAtlString& subfolder,
    CAtlArray<CAtlString>& subfolders, CAtlArray<COrvanFilePath>& files, bool copy)
{
    // For each file: folder/subfolder/<its folder> in the working folder, the
    // file copied there when asked, and its token mapped to it. The folders
    // are recorded as given; nothing is made outside the working folder.
    const COrvanDirectoryPath root = Folder();
    // The two arrays are read in pairs, and surplus entries of the longer one are ignored.
    for (size_t i = 0; i < subfolders.GetCount() && i < files.GetCount(); ++i) {
        m_deepFolders.push_back(subfolders[i]);
        COrvanDirectoryPath target = root;
        CAtlString token;
        const CAtlString& deepest = subfolders[i];
        for (const CAtlString* part : { &folder, &subfolder, &deepest }) {
            if (part->IsEmpty())
                continue;
            target.AddDirectoryToPath(*part);
            token += *part;
            // Exactly one slash ends each part, whether or not it was given with one: "a", "b/"
            // and an empty folder with the file "m.obj" give the token "a/b/m.obj".
            if (token[token.GetLength() - 1] != L'/')
                token += L"/";
        }
        const CAtlString name = files[i].GetFileName();
        token += name;
        // Tested before any folder is created, so parts that lead out of the working folder leave
        // no trace on disk. The entry is skipped, though its folder is already recorded.
        if (root.IsEmptyPath() || !root.ContainsRealPath(target))
            continue;
        if (!target.DirectoryExists())
            CDirectoryManipulator::CreateDirectory(target);
        const COrvanFilePath placed = target.CreateFilePath(name);
        // The folder now exists, so the full file path is checked again before anything is written
        // to it.
        if (copy && !root.ContainsRealPath(placed))
            continue;
        if (copy)
            CFileManipulator::CopyFileTo(files[i], placed, true);
        // The mapping is made without copying too, so the path may name a file that is not there
        // yet. A repeated token takes the latest path.
        m_resources3D[token.GetString()] = placed;
    }
}

COrvanFilePath TestWorkingSet::CreateAbsoluteFilePathFromToken(const CAtlString& token)
{
    return COrvanFilePath(Folder().GetDirectoryPathString() + L"/" + token);
}

bool TestWorkingSet::Query3DResourceFileByToken(const CAtlString& token, COrvanFilePath& path)
{
    const auto found = m_resources3D.find(token.GetString());
    // For an unknown token the caller's path is left unchanged.
    if (found == m_resources3D.end())
        return false;
    path = found->second;
    return true;
}

bool TestWorkingSet::isImageCompressible(const COrvanFilePath& path)
{
    // Judged by extension alone, without opening the file; lowering the case lets ".PNG" match as
    // well.
    const CAtlString extension = path.GetFileExtension().MakeLower();
    return extension == L".png" || extension == L".jpg" || extension == L".jpeg" || extension == L".bmp";
}

void TestWorkingSet::Import(const CAtlArray<COrvanFilePath>& files, bool staged)
{
    const COrvanDirectoryPath stagingArea = staged ? GetStagingAreaPath() : COrvanDirectoryPath();
    for (size_t i = 0; i < files.GetCount(); ++i) {
        // With staged set, files outside the staging area are passed over without an error.
        if (staged && !stagingArea.ContainsRealPath(files[i]))
            continue;
        CAtlString token;
        // The empty name keeps the source's own, and the source is copied, not moved. Files that
        // fail are dropped, so m_imported lists just the tokens that were really taken in.
        if (TakeIn(files[i], CAtlString(), token, false) == S_OK)
            m_imported.push_back(token);
    }
}

HRESULT TestWorkingSet::CreateSWFToWrapFLVVideo(const CAtlString& videoToken, COrvanFilePath& playerFile,
    CAtlString& properties, const CAtlString& givenProperties)
{
    // A stub player beside the video; the player finds the video by token.
    const COrvanFilePath video = GetPathNameForToken(videoToken);
    if (video.IsEmptyPath() || !video.FileExists())
        return E_INVALIDARG;
    const COrvanFilePath player
        = COrvanDirectoryPath::CreateUniqueFilePath(Folder(), video.GetBaseFileName() + L"_player", L".swf");
    if (player.IsEmptyPath() || !AddFile(player.GetFileName(), QByteArray("FWS")))
        return E_FAIL;
    // The outputs are set only once the player file is written, so a failed call leaves both
    // untouched.
    playerFile = player;
    properties = givenProperties;
    if (!properties.IsEmpty())
        properties += L"&";
    // The given properties come first: "a=1" with the token "v.flv" gives "a=1&file=v.flv", and
    // without given properties the result has no leading separator.
    properties += L"file=" + videoToken;
    return S_OK;
}

void TestWorkingSet::CreateAnnotationsOnFilesInStagingArea(
    const CAtlArray<COrvanFilePath>& stagedFiles, CAnnotationArray& objects)
{
    Import(stagedFiles, true);
}

void TestWorkingSet::CreatePagesOnFilesInStagingArea(const CAtlArray<COrvanFilePath>& stagedFiles,
    CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages, CAtlArray<CAtlString>& groupNames,
    CAtlArray<boost::shared_ptr<CAtlArray<CAtlString>>>& groupPages, bool keepCopy)
{
    Import(stagedFiles, true);
}

void TestWorkingSet::CreateAnnotationsOnFiles(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    // The import and the loop below are independent: a file that is not a picture is still
    // imported, and a picture whose import failed can still become an annotation.
    Import(files, false);
    // Each readable picture becomes a raster image through the factory, the
    // picture handed over inline so that it is read wherever it lies.
    for (size_t i = 0; i < files.GetCount(); ++i) {
        QFile file(QString::fromStdWString(std::wstring(files[i].GetFilePathString().GetString())));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray bytes = file.readAll();
        QImageReader reader(&file);
        // Reading all bytes left the file at its end, so it is rewound before the reader looks for
        // the picture's size.
        file.seek(0);
        const QSize size = reader.size();
        if (bytes.isEmpty() || !size.isValid())
            continue;
        CComPtr<IAnnotation4Base> picture = CreateAnnotationObject(ANNOTATION_RASTERIMAGE, this);
        if (!picture)
            continue;
        // The element sits at the origin in the picture's own pixel size, so a 40 by 30 picture
        // gets width 40 and height 30. Base64 keeps the raw bytes free of characters that would
        // upset the XML.
        const QByteArray xml = "<image x=\"0\" y=\"0\" width=\"" + QByteArray::number(size.width())
            + "\" height=\"" + QByteArray::number(size.height()) + "\" xlink:href=\"data:;base64,"
            + bytes.toBase64() + "\"/>";
        TiXmlDocument document;
        document.Parse(xml.constData());
        if (!document.RootElement() || FAILED(picture->LoadFromXML(document.RootElement())))
            continue;
        objects.Add(picture);
    }
}

HRESULT TestWorkingSet::LoadAnnotationsFromPrivateClipboardFormat(
    TiXmlElement* element, CAnnotationArray& objects)
{
    // A null element is told apart from the unsupported operation, and objects is left alone in
    // both cases.
    return element ? E_NOTIMPL : E_POINTER;
}

HRESULT TestWorkingSet::LoadPageFromPrivateClipboardFormat(
    TiXmlElement* element, boost::shared_ptr<CTemplateInfo>* page)
{
    return element && page ? E_NOTIMPL : E_POINTER;
}

void TestWorkingSet::CreateBrushOnFileInStagingArea(const COrvanFilePath& picture, GXBrushConfigure& brush)
{
    // Wrapped in a list of one so the picture passes the same staging area check as the bulk
    // calls. The brush is not changed.
    CAtlArray<COrvanFilePath> files;
    files.Add(picture);
    Import(files, true);
}

void TestWorkingSet::CreateThemePagesOnFilesInStagingArea(
    COrvanFilePath file, CAtlArray<boost::shared_ptr<CTemplateInfo>>& pages)
{
    CAtlArray<COrvanFilePath> files;
    files.Add(file);
    Import(files, true);
}

CComPtr<IAnnotation4Base> TestWorkingSet::HandleStagingAreaDownloadPreview(const COrvanFilePath& picture)
{
    return {};
}

HRESULT TestWorkingSet::HandleStagingAreaDownloadContent(
    const COrvanFilePath& content, const COrvanFilePath& metadataFile, IAnnotation4Base** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    return E_NOTIMPL;
}

CComPtr<IAnnotation4Base> TestWorkingSet::HandleStagingAreaLearningObject(
    const COrvanFilePath& stagedPackage, const CAtlString& title)
{
    return {};
}

HRESULT TestWorkingSet::UnpackLearningObject(const COrvanFilePath& package, CAtlArray<CAtlString>& uris)
{
    // A missing package is reported as a bad argument before the operation is declined as
    // unsupported; uris is not filled.
    if (!package.FileExists())
        return E_INVALIDARG;
    return E_NOTIMPL;
}

HRESULT TestWorkingSet::InsertAssessmentXml(
    const boost::shared_ptr<Voxtal::XmlDocument>& document, const CAtlString& kind, CAtlString& token)
{
    if (!document)
        return E_POINTER;
    return E_NOTIMPL;
}

void TestWorkingSet::Create3DAnnotationsOnFileSources(
    const CAtlArray<COrvanFilePath>& files, CAnnotationArray& objects)
{
    Import(files, false);
}

void TestWorkingSet::FlushFilesIfRequired()
{
    // Nothing is cached: pictures are decoded on each request.
}

void TestWorkingSet::CalculateUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders,
    CAtlArray<COrvanDirectoryPath>& folders3D)
{
    // The 3D folder list is left as passed in; only files and ordinary folders are gathered.
    CalculateNon3DUsedFiles(pageList, files, folders);
}

void TestWorkingSet::CalculateNon3DUsedFiles(const boost::shared_ptr<IPageListModel>& pageList,
    CAtlArray<COrvanFilePath>& files, CAtlArray<COrvanDirectoryPath>& folders)
{
    // Every managed token is in use; the set has no page list to consult.
    const COrvanDirectoryPath folder = Folder();
    if (folder.IsEmptyPath())
        return;
    // Results are appended to what the arrays already hold. A token whose file has vanished adds
    // nothing.
    for (const std::wstring& token : m_tokens) {
        const COrvanFilePath path = folder.CreateFilePath(CAtlString(token.c_str()));
        if (path.IsDirectory())
            folders.Add(COrvanDirectoryPath(path.GetFilePathString()));
        else if (path.FileExists())
            files.Add(path);
    }
}

} // namespace mosaiq::test
