/*
 * Backs one 3-D annotation: it loads a model through the attached object pool, keeps the model's
 * files under collada/<token> of the working folder, and answers property requests about model,
 * labels, rotation and snapshot. LoadModelFile creates the engine object and settles
 * m_strObjectToken; Create3DResourceFolderSystem then passes the file list to the temp file
 * manager and derives m_strModelHref, from which later reloads and copies start. The engine's file
 * lists go through GetPathList, which drops entries from outside the model's folder. The pool has
 * to be attached before a property is put, because PutProperty fails without it.
 */
#include "CoAnnotation3D.h"

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CDirectoryManipulator.h"
#include "CFileManipulator.h"
#include "CFontInfoProp.h"
#include "CLabel.h"
#include "CLongProp.h"
#include "CStringAProp.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "CXMLAnnotationHelper.h"
#include "GXImage.h"
#include "GenUUID.h"
#include "IGPURenderContext.h"
#include "IObject3DLabel.h"
#include "IObject3DPool.h"
#include "ITempFileManager.h"
#include "OrvanDrawImageHelper.h"
#include "PathNameFunctions.h"

#include <QFileInfo>
#include <QString>

#include <charconv>
#include <cmath>
#include <string>

namespace {

// Both pointers are shared by all 3-D annotations and stay null until the Attach functions below
// set them. Nothing here deletes them, so whoever attaches an object must keep it alive while
// annotations use it.
IObject3DPool* g_pAnnotation3DPool = nullptr;
IGraphics3DUtil* g_pAnnotation3DUtil = nullptr;

// A folder of a model's resource list: relative, no "." or ".." step, no
// backslash or NUL. Such folders cannot lead out of the model's folder.
bool Annotation3DIsRelativeFolder(const CAtlString& folder)
{
    // An empty folder is accepted: it stands for collada/<token> itself, with no folder below it.
    if (folder.IsEmpty())
        return true;
    if (folder[0] == L'/')
        return false;
    int start = 0;
    const int length = folder.GetLength();
    // The loop runs one position past the end so that the last step is tested too. For "a/..", i =
    // 1 tests "a" and sets start to 2, and i = 4 tests ".." and rejects it. Whole steps are
    // compared, so a folder named "..a" passes.
    for (int i = 0; i <= length; ++i) {
        if (i < length) {
            const wchar_t c = folder[i];
            if (c == L'\\' || c == L'\0')
                return false;
            if (c != L'/')
                continue;
        }
        const CAtlString step = folder.Mid(start, i - start);
        if (step == L"." || step == L"..")
            return false;
        start = i + 1;
    }
    return true;
}

CAtlString Annotation3DWithoutTrailingSlash(const CAtlString& folder)
{
    // Takes off one slash at most: "tex/" becomes "tex", while "tex//" becomes "tex/".
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] == L'/')
        return folder.Mid(0, folder.GetLength() - 1);
    return folder;
}

// Nine numbers "%f"-formatted and comma-separated, whatever the locale.
CAtlStringA Annotation3DFormatTransformation(const float (&values)[9])
{
    std::string text;
    for (int i = 0; i < 9; ++i) {
        char buffer[64];
        // to_chars ignores the locale; a decimal comma would be mistaken for the separator between
        // fields. 0.5 gives "0.500000". The longest finite float takes a sign, 39 digits, a point
        // and 6 decimals, 47 characters, so 64 are enough.
        const auto result
            = std::to_chars(buffer, buffer + sizeof buffer, double(values[i]), std::chars_format::fixed, 6);
        if (i)
            text += ',';
        text.append(buffer, result.ec == std::errc() ? result.ptr : buffer);
    }
    return CAtlStringA(text.c_str());
}

// The first nine comma-separated fields, each a whole finite number.
bool Annotation3DParseTransformation(const CAtlStringA& text, float (&values)[9])
{
    // Fields are written to values as they are read, so after a false return the array may be
    // partly overwritten and must not be used. Text after the ninth field is ignored.
    const std::string all(text.GetString(), size_t(text.GetLength()));
    size_t start = 0;
    for (int i = 0; i < 9; ++i) {
        // Catches too few fields. In "1,2" the second field ends at 3, the size, so start becomes
        // 4 and the third round fails. After a trailing comma start equals the size, and the empty
        // field is refused by the first == last test below.
        if (start > all.size())
            return false;
        size_t end = all.find(',', start);
        if (end == std::string::npos)
            end = all.size();
        size_t first = start;
        size_t last = end;
        while (first < last && (all[first] == ' ' || all[first] == '\t'))
            ++first;
        while (last > first && (all[last - 1] == ' ' || all[last - 1] == '\t'))
            --last;
        // from_chars does not accept a leading plus sign, so it is skipped here.
        if (first < last && all[first] == '+')
            ++first;
        float value = 0;
        const auto result = std::from_chars(all.data() + first, all.data() + last, value);
        // The result pointer must reach the end of the field, otherwise "1.5x" would pass as 1.5.
        // The isfinite test is needed as well, because from_chars accepts "inf" and "nan".
        if (first == last || result.ec != std::errc() || result.ptr != all.data() + last
            || !std::isfinite(value))
            return false;
        values[i] = value;
        start = end + 1;
    }
    return true;
}

// Whether a listed file is the model: the same real file, or the same path
// when there is no such file.
bool Annotation3DIsModelFile(const COrvanFilePath& model, const CAtlString& listed)
{
    if (model.IsEmptyPath())
        return false;
    const QString a = QString::fromWCharArray(model.GetFilePathString().GetString());
    const QString b = QString::fromWCharArray(listed.GetString());
    // canonicalFilePath resolves links and returns an empty string for a file that does not exist.
    // If just one of the two exists, the strings differ and the answer is false; the plain text
    // comparison is reached only when both are missing.
    const QString realA = QFileInfo(a).canonicalFilePath();
    const QString realB = QFileInfo(b).canonicalFilePath();
    if (!realA.isEmpty() || !realB.isEmpty())
        return realA == realB;
    return a == b;
}

CLabel* Annotation3DLabelOf(IObject3DLabel* label)
{
    // Null for a missing label and also for a label drawn by something other than a CLabel, so
    // callers have to test the result.
    return label ? dynamic_cast<CLabel*>(label->GetRenderer()) : nullptr;
}

} // namespace

void AttachObject3DFactoryToAnnotation3D(IObject3DPool* pool)
{
    g_pAnnotation3DPool = pool;
}

void AttachGraphics3DUtilToAnnotation3D(IGraphics3DUtil* util)
{
    g_pAnnotation3DUtil = util;
}

void RegisterAnnotation3D()
{
    // The copier is registered next to the maker so that a copied annotation gets a model folder
    // of its own instead of pointing into that of its source.
    RegisterAnnotationMaker(ANNOTATION_3D, &CoAnnotation3D::CreateInstance);
    RegisterAnnotationCopier(ANNOTATION_3D, &CoAnnotation3D::CopyOnOwnFolder);
}

IObject3DPool* CoAnnotation3D::GetObject3DPool()
{
    return g_pAnnotation3DPool;
}

IGraphics3DUtil* CoAnnotation3D::GetGraphics3DUtil()
{
    return g_pAnnotation3DUtil;
}

CoAnnotation3D::CoAnnotation3D(ITempFileManager* workingSet)
    : CAnnotationBase(workingSet)
{
}

CoAnnotation3D::~CoAnnotation3D()
{
    // The model goes first: its labels hold page objects of their own.
    m_pObject3D.reset();
    m_pCachedImage.reset();
}

CComPtr<IAnnotation4Base> CoAnnotation3D::CreateInstance(ITempFileManager* workingSet)
{
    CComPtr<IAnnotation4Base> object;
    // Attach takes the pointer without adding a reference, so the count the new object starts with
    // passes to the caller.
    object.Attach(new CoAnnotation3D(workingSet));
    return object;
}

HRESULT CoAnnotation3D::QueryInterface(const _GUID& iid, void** object)
{
    if (!object)
        return E_POINTER;
    if (iid == UUID_IAnnotation3D) {
        *object = static_cast<IAnnotation3D*>(this);
        AddRef();
        return S_OK;
    }
    // IUnknown is answered through the same base as IAnnotation4Base: COM identity needs one and
    // the same pointer for each IUnknown request, and with several bases the cast has to name one.
    if (iid == IID_IUnknown || iid == UUID_IAnnotation4Base) {
        *object = static_cast<IAnnotation4Base*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

CAtlString CoAnnotation3D::QueryColladaObjectToken(const CAtlString& href)
{
    // Gives the folder that follows "collada/": "collada/abc/m.dae" becomes "abc/m.dae" and then
    // "abc". Without a slash after the token, as in "collada/abc", the result is empty.
    CAtlString rest = href;
    rest.Replace(L"collada/", L"");
    const int slash = rest.Find(L'/');
    if (slash < 0)
        return CAtlString();
    const CAtlString token = rest.Left(slash);
    // The token names a folder below "collada" of the working folder.
    return IsPlainFileName(token) ? token : CAtlString();
}

CAtlString CoAnnotation3D::WorkingFolderPath() const
{
    if (!m_pTempFileManager)
        return CAtlString();
    // Asked through the "collada" token: the lesson's working set names no
    // path for the empty token.
    const COrvanFilePath collada = m_pTempFileManager->CreateAbsoluteFilePathFromToken(L"collada");
    if (collada.IsEmptyPath())
        return CAtlString();
    // The parent of ".../collada" is the working folder. Trailing slashes are cut because callers
    // append "/collada/" and compare prefixes, where a double slash would never match; a lone "/"
    // is kept.
    CAtlString folder = collada.GetDirectoryPath().GetDirectoryPathString();
    while (folder.GetLength() > 1 && folder[folder.GetLength() - 1] == L'/')
        folder = folder.Mid(0, folder.GetLength() - 1);
    return folder;
}

CAtlString CoAnnotation3D::ModelFileToken(const CAtlString& folder, const CAtlString& file) const
{
    // Builds the name by which the working set knows a model file. With token "abc", folder "tex"
    // and file "/x/a.png" it is "collada/abc/tex/a.png"; with an empty folder it is
    // "collada/abc/a.png", without a second slash. Only the last part of the file's path is used.
    CAtlString token = L"collada/" + m_strObjectToken + L"/" + folder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != L'/')
        token += L"/";
    return token + COrvanFilePath(file).GetFileName();
}

bool CoAnnotation3D::GetPathList(std::vector<CAtlString>& folders, std::vector<CAtlString>& files)
{
    // The result is appended to the two vectors, so callers pass them in empty; entry i of one
    // belongs to entry i of the other. False means no model or no list from the engine. True can
    // still come with nothing in the vectors, when each entry was filtered out.
    std::vector<CAtlString> allFolders;
    std::vector<CAtlString> allFiles;
    if (!m_pObject3D || !m_pObject3D->GetPathList(allFolders, allFiles))
        return false;
    // Only the files the model may bring along: named by a plain file name
    // (not "." or ".." that a working set would join into a folder above)
    // and no folder (the model's own among them), in the folder of the
    // model the engine was given (links followed), under a relative
    // folder. The engine's list cannot choose that folder. Whoever copies
    // the model's files (loading, packing a lesson) copies nothing else.
    const COrvanDirectoryPath modelFolder
        = m_ModelFile.IsEmptyPath() ? COrvanDirectoryPath() : m_ModelFile.GetDirectoryPath();
    // The shorter list sets the count, so that no index runs past the end of the other.
    const size_t count = std::min(allFolders.size(), allFiles.size());
    for (size_t i = 0; i < count; ++i) {
        const COrvanFilePath file(allFiles[i]);
        if (modelFolder.IsEmptyPath() || !Annotation3DIsRelativeFolder(allFolders[i])
            || !IsPlainFileName(file.GetFileName()) || file.IsDirectory()
            || !modelFolder.ContainsRealPath(file))
            continue;
        folders.push_back(allFolders[i]);
        files.push_back(allFiles[i]);
    }
    return true;
}

HRESULT CoAnnotation3D::LoadModelFile(const CAtlString& text)
{
    // The pool is used without a test because PutProperty, which calls this, has already refused a
    // null one. The old model is dropped before the new one is made, so a failed load leaves the
    // annotation without a model rather than with the previous one.
    IObject3DPool* pool = g_pAnnotation3DPool;
    const COrvanFilePath path(text);
    m_bModelPending = false;
    m_pObject3D.reset();
    m_ModelFile = COrvanFilePath();
    IObject3D* made = pool->CreateObject3D(path, false, false);
    if (!made)
        return E_FAIL;
    m_pObject3D.reset(made);
    // Set before the steps below, since GetPathList filters by the folder of this file and the
    // search for the model's own entry compares with it.
    m_ModelFile = path;

    const char* resourcePath = made->GetResourcePath();
    if (resourcePath) {
        // Already in a working folder: its token is the folder below
        // "collada" that holds it.
        const CAtlString working = WorkingFolderPath();
        // With working folder "/w" and model "/w/collada/abc/m.dae" the prefix is "/w/collada/",
        // the rest "abc/m.dae" and the token "abc". A model elsewhere, or directly in collada,
        // leaves the token as it was.
        const CAtlString prefix = working + L"/collada/";
        const CAtlString model = MakeWideStringFromUTF8String(CAtlStringA(resourcePath));
        if (!working.IsEmpty() && model.Left(prefix.GetLength()) == prefix) {
            const CAtlString rest = model.Mid(prefix.GetLength());
            const int slash = rest.Find(L'/');
            if (slash >= 0 && IsPlainFileName(rest.Left(slash)))
                m_strObjectToken = rest.Left(slash);
        }
        // False, because on this route the engine already has a resource path and no files need to
        // be brought over.
        Create3DResourceFolderSystem(false);
        return S_OK;
    }

    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    if (!GetPathList(folders, files))
        return E_FAIL;
    const CAtlString working = WorkingFolderPath();
    // Looks for the model's own entry in the list and stops at the first match. Only then does the
    // annotation's id become the folder token, and the engine is told where the model will lie in
    // the working folder.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!Annotation3DIsModelFile(m_ModelFile, files[i]))
            continue;
        if (working.IsEmpty())
            break;
        COrvanDirectoryPath collada(working);
        collada.AddDirectoryToPath(L"collada");
        if (!collada.DirectoryExists())
            CDirectoryManipulator::CreateDirectory(collada);
        m_strObjectToken = m_strId;
        // The folder comes from the model file: it must stay inside
        // collada/<token>, or the engine is told no place in the lesson.
        COrvanDirectoryPath destination;
        if (CAnnotationManipulator::Get3DCopyFolder(
                COrvanDirectoryPath(working), m_strObjectToken, folders[i], destination))
            pool->RegisterObject3DPath(
                made, destination.CreateFilePath(COrvanFilePath(files[i]).GetFileName()));
        break;
    }
    // Comes after the token is chosen, because the method does nothing with an empty token. True
    // asks for the files to be copied in from where the model was loaded.
    Create3DResourceFolderSystem(true);
    return S_OK;
}

CComPtr<IAnnotation4Base> CoAnnotation3D::CopyOnOwnFolder(
    IAnnotation4Base* source, ITempFileManager* workingSet)
{
    // Returns an empty pointer when the source is not a 3-D annotation, holds no model, or has no
    // working set or pool to go to.
    auto* model = dynamic_cast<CoAnnotation3D*>(source);
    if (!model || !model->m_pObject3D || !workingSet || !g_pAnnotation3DPool)
        return {};
    const CComPtr<IAnnotation4Base> copy = CAnnotationManipulator::CopyThroughXml(source, workingSet);
    if (!copy)
        return {};
    // The copy is returned even if TakeOwnModelFolder gives false; it then keeps the token and
    // href it received through the XML.
    if (auto* copyModel = dynamic_cast<CoAnnotation3D*>(copy.p))
        copyModel->TakeOwnModelFolder();
    return copy;
}

bool CoAnnotation3D::TakeOwnModelFolder()
{
    // Moves this annotation to a fresh copy of its model folder. The members change only after the
    // pool has made an object from the copied file, so each false return leaves the model, token
    // and href as they were.
    const CAtlString working = WorkingFolderPath();
    const CAtlString prefix = CAtlString(L"collada/") + m_strObjectToken + L"/";
    // The href must lie below the token's folder and name something in it: with token "abc",
    // "collada/abc/" alone is refused and "collada/abc/m.dae" is accepted.
    if (working.IsEmpty() || !m_pObject3D || !m_pTempFileManager || !g_pAnnotation3DPool
        || !IsPlainFileName(m_strObjectToken) || m_strModelHref.GetLength() <= prefix.GetLength()
        || m_strModelHref.Left(prefix.GetLength()) != prefix)
        return false;
    const COrvanDirectoryPath workingFolder(working);
    COrvanDirectoryPath collada(working);
    collada.AddDirectoryToPath(L"collada");
    COrvanDirectoryPath from = collada;
    from.AddDirectoryToPath(m_strObjectToken);
    // Being named below the working folder is not enough; the real path, with links followed, has
    // to be inside it before anything is copied from there.
    if (!from.DirectoryExists() || !workingFolder.ContainsRealPath(from))
        return false;
    const COrvanDirectoryPath to
        = COrvanDirectoryPath::CreateUniqueSubDirectoryPath(collada, GenUUID::NewId(L"annotation."));
    if (to.IsEmptyPath() || !CDirectoryManipulator::CreateDirectory(to)
        || !workingFolder.ContainsRealPath(to))
        return false;
    // The token is read back from the folder made, as the unique path need not end in the proposed
    // name. With new token "n1", the href "collada/abc/tex/m.dae" turns into
    // "collada/n1/tex/m.dae"; the part below the token stays the same.
    const CAtlString token = to.GetLastDirectoryName();
    const CAtlString href = CAtlString(L"collada/") + token + L"/" + m_strModelHref.Mid(prefix.GetLength());
    const COrvanFilePath file = m_pTempFileManager->CreateAbsoluteFilePathFromToken(href);
    IObject3D* made = nullptr;
    if (SUCCEEDED(CDirectoryManipulator::RecursivelyCopyDirectory(from, to, false)) && !file.IsEmptyPath()
        && file.FileExists())
        made = g_pAnnotation3DPool->CreateObject3D(file, true, true);
    // A failed copy, a missing model file and a refusal by the pool all end here, and the new
    // folder is removed with whatever has been copied into it.
    if (!made) {
        CDirectoryManipulator::RemoveDirectoryAndContents(to);
        return false;
    }
    // As a page read gives it: pending, turned as the source is.
    float transformation[9] = {};
    // The rotation has to be read before reset destroys the object that holds it.
    m_pObject3D->GetTransformation(transformation);
    m_pObject3D.reset(made);
    m_pObject3D->SetTransformation(transformation);
    m_pObject3D->CommitTransformation(false);
    m_ModelFile = file;
    m_strObjectToken = token;
    m_strModelHref = href;
    // Pending tells DrawAnnotation3D to create the object anew from m_strModelHref at the next
    // live drawing and carry the rotation over.
    m_bModelPending = true;
    Create3DResourceFolderSystem(false);
    return true;
}

HRESULT CoAnnotation3D::Create3DResourceFolderSystem(bool copyFiles)
{
    // Works out where each model file belongs under collada/<token> and passes the list to the
    // temp file manager. Needs a model, a token and a manager, and fails before changing anything
    // if one is missing.
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    if (!m_pObject3D || m_strObjectToken.IsEmpty() || !m_pTempFileManager || !GetPathList(folders, files))
        return E_FAIL;
    const COrvanDirectoryPath working(WorkingFolderPath());
    // The two arrays are filled together, so that subfolder i belongs to file i; a skipped file is
    // left out of both.
    CAtlArray<CAtlString> subfolders;
    CAtlArray<COrvanFilePath> paths;
    for (size_t i = 0; i < files.size(); ++i) {
        const CAtlString folder = Annotation3DWithoutTrailingSlash(folders[i]);
        const COrvanFilePath file(files[i]);
        COrvanDirectoryPath destination;
        // GetPathList left out files from elsewhere; the folder must also
        // stay inside collada/<token> as the file system sees it.
        if (working.IsEmptyPath()
            || !CAnnotationManipulator::Get3DCopyFolder(working, m_strObjectToken, folder, destination))
            continue;
        // The only place in this method that changes m_strModelHref. If the model's own file is
        // not among the entries, the earlier href stays.
        if (Annotation3DIsModelFile(m_ModelFile, files[i]))
            m_strModelHref = ModelFileToken(folder, files[i]);
        subfolders.Add(folder);
        paths.Add(file);
    }
    m_pTempFileManager->AddDeepLevelSubFoldersAndFiles(
        L"collada", m_strObjectToken, subfolders, paths, copyFiles);
    return S_OK;
}

void CoAnnotation3D::Query3DResourceFiles(COrvanFilePathArray& out)
{
    // Reports only files the working set can find by token; a listed file it does not know is
    // passed over without an error. Nothing is added when there is no model or token.
    std::vector<CAtlString> folders;
    std::vector<CAtlString> files;
    if (!m_pObject3D || m_strObjectToken.IsEmpty() || !m_pTempFileManager || !GetPathList(folders, files))
        return;
    for (size_t i = 0; i < files.size(); ++i) {
        if (!Annotation3DIsRelativeFolder(folders[i]))
            continue;
        COrvanFilePath found;
        if (m_pTempFileManager->Query3DResourceFileByToken(ModelFileToken(folders[i], files[i]), found))
            out.Add(found);
    }
}

void CoAnnotation3D::CacheBeginingMatrix()
{
    // Without a model the last stored matrix is kept. Properties 165 and 166 read the two stored
    // matrices, not the model's current one, so this and CacheEndMatrix must run before and after
    // a rotation.
    if (m_pObject3D)
        m_pObject3D->GetTransformation(m_BeginTransformation);
}

void CoAnnotation3D::CacheEndMatrix()
{
    if (m_pObject3D)
        m_pObject3D->GetTransformation(m_EndTransformation);
}

HRESULT CoAnnotation3D::PutProperty(const CAnnProp& property)
{
    if (!g_pAnnotation3DPool)
        return E_FAIL;
    // The id alone does not prove the type of the property: each case casts to the class it
    // expects and answers E_INVALIDARG if the cast fails.
    switch (property.m_ID) {
    case 159: {
        const auto* path = dynamic_cast<const CStringProp*>(&property);
        return path ? LoadModelFile(path->m_Value) : E_INVALIDARG;
    }
    case 160: {
        const auto* token = dynamic_cast<const CStringProp*>(&property);
        // The token names a folder of the working folder.
        if (!token || !IsPlainFileName(token->m_Value))
            return E_INVALIDARG;
        // Only the token changes here; no folder is created or renamed, and m_strModelHref keeps
        // its value.
        m_strObjectToken = token->m_Value;
        return S_OK;
    }
    case 167: {
        const auto* text = dynamic_cast<const CStringAProp*>(&property);
        if (!text)
            return E_INVALIDARG;
        // Parsed into a local array first, so that a malformed text leaves the model's rotation
        // untouched.
        float values[9];
        if (!m_pObject3D || !Annotation3DParseTransformation(text->m_Value, values))
            return E_FAIL;
        m_pObject3D->SetTransformation(values);
        m_pObject3D->CommitTransformation(true);
        // A turned model covers a different area. The flag makes the next DrawAnnotation3D measure
        // the bounds again and take a new snapshot.
        m_bBoundsDirty = true;
        return S_OK;
    }
    default:
        return CAnnotationBase::PutProperty(property);
    }
}

HRESULT CoAnnotation3D::GetProperty(CAnnProp* property)
{
    if (!property)
        return E_POINTER;
    switch (property->m_ID) {
    case 28: {
        auto* font = dynamic_cast<CFontInfoProp*>(property);
        if (!font)
            return E_INVALIDARG;
        // A selected label with text answers with its own font. In all other cases, also without a
        // model, the standard font below is reported.
        CLabel* selected = m_pObject3D ? Annotation3DLabelOf(m_pObject3D->GetSelectedLabel()) : nullptr;
        if (selected && selected->IsTextContent())
            return selected->GetContent()->GetProperty(property);
        CFontInfo standard;
        standard.m_Face = L"Times New Roman";
        standard.m_Size = 20;
        standard.m_Mask = FIM_SIZE | FIM_FACE | FIM_CHARSET;
        font->m_Value = standard;
        return S_OK;
    }
    case 37:
    case 38: {
        auto* text = dynamic_cast<CStringProp*>(property);
        if (!text)
            return E_INVALIDARG;
        // 37 gives the token itself and needs no manager; 38 turns it into a path and does.
        // E_NOTIMPL here means that no snapshot has been stored yet.
        if (m_strImageToken.IsEmpty() || (property->m_ID == 38 && !m_pTempFileManager))
            return E_NOTIMPL;
        text->m_Value = property->m_ID == 37
            ? m_strImageToken
            : m_pTempFileManager->GetPathNameForToken(m_strImageToken).GetFilePathString();
        return S_OK;
    }
    case 79:
    case 80: {
        auto* number = dynamic_cast<CLongProp*>(property);
        if (!number)
            return E_INVALIDARG;
        // The size comes from the stored snapshot, not from the annotation's rectangle on the
        // page.
        const boost::shared_ptr<GXImage> image = m_pTempFileManager && !m_strImageToken.IsEmpty()
            ? m_pTempFileManager->GetImage(m_strImageToken)
            : boost::shared_ptr<GXImage>();
        if (!image)
            return E_NOTIMPL;
        number->m_Value = property->m_ID == 79 ? image->GetWidth() : image->GetHeight();
        return S_OK;
    }
    case 156: {
        auto* text = dynamic_cast<CStringProp*>(property);
        if (!text)
            return E_INVALIDARG;
        text->m_Value = COrvanFilePath(m_strModelHref).GetFileName();
        return S_OK;
    }
    case 160: {
        auto* text = dynamic_cast<CStringProp*>(property);
        if (!text)
            return E_INVALIDARG;
        if (m_strObjectToken.IsEmpty())
            return E_NOTIMPL;
        text->m_Value = m_strObjectToken;
        return S_OK;
    }
    case 161: {
        auto* list = dynamic_cast<CStringArrayProp*>(property);
        if (!list || !list->m_pArray)
            return E_NOTIMPL;
        // Labels still waiting as XML are tried first; the model's live labels are asked only if
        // that gives false. An empty list still counts as success.
        if (LoadLabelResourceFromProxyXML(*list->m_pArray))
            return S_OK;
        if (m_pObject3D) {
            for (IObject3DLabel* label : m_pObject3D->GetLabels()) {
                CLabel* page = Annotation3DLabelOf(label);
                CStringProp path(PROPERTYID(38));
                if (page && SUCCEEDED(page->GetProperty(&path)))
                    list->m_pArray->Add(path.m_Value);
            }
        }
        return S_OK;
    }
    case 162: {
        auto* list = dynamic_cast<CStringArrayProp*>(property);
        std::vector<CAtlString> folders;
        std::vector<CAtlString> files;
        if (!list || !list->m_pArray || !m_pObject3D || m_strObjectToken.IsEmpty()
            || !GetPathList(folders, files))
            return E_FAIL;
        for (size_t i = 0; i < files.size(); ++i)
            if (Annotation3DIsRelativeFolder(folders[i]))
                list->m_pArray->Add(ModelFileToken(folders[i], files[i]));
        // The label pages follow the model files in the same list. Unlike 161, which collects
        // paths, this case collects tokens, taken from the page's content; labels without a page,
        // content or token are skipped.
        for (IObject3DLabel* label : m_pObject3D->GetLabels()) {
            CLabel* page = Annotation3DLabelOf(label);
            CStringProp token(PROPERTYID(37));
            if (page && page->GetContent() && SUCCEEDED(page->GetContent()->GetProperty(&token)))
                list->m_pArray->Add(token.m_Value);
        }
        return S_OK;
    }
    case 165:
    case 166: {
        auto* text = dynamic_cast<CStringAProp*>(property);
        if (!text)
            return E_INVALIDARG;
        text->m_Value = Annotation3DFormatTransformation(
            property->m_ID == 165 ? m_BeginTransformation : m_EndTransformation);
        return S_OK;
    }
    default:
        return CAnnotationBase::GetProperty(property);
    }
}

HRESULT CoAnnotation3D::CacheAndSaveCached3DImage()
{
    // The flag is only read here; UpdateRedrawRectFrom3DObjectBounds clears it after this call.
    // With clean bounds the present snapshot still fits and is kept.
    if (!m_bBoundsDirty)
        return S_OK;
    IGPURenderContext* context = GetGPURenderContext();
    if (!context || !m_pObject3D)
        return E_FAIL;
    // The old snapshot goes before the capture, so a failed one leaves none, and DrawAnnotation
    // then draws by m_strImageToken if there is one.
    m_pCachedImage.reset();
    if (!context->CaptureObject3DImage(m_pObject3D.get(), m_pCachedImage))
        return E_FAIL;
    m_bCachedImageNew = true;
    return S_OK;
}

void CoAnnotation3D::HandleCachedImageIntoWorkingFolder()
{
    // Writes the snapshot as a PNG into the staging area, then has the working set copy it and
    // uses the token it returns. Without a snapshot, a manager or a staging path nothing changes.
    if (!m_pCachedImage || !m_pTempFileManager)
        return;
    const COrvanDirectoryPath staging = m_pTempFileManager->GetStagingAreaPath();
    if (staging.IsEmptyPath())
        return;
    if (!staging.DirectoryExists())
        CDirectoryManipulator::CreateDirectory(staging);
    CAtlString name = m_strObjectToken;
    // Dots are taken out of the token before it serves as the start of a file name: "annotation.7"
    // becomes "annotation7", so the only dot left from here is that of the extension.
    name.Replace(L".", L"");
    const COrvanFilePath file = staging.CreateTempFileNameInDirectory(name, L".png");
    if (file.IsEmptyPath())
        return;
    m_strImageToken = file.GetFileName();
    GUID encoder;
    if (OrvanDrawImageHelper::GetEncoderClsid(L"image/png", &encoder) != 1
        || FAILED(m_pCachedImage->Save(file.GetFilePathString(), &encoder)))
        return;
    CAtlString token;
    if (SUCCEEDED(m_pTempFileManager->CopyFileToWorkingSet(file, file.GetBaseFileName(), token)))
        m_strImageToken = token;
}
