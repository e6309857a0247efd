/*
 * Opens a handwriting engine library at run time and wraps one engine instance in each recogniser
 * object. Init loads the library, then creates the engine, its recogniser, the language resources,
 * the charset and the input object. After that, a session clears the input, takes strokes one by
 * one, and GetAnswers turns them into candidate texts. The library handle, its entry points and
 * the count of its users are shared by the whole process and guarded by no lock, so Init and
 * Shutdown must not run on two threads at once. Shutdown undoes Init, and the last user closes the
 * library.
 */
#include "CVOInkRecognizer.h"

#include "CHWRCompatible.h"
#include "CHWRLanguages.h"
#include "CHWRManager.h"
#include "CLinuxGUILangSettings.h"
#include "PathNameFunctions.h"
#include "Win32Path.h"
#include "WinTypes.h"

#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <string>
#include <unistd.h>

namespace {

const char kVOInkRecognizerLibraryName[] = "libMyScriptEngine.so";
// Compared byte for byte and expanded by this code itself, so the dynamic loader never sees the
// marker.
const char kVOInkRecognizerOrigin[] = "${origin}";

// The loader's process-wide state: the library and its entry points.
namespace VOInkRecognizerLoader {
// Outside loadMyScriptEngine a non-null handle means that every entry point below was resolved, so
// callers test the handle once and not each pointer.
void* libraryHandle = nullptr;
voCreateEngineFunc voCreateEngine = nullptr;
voDestroyEngineFunc voDestroyEngine = nullptr;
voGetErrorFunc voGetError = nullptr;
voSetErrorFunc voSetError = nullptr;
voGetInterfaceFunc voGetInterface = nullptr;
voImplementsFunc voImplements = nullptr;
voIsCompatibleFunc voIsCompatible = nullptr;
voGetTypePropertyFunc voGetTypeProperty = nullptr;
voSetTypePropertyFunc voSetTypeProperty = nullptr;
voCreateObjectFunc voCreateObject = nullptr;
voCreateObjectExFunc voCreateObjectEx = nullptr;
voLoadObjectFunc voLoadObject = nullptr;
voMakeObjectFunc voMakeObject = nullptr;
voStoreObjectFunc voStoreObject = nullptr;
voAcquireObjectFunc voAcquireObject = nullptr;
voReleaseObjectFunc voReleaseObject = nullptr;
voIsSameFunc voIsSame = nullptr;
voGetTypeFunc voGetType = nullptr;
voGetPropertyFunc voGetProperty = nullptr;
voSetPropertyFunc voSetProperty = nullptr;
} // namespace VOInkRecognizerLoader

// Recognisers that initialised and have not shut down: the library stays
// open while there is one, since each holds engine objects inside it.
int g_voInkRecognizerLibraryUsers = 0;

// The folder of the running executable, without the final "/"; empty when
// it cannot be read.
std::string VOInkRecognizerExecutableFolder()
{
    // One byte of the buffer stays unused: readlink adds no terminator, so the string below is
    // built from the returned length.
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (length <= 0)
        return std::string();
    const std::string path(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // For "/opt/app/tool" this gives "/opt/app". A program directly under the root, "/tool", gives
    // an empty string, because its slash is at position 0.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Replaces the marker only at the very start of the path: with the program in /opt/app,
// "${origin}/lib" becomes "/opt/app/lib". Other paths come back as they were. The path must not be
// null, since strncmp reads it at once.
std::string VOInkRecognizerExpandOrigin(const char* path)
{
    // sizeof counts the terminator as well, hence 10 - 1 = 9 characters to compare and to skip.
    const size_t originLength = sizeof(kVOInkRecognizerOrigin) - 1;
    if (std::strncmp(path, kVOInkRecognizerOrigin, originLength) == 0)
        return VOInkRecognizerExecutableFolder() + (path + originLength);
    return path;
}

// The cast is unchecked, so the table type and the id must belong together. The entry points must
// be resolved before this is called. Callers pass the result through Verify before they use it, as
// it can be null.
template <typename Table> const Table* VOInkRecognizerInterface(_voReference* engine, voInterfaceId id)
{
    using namespace VOInkRecognizerLoader;
    return static_cast<const Table*>(voGetInterface(engine, id));
}

} // namespace

bool isMyScriptEngineLoaded()
{
    using namespace VOInkRecognizerLoader;
    return libraryHandle != nullptr;
}

// Clears every entry point along with the handle, because after dlclose the old addresses would
// lead into unmapped code. It may be called with nothing loaded. No engine object may still be
// alive, which is why Shutdown calls it only when the user count reaches zero.
void unloadMyScriptEngine()
{
    using namespace VOInkRecognizerLoader;
    if (libraryHandle)
        dlclose(libraryHandle);
    libraryHandle = nullptr;
    voCreateEngine = nullptr;
    voDestroyEngine = nullptr;
    voGetError = nullptr;
    voSetError = nullptr;
    voGetInterface = nullptr;
    voImplements = nullptr;
    voIsCompatible = nullptr;
    voGetTypeProperty = nullptr;
    voSetTypeProperty = nullptr;
    voCreateObject = nullptr;
    voCreateObjectEx = nullptr;
    voLoadObject = nullptr;
    voMakeObject = nullptr;
    voStoreObject = nullptr;
    voAcquireObject = nullptr;
    voReleaseObject = nullptr;
    voIsSame = nullptr;
    voGetType = nullptr;
    voGetProperty = nullptr;
    voSetProperty = nullptr;
}

// Returns true with the complete set of entry points, or false with nothing loaded. If the library
// is already open, the directory is not looked at, so the first successful call decides which file
// the process uses.
bool loadMyScriptEngine(const char* directory)
{
    using namespace VOInkRecognizerLoader;
    // Loaded once: a second dlopen would replace the entry points that live
    // engines run on.
    if (libraryHandle)
        return true;
    std::string path;
    if (!directory) {
        // A name without a slash makes dlopen go through the system's own search path.
        path = kVOInkRecognizerLibraryName;
    } else {
        const std::string folder = VOInkRecognizerExpandOrigin(directory);
        // The longest folder let through has 4073 characters, since 4073 + 22 = 4095. The slash
        // and the 20-character library name add at most 21 of those.
        if (folder.size() + 22 > 4095)
            return false;
        // Only a file of the configured folder: a relative folder would
        // depend on the working directory.
        if (folder.empty() || folder[0] != '/')
            return false;
        path = folder;
        // "/opt/engine" and "/opt/engine/" both end up as "/opt/engine/libMyScriptEngine.so".
        if (path.back() != '/')
            path += '/';
        path += kVOInkRecognizerLibraryName;
    }
    // RTLD_NOW binds all function references here, so an unmet dependency fails this call and not
    // some later engine call. RTLD_LOCAL keeps the library's symbols from resolving references of
    // libraries loaded afterwards.
    libraryHandle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!libraryHandle)
        return false;
    bool complete = true;
    // Looks up one symbol and stores it whatever the outcome. The auto reference lets one lambda
    // serve all the different function pointer types.
    const auto resolve = [&complete](auto& entry, const char* name) {
        // dlsym answers an object pointer; the bytes are the entry's.
        void* symbol = dlsym(libraryHandle, name);
        static_assert(sizeof(entry) == sizeof(symbol), "entry points are plain pointers");
        std::memcpy(&entry, &symbol, sizeof(entry));
        // Once one symbol is missing this stays false, though the remaining lookups still run.
        complete = complete && entry;
    };
    resolve(voCreateEngine, "voCreateEngine");
    resolve(voDestroyEngine, "voDestroyEngine");
    resolve(voGetError, "voGetError");
    resolve(voSetError, "voSetError");
    resolve(voGetInterface, "voGetInterface");
    resolve(voImplements, "voImplements");
    resolve(voIsCompatible, "voIsCompatible");
    resolve(voGetTypeProperty, "voGetTypeProperty");
    resolve(voSetTypeProperty, "voSetTypeProperty");
    resolve(voCreateObject, "voCreateObject");
    resolve(voCreateObjectEx, "voCreateObjectEx");
    resolve(voLoadObject, "voLoadObject");
    resolve(voMakeObject, "voMakeObject");
    resolve(voStoreObject, "voStoreObject");
    resolve(voAcquireObject, "voAcquireObject");
    resolve(voReleaseObject, "voReleaseObject");
    resolve(voIsSame, "voIsSame");
    resolve(voGetType, "voGetType");
    resolve(voGetProperty, "voGetProperty");
    resolve(voSetProperty, "voSetProperty");
    // All or nothing: most callers use the entry points without testing them, so a partly filled
    // table must not survive.
    if (!complete) {
        unloadMyScriptEngine();
        return false;
    }
    return true;
}

// Maps an engine error code to a constant string that the caller must not free. The answer is
// never null, so Verify can hand it straight to a %s format.
const char* strMyScriptError(unsigned int code)
{
    switch (code) {
    case VO_NO_ERROR:
        return "NO_ERROR";
    case VO_INVALID_ARGUMENT:
        return "INVALID_ARGUMENT";
    case VO_NO_SUCH_REFERENCE:
        return "NO_SUCH_REFERENCE";
    case VO_NO_SUCH_ENGINE:
        return "NO_SUCH_ENGINE";
    case VO_NO_SUCH_OBJECT:
        return "NO_SUCH_OBJECT";
    case VO_INVALID_VERSION:
        return "INVALID_VERSION";
    case VO_INDEX_OUT_OF_BOUNDS:
        return "INDEX_OUT_OF_BOUNDS";
    case VO_INVALID_OBJECT:
        return "INVALID_OBJECT";
    case VO_INVALID_OPTION:
        return "INVALID_OPTION";
    case VO_INVALID_SIZE:
        return "INVALID_SIZE";
    case VO_NO_SUCH_ELEMENT:
        return "NO_SUCH_ELEMENT";
    case VO_INVALID_USER_BUFFER:
        return "INVALID_USER_BUFFER";
    case VO_INVALID_CALLBACK:
        return "INVALID_CALLBACK";
    case VO_NO_SUCH_TYPE:
        return "NO_SUCH_TYPE";
    case VO_TYPE_NOT_CONCRETE:
        return "TYPE_NOT_CONCRETE";
    case VO_NO_SUCH_CONSTRUCTOR:
        return "NO_SUCH_CONSTRUCTOR";
    case VO_NO_SUCH_INTERFACE:
        return "NO_SUCH_INTERFACE";
    case VO_NO_SUCH_PROPERTY:
        return "NO_SUCH_PROPERTY";
    case VO_READ_ONLY_PROPERTY:
        return "READ_ONLY_PROPERTY";
    case VO_UNSUPPORTED_SERIALIZATION:
        return "UNSUPPORTED_SERIALIZATION";
    case VO_REGEX_SUBEXP_IMBALANCE:
        return "REGEX_SUBEXP_IMBALANCE";
    case VO_REGEX_UNMATCHED_OPEN_SET:
        return "REGEX_UNMATCHED_OPEN_SET";
    case VO_REGEX_UNMATCHED_OPEN_REF:
        return "REGEX_UNMATCHED_OPEN_REF";
    case VO_REGEX_TRAILING_ESCAPE:
        return "REGEX_TRAILING_ESCAPE";
    case VO_REGEX_INVALID_CHARACTER:
        return "REGEX_INVALID_CHARACTER";
    case VO_REGEX_INVALID_REFERENCE:
        return "REGEX_INVALID_REFERENCE";
    case VO_REGEX_UNMATCHED_CLOSE_SET:
        return "REGEX_UNMATCHED_CLOSE_SET";
    case VO_REGEX_UNMATCHED_CLOSE_REF:
        return "REGEX_UNMATCHED_CLOSE_REF";
    case VO_REGEX_UNESCAPED_OPERATOR:
        return "REGEX_UNESCAPED_OPERATOR";
    case VO_INPUT_LIMIT_EXCEEDED:
        return "INPUT_LIMIT_EXCEEDED";
    case VO_INVALID_OPERATION:
        return "INVALID_OPERATION";
    case VO_INVALID_STATE:
        return "INVALID_STATE";
    case VO_LIMIT_EXCEEDED:
        return "LIMIT_EXCEEDED";
    case VO_NOT_COMPILED:
        return "NOT_COMPILED";
    case VO_MODIFICATION_ACCESS_DENIED:
        return "MODIFICATION_ACCESS_DENIED";
    case VO_UNMATCHED_INPUT_UNIT:
        return "UNMATCHED_INPUT_UNIT";
    case VO_MISSING_ALPHABET_KNOWLEDGE:
        return "MISSING_ALPHABET_KNOWLEDGE";
    case VO_MISSING_SOURCE:
        return "MISSING_SOURCE";
    case VO_CHAR_STROKE_LIMIT_EXCEEDED:
        return "CHAR_STROKE_LIMIT_EXCEEDED";
    case VO_RUNTIME_ERROR:
        return "RUNTIME_ERROR";
    case VO_OUT_OF_MEMORY:
        return "OUT_OF_MEMORY";
    case VO_IO_FAILURE:
        return "IO_FAILURE";
    case VO_PREMATURE_END_OF_DATA:
        return "PREMATURE_END_OF_DATA";
    case VO_INTERNAL_ERROR:
        return "INTERNAL_ERROR";
    case VO_CANCELED:
        return "CANCELED";
    default:
        return "<<UNKNOWN>>";
    }
}

// Builds a recogniser ready for a session, or returns null when memory or any step of Init fails.
// The bool is ignored. The caller owns the returned object and must delete it.
CVOInkRecognizer* CreateMultiLanguageInkRecognizer(bool, unsigned int language)
{
    // Zero stands for the current user's language.
    if (language == 0)
        language
            = static_cast<unsigned int>(CLinuxGUILangSettings::GetInstance()->GetCurrentUserLanguageID());
    std::unique_ptr<CVOInkRecognizer> recognizer(new (std::nothrow) CVOInkRecognizer);
    // When Init fails half way, the unique_ptr deletes the object here, and its destructor
    // releases whatever Init had already made.
    if (!recognizer || recognizer->Init(static_cast<int>(language)) != 0)
        return nullptr;
    return recognizer.release();
}

CVOInkRecognizer* CreateMultiLanguageInkRecognizer(bool unused)
{
    return CreateMultiLanguageInkRecognizer(unused, 0);
}

// Does no engine work. With every handle null, Shutdown can run after a failure at any stage of
// Init, because Release skips null handles.
CVOInkRecognizer::CVOInkRecognizer()
    : m_hRecognizer(nullptr)
    , m_hResAlphabet(nullptr)
    , m_hResLinguistic(nullptr)
    , m_hResSubset(nullptr)
    , m_hResLinguisticFree(nullptr)
    , m_hCharset(nullptr)
    , m_hInput(nullptr)
    , m_hResult(nullptr)
    , m_hCandidates(nullptr)
    , m_hEngine(nullptr)
    , m_bEnabled(false)
    , m_bHoldsLibrary(false)
{
}

// The result of Shutdown is dropped. If the engine is already gone, the only effect is the "engine
// not initialized" line on stderr.
CVOInkRecognizer::~CVOInkRecognizer()
{
    Shutdown();
}

// Turns a success flag into 0 or E_FAIL and logs a failure. The error code is read from the engine
// at this moment, so the check has to follow the engine call directly, before another call can
// change the code.
int CVOInkRecognizer::Verify(bool ok)
{
    using namespace VOInkRecognizerLoader;
    if (ok)
        return 0;
    // Before voCreateEngine has succeeded there is no engine to ask for a code, so a fixed message
    // is printed.
    if (m_hEngine && voGetError)
        fprintf(stderr, "myscript error: %s\n", strMyScriptError(voGetError(m_hEngine)));
    else
        fprintf(stderr, "myscript error: engine not initialized\n");
    return E_FAIL;
}

// Converts in two passes, first for the size and then for the bytes. The caller frees the result
// with delete[]. Null, empty and unconvertible text all give null, so callers need a single test.
char* CVOInkRecognizer::ConvertWideStringToAnsiString(const wchar_t* text)
{
    if (!text)
        return nullptr;
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    // The length -1 makes the size include the terminator: "abc" gives 4 and an empty string gives
    // 1, which counts as no text.
    if (size <= 1)
        return nullptr;
    char* bytes = new (std::nothrow) char[size];
    if (!bytes)
        return nullptr;
    const int written = WideCharToMultiByte(CP_ACP, 0, text, -1, bytes, size, nullptr, nullptr);
    if (written <= 0) {
        delete[] bytes;
        return nullptr;
    }
    bytes[written < size ? written : size - 1] = '\0';
    return bytes;
}

// Stream callback for voLoadObject. With an element size of 1, fread returns the number of bytes
// read, and a short count means end of file or an error.
size_t CVOInkRecognizer::readFuncFILE(void* buffer, size_t length, void* file)
{
    return fread(buffer, 1, length, static_cast<FILE*>(file));
}

// Counterpart of readFuncFILE for voStoreObject; the return value is again a count of bytes.
size_t CVOInkRecognizer::writeFuncFILE(const void* data, size_t length, void* file)
{
    return fwrite(data, 1, length, static_cast<FILE*>(file));
}

// Reads a serialised engine object from a file. A null path returns null without a message, while
// an unopenable file or an engine failure is logged. A non-null result is a reference the caller
// has to hand to Release.
_voReference* CVOInkRecognizer::LoadEngineObject(const char* path)
{
    using namespace VOInkRecognizerLoader;
    if (!path)
        return nullptr;
    const std::string expanded = VOInkRecognizerExpandOrigin(path);
    FILE* file = fopen(expanded.c_str(), "rb");
    if (!file) {
        fprintf(stderr, "error: cannot load the %s file \n", expanded.c_str());
        return nullptr;
    }
    _voReference* object = nullptr;
    // Without an engine the object stays null, and Verify below reports it like a failed load.
    if (m_hEngine && voLoadObject)
        object = voLoadObject(m_hEngine, &CVOInkRecognizer::readFuncFILE, file);
    Verify(object != nullptr);
    fclose(file);
    return object;
}

// Writes an engine object to a file. Unlike LoadEngineObject, it uses the path as given, without
// expanding the origin marker. A failure can leave a truncated or partial file behind.
int CVOInkRecognizer::StoreEngineObject(_voReference* object, const char* path)
{
    using namespace VOInkRecognizerLoader;
    // Tested before fopen, because mode "wb" empties an existing file at once.
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    FILE* file = path ? fopen(path, "wb") : nullptr;
    if (!file) {
        fprintf(stderr, "error: cannot create the %s file \n", path ? path : "");
        return E_FAIL;
    }
    const int result = Verify(voStoreObject(m_hEngine, object, &CVOInkRecognizer::writeFuncFILE, file, 0));
    // The file is closed whatever the store returned. Buffered bytes may reach the disk only now,
    // so a full disk can first show up here; an earlier failure keeps its own result.
    if (fclose(file) != 0 && result == 0) {
        fprintf(stderr, "error: cannot create the %s file \n", path);
        return E_FAIL;
    }
    return result;
}

// Loads one language resource and attaches it to m_hRecognizer, which must exist already. Only
// kind 0 is required: for other kinds a missing name returns 0 and leaves the handle null. A name
// that is found must load and attach, whatever its kind.
int CVOInkRecognizer::LoadResource(unsigned int language, int kind, _voReference*& resource)
{
    CAtlString name;
    if (!CHWRManager::GetInstance()->GetResourceName(language, kind, name))
        return kind == 0 ? E_FAIL : 0;
    std::unique_ptr<char[]> path(ConvertWideStringToAnsiString(name));
    // The reference is a member of the object, so the handle is recorded before attach runs and
    // Shutdown releases it even if attach fails.
    resource = LoadEngineObject(path.get());
    if (!resource)
        return E_FAIL;
    const voIAttachTarget* target
        = VOInkRecognizerInterface<voIAttachTarget>(m_hEngine, VO_IFACE_ATTACH_TARGET);
    if (Verify(target != nullptr) != 0)
        return E_FAIL;
    return Verify(target->attach(m_hEngine, m_hRecognizer, resource));
}

// Brings the object from empty to usable, once: with a live engine it fails and changes nothing.
// Each step needs the ones before it. On failure the handles made so far stay in the members for
// Shutdown to release.
int CVOInkRecognizer::Init(int language)
{
    using namespace VOInkRecognizerLoader;
    if (m_hEngine)
        return E_FAIL;
    CHWRManager* manager = CHWRManager::GetInstance();
    if (!manager || !manager->GetCompatible().IsValid() || !manager->GetCompatible().m_languages.IsValid())
        return E_FAIL;

    CAtlString folder;
    manager->GetEngine(folder);
    std::unique_ptr<char[]> directory(ConvertWideStringToAnsiString(folder));
    // An empty folder name converts to null and is refused here, so Init never falls back to the
    // system search that a null directory would start.
    if (!directory || !loadMyScriptEngine(directory.get())) {
        fprintf(stderr, "failed to load the MyScriptEngine library\n");
        return E_FAIL;
    }
    // From here the library is this recogniser's too; Shutdown lets go.
    m_bHoldsLibrary = true;
    // Counted before the engine is created, so that Shutdown can balance it after any failure
    // below.
    ++g_voInkRecognizerLibraryUsers;

    m_hEngine = voCreateEngine(VO_MYSCRIPT_ENGINE_VERSION, nullptr, nullptr);
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    m_hRecognizer = voCreateObject(m_hEngine, VO_TYPE_RECOGNIZER);
    if (Verify(m_hRecognizer != nullptr) != 0)
        return E_FAIL;

    const unsigned int id = static_cast<unsigned int>(language);
    // The chain stops at the first failure, so resources after it are not loaded and their handles
    // stay null.
    if (LoadResource(id, 0, m_hResAlphabet) != 0 || LoadResource(id, 2, m_hResLinguistic) != 0
        || LoadResource(id, 3, m_hResSubset) != 0 || LoadResource(id, 4, m_hResLinguisticFree) != 0)
        return E_FAIL;

    CAtlString charsetName;
    if (!manager->GetCharSetName(id, charsetName))
        return E_FAIL;
    std::unique_ptr<char[]> charsetPath(ConvertWideStringToAnsiString(charsetName));
    m_hCharset = LoadEngineObject(charsetPath.get());
    if (!m_hCharset)
        return E_FAIL;

    const int32_t setting = 5;
    for (voPropertyId property :
        { VO_PROP_RECOGNIZER_SETTING_1, VO_PROP_RECOGNIZER_SETTING_2, VO_PROP_RECOGNIZER_SETTING_3 }) {
        // The property receives the address and byte size of the value, so the fixed 32-bit type
        // is part of the call.
        if (Verify(voSetProperty(m_hEngine, m_hRecognizer, property, &setting, sizeof(setting))) != 0)
            return E_FAIL;
    }

    m_hInput = voCreateObject(m_hEngine, VO_TYPE_INPUT);
    if (Verify(m_hInput != nullptr) != 0)
        return E_FAIL;
    const voIInput* input = VOInkRecognizerInterface<voIInput>(m_hEngine, VO_IFACE_INPUT);
    if (Verify(input != nullptr) != 0 || Verify(input->setResolution(m_hEngine, m_hInput, 0.0625f)) != 0)
        return E_FAIL;

    // An empty language list does not make Init fail; it only leaves the recogniser marked as not
    // enabled.
    m_bEnabled = manager->GetRecoLanguageList(nullptr, true) > 0;
    return 0;
}

// Takes the handle by reference so it can be cleared on success. A null handle counts as released,
// and a failed release keeps the handle, so a repeated Shutdown picks up where the last one
// stopped.
int CVOInkRecognizer::Release(_voReference*& object)
{
    using namespace VOInkRecognizerLoader;
    if (!object)
        return 0;
    if (Verify(voReleaseObject(m_hEngine, object)) != 0)
        return E_FAIL;
    object = nullptr;
    return 0;
}

// Releases the objects first, then the engine they were created in, then this object's hold on the
// library. A failed release returns early with the engine and the library still held, so the call
// can be repeated.
int CVOInkRecognizer::Shutdown()
{
    using namespace VOInkRecognizerLoader;
    int result = 0;
    if (!m_hEngine) {
        // Without an engine the result is E_FAIL, but the hold below is still given up. That
        // covers an Init that opened the library and then could not create an engine.
        result = Verify(false);
    } else {
        if (Release(m_hCandidates) != 0 || Release(m_hResult) != 0 || Release(m_hInput) != 0
            || Release(m_hCharset) != 0 || Release(m_hResAlphabet) != 0 || Release(m_hResLinguistic) != 0
            || Release(m_hResSubset) != 0 || Release(m_hResLinguisticFree) != 0
            || Release(m_hRecognizer) != 0)
            return E_FAIL;
        if (Verify(voDestroyEngine(m_hEngine)) != 0)
            return E_FAIL;
        m_hEngine = nullptr;
    }
    // The library closes with the last recogniser that holds it; one that
    // never opened it leaves it to the others.
    if (m_bHoldsLibrary) {
        // Cleared before the count goes down, so a second Shutdown cannot count the same
        // recogniser twice.
        m_bHoldsLibrary = false;
        // With two recognisers the first Shutdown takes the count from 2 to 1 and the library
        // stays open; the second reaches 0 and closes it.
        if (--g_voInkRecognizerLibraryUsers == 0)
            unloadMyScriptEngine();
    }
    return result;
}

// Starts from an empty input, so strokes left from an earlier session cannot mix with new ones.
// Both flags are ignored.
int CVOInkRecognizer::OpenSession(bool, bool)
{
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    const voIInput* input = VOInkRecognizerInterface<voIInput>(m_hEngine, VO_IFACE_INPUT);
    if (Verify(input != nullptr) != 0 || Verify(input->clear(m_hEngine, m_hInput, false)) != 0)
        return E_FAIL;
    return Verify(m_hInput != nullptr);
}

// Splits the points into separate x and y arrays and adds them as one stroke. Strokes pile up in
// m_hInput until OpenSession or CloseSession clears it.
int CVOInkRecognizer::AddStroke(const CAtlArray<PointF>& points)
{
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    const size_t count = points.GetCount();
    // An empty stroke still gets arrays of one element and goes to the engine with a count of 0.
    std::unique_ptr<float[]> x(new (std::nothrow) float[count ? count : 1]);
    std::unique_ptr<float[]> y(new (std::nothrow) float[count ? count : 1]);
    if (!x || !y)
        return E_FAIL;
    for (size_t i = 0; i < count; ++i) {
        x[i] = points[i].X;
        y[i] = points[i].Y;
    }
    const voIInput* input = VOInkRecognizerInterface<voIInput>(m_hEngine, VO_IFACE_INPUT);
    if (Verify(input != nullptr) != 0)
        return E_FAIL;
    // Both arrays are tightly packed, so the size that goes with each is that of a single float.
    return Verify(
        input->addStroke(m_hEngine, m_hInput, x.get(), sizeof(float), y.get(), sizeof(float), count));
}

// Recognises the strokes added so far and appends the candidate texts in the iterator's order. The
// array is not cleared first, and after a failure it keeps the texts already added.
int CVOInkRecognizer::GetAnswers(CAtlArray<CAtlString>& answers)
{
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    const voIRecognizer* recognizer = VOInkRecognizerInterface<voIRecognizer>(m_hEngine, VO_IFACE_RECOGNIZER);
    if (Verify(recognizer != nullptr) != 0
        || Verify(recognizer->process(m_hEngine, m_hRecognizer, m_hInput)) != 0)
        return E_FAIL;
    const voIRecognizerCommit* commit
        = VOInkRecognizerInterface<voIRecognizerCommit>(m_hEngine, VO_IFACE_RECOGNIZER_COMMIT);
    if (Verify(commit != nullptr) != 0
        || Verify(commit->commit(m_hEngine, m_hRecognizer, nullptr, nullptr)) != 0)
        return E_FAIL;
    // A result or iterator left from a call that failed half way goes first.
    if (Release(m_hCandidates) != 0 || Release(m_hResult) != 0)
        return E_FAIL;
    const voIResultProvider* provider
        = VOInkRecognizerInterface<voIResultProvider>(m_hEngine, VO_IFACE_RESULT_PROVIDER);
    if (Verify(provider != nullptr) != 0)
        return E_FAIL;
    // Kept in a member and not a local, so if a later step fails the next call or Shutdown can
    // still release it.
    m_hResult = provider->getResult(m_hEngine, m_hRecognizer);
    if (Verify(m_hResult != nullptr) != 0)
        return E_FAIL;
    const voIResult* result = VOInkRecognizerInterface<voIResult>(m_hEngine, VO_IFACE_RESULT);
    if (Verify(result != nullptr) != 0)
        return E_FAIL;
    m_hCandidates = result->getCandidates(m_hEngine, m_hResult);
    if (Verify(m_hCandidates != nullptr) != 0)
        return E_FAIL;

    const voIIterator* iterator = VOInkRecognizerInterface<voIIterator>(m_hEngine, VO_IFACE_ITERATOR);
    const voICandidateIterator* candidates
        = VOInkRecognizerInterface<voICandidateIterator>(m_hEngine, VO_IFACE_CANDIDATE_ITERATOR);
    if (Verify(iterator != nullptr && candidates != nullptr) != 0)
        return E_FAIL;
    // No candidates at all gives one empty answer rather than an unchanged array.
    if (iterator->isEmpty(m_hEngine, m_hCandidates)) {
        answers.Add(CAtlString(L""));
    } else {
        while (!candidates->isAtEnd(m_hEngine, m_hCandidates)) {
            // The label is fetched twice: this call passes no buffer and learns the byte count,
            // the second fills a buffer of that size.
            voMyScriptString label = { nullptr, 0 };
            if (Verify(candidates->getLabel(m_hEngine, m_hCandidates, m_hCharset, &label)) != 0)
                return E_FAIL;
            // The bound keeps the + 1 for the terminator from overflowing and refuses absurd
            // sizes. A label of 5 bytes gets a buffer of 6.
            std::unique_ptr<char[]> bytes(
                label.byteCount < 0x7FFFFFFF ? new (std::nothrow) char[label.byteCount + 1] : nullptr);
            if (Verify(bytes != nullptr) != 0)
                return E_FAIL;
            label.bytes = bytes.get();
            if (Verify(candidates->getLabel(m_hEngine, m_hCandidates, m_hCharset, &label)) != 0)
                return E_FAIL;
            // The conversion below reads a C string, so the terminator is put in here.
            bytes[label.byteCount] = '\0';
            try {
                // The bytes are decoded as UTF-8, so the charset object loaded in Init has to
                // produce UTF-8.
                answers.Add(MakeWideStringFromUTF8String(CAtlStringA(bytes.get())));
            } catch (const std::bad_alloc&) {
                // The candidate is skipped.
            }
            // Stands outside the try block so that a skipped candidate is stepped over too;
            // otherwise the loop would stay on it.
            if (Verify(candidates->next(m_hEngine, m_hCandidates)) != 0)
                return E_FAIL;
        }
    }
    // The iterator goes before the result it was taken from.
    if (Release(m_hCandidates) != 0 || Release(m_hResult) != 0)
        return E_FAIL;
    return 0;
}

// Drops the strokes but keeps the engine, its resources and the input object, so another session
// can start without a new Init.
int CVOInkRecognizer::CloseSession()
{
    if (Verify(m_hEngine != nullptr) != 0)
        return E_FAIL;
    const voIInput* input = VOInkRecognizerInterface<voIInput>(m_hEngine, VO_IFACE_INPUT);
    if (Verify(input != nullptr) != 0)
        return E_FAIL;
    return Verify(input->clear(m_hEngine, m_hInput, false));
}

// Changes nothing and answers 1. The language is fixed by the resources that Init attaches.
int CVOInkRecognizer::SetRecognizerContextByLanguage(int)
{
    return 1;
}

// Answers 1 and leaves the array as it was.
int CVOInkRecognizer::GetInstalledRecognizers(CAtlArray<CAtlString>&)
{
    return 1;
}
