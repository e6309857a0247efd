// A stand-in for the MyScript handwriting engine, built as
// "libMyScriptEngine.so" for tests. It answers the calls the recogniser
// makes and works from files beside itself:
//   calls.log       every call, one line each, appended (tests read it)
//   candidates.txt  the labels a recognition answers, one per line (UTF-8)
//   fail.txt        a call to fail: its first line is matched against the
//                   start of a call's log line; an optional second line
//                   gives the error code in hexadecimal (INTERNAL_ERROR)
// A loaded object is the file's bytes; one whose bytes start with
// "charset" is a character set, any other a resource.

#include "MyScriptEngineApi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fstream>
#include <locale>
#include <set>
#include <sstream>
#include <string>
#include <vector>

// C linkage keeps the names unmangled and the attribute keeps them visible even in a build that
// hides symbols by default, so they can be looked up by their plain names.
#define MYSCRIPT_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// AsEngine compares the engine's number to tell an engine handle from another pointer. Objects are
// recognised by their place in the engine's set instead.
const uint32_t kEngineMagic = 0x454E4731;
const uint32_t kObjectMagic = 0x4F424A31;
// Kinds that voCreateObject refuses to make: the first two come from voLoadObject, the other two
// from ResultOf and CandidatesOf.
const voTypeId kTypeResource = 200;
const voTypeId kTypeCharset = 210;
const voTypeId kTypeResult = 400;
const voTypeId kTypeCandidates = 410;

// One struct serves every kind of object. Loaded objects use data; recognisers, results and
// candidate iterators use candidates; position belongs to the iterators and strokes to the inputs.
// The reference count starts at 1 for whoever asked for the object.
struct Object {
    uint32_t magic = kObjectMagic;
    voTypeId type = 0;
    std::string data;
    std::vector<std::string> candidates;
    size_t position = 0;
    size_t strokes = 0;
    int references = 1;
};

// The set owns the live objects, and what is still in it at the end is logged as leaked. The error
// stays until another one or voSetError replaces it.
struct Engine {
    uint32_t magic = kEngineMagic;
    voErrorCode error = VO_NO_ERROR;
    std::string failAt;
    voErrorCode failCode = VO_INTERNAL_ERROR;
    std::set<Object*> objects;
};

// Only its address matters: dladdr turns an address inside this library into the path the library
// was loaded from.
const char kThisLibrary = 0;

std::string Folder()
{
    Dl_info info;
    if (!dladdr(&kThisLibrary, &info) || !info.dli_fname)
        return ".";
    const std::string path = info.dli_fname;
    const size_t slash = path.rfind('/');
    // "/opt/t/libMyScriptEngine.so" gives "/opt/t". A library directly in the root gives an empty
    // string, which still works because callers add "/" before the file name.
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::vector<std::string> ReadLines(const std::string& name)
{
    std::vector<std::string> lines;
    std::ifstream file(Folder() + "/" + name);
    std::string line;
    // A missing file gives no lines, just like an empty one. Blank lines are kept, because the
    // position of a line matters in fail.txt.
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// Logs the call; false (with the error set) when it is the one to fail.
bool Call(Engine* engine, const std::string& line)
{
    // The match is by prefix: "355" fails each candidate iterator call, "355.2 count" only the
    // question for a label's size. The setting is not used up, so every later match fails too. A
    // null engine is logged but never matched.
    const bool fail
        = engine && !engine->failAt.empty() && line.compare(0, engine->failAt.size(), engine->failAt) == 0;
    // Opened and closed for each line, so a test can read the log between calls and the lines
    // survive a crash of the host. If it cannot be opened the call still goes on.
    if (FILE* log = fopen((Folder() + "/calls.log").c_str(), "a")) {
        fprintf(log, "%s%s\n", line.c_str(), fail ? " failed" : "");
        fclose(log);
    }
    if (fail)
        engine->error = engine->failCode;
    return !fail;
}

Engine* AsEngine(_voReference* reference)
{
    Engine* engine = reinterpret_cast<Engine*>(reference);
    return engine && engine->magic == kEngineMagic ? engine : nullptr;
}

Object* AsObject(Engine* engine, _voReference* reference)
{
    Object* object = reinterpret_cast<Object*>(reference);
    // The handle is looked up as a bare pointer value and not followed, so one that was already
    // released is refused without touching its memory. With no engine there is nowhere to put an
    // error.
    if (!engine || !object || !engine->objects.count(object)) {
        if (engine)
            engine->error = VO_NO_SUCH_OBJECT;
        return nullptr;
    }
    return object;
}

// The engine must not be null. The caller receives the one reference and gives it back with
// voReleaseObject.
_voReference* NewObject(Engine* engine, voTypeId type)
{
    Object* object = new Object;
    object->type = type;
    engine->objects.insert(object);
    return reinterpret_cast<_voReference*>(object);
}

std::string Hex(uint32_t value)
{
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

std::string FirstLine(const std::string& data)
{
    // Keeps a log entry to one line. Without a newline, find gives npos and substr takes the whole
    // text.
    return data.substr(0, data.find('\n'));
}

bool IteratorIsEmpty(_voReference* reference, _voReference* iterator)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, iterator);
    // Call stands before the object test so that a call with a bad handle is logged as well; the
    // other functions keep this order. In a logged number the part after the dot is the function's
    // place in its interface table, counted from 0.
    if (!Call(engine, "150.0") || !object)
        return false;
    return object->candidates.empty();
}

bool Attach(_voReference* reference, _voReference* target, _voReference* resource)
{
    Engine* engine = AsEngine(reference);
    Object* recognizer = AsObject(engine, target);
    Object* attached = AsObject(engine, resource);
    // The resource's first line goes into the log, so a test can tell which file was attached; "?"
    // marks an unknown handle. The attachment itself is not stored and takes no reference.
    if (!Call(engine, "152.0 " + (attached ? FirstLine(attached->data) : std::string("?"))))
        return false;
    return recognizer && recognizer->type == VO_TYPE_RECOGNIZER && attached
        && attached->type == kTypeResource;
}

bool InputClear(_voReference* reference, _voReference* input, bool)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, input);
    if (!Call(engine, "156.0") || !object)
        return false;
    // This count is what the next RecognizerProcess logs.
    object->strokes = 0;
    return true;
}

bool InputSetResolution(_voReference* reference, _voReference* input, float resolution)
{
    Engine* engine = AsEngine(reference);
    std::ostringstream line;
    line.imbue(std::locale::classic());
    line << "156.1 " << resolution;
    // The resolution is only logged. The object is looked up after Call, so an injected failure
    // returns before the handle is checked.
    return Call(engine, line.str()) && AsObject(engine, input);
}

bool InputAddStroke(_voReference* reference, _voReference* input, const float* x, size_t xStride,
    const float* y, size_t yStride, size_t count)
{
    Engine* engine = AsEngine(reference);
    std::ostringstream line;
    // A global locale with a decimal comma would make the "x,y" pairs ambiguous. Two points are
    // logged as "156.9 2 1,2 3,4.5".
    line.imbue(std::locale::classic());
    line << "156.9 " << count;
    for (size_t i = 0; i < count; ++i) {
        // Strides count bytes, hence the step through char pointers. For interleaved x and y
        // floats both strides are 8, and point 2 is read 16 bytes after the first.
        const float px = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(x) + i * xStride);
        const float py = *reinterpret_cast<const float*>(reinterpret_cast<const char*>(y) + i * yStride);
        line << ' ' << px << ',' << py;
    }
    Object* object = AsObject(engine, input);
    if (!Call(engine, line.str()) || !object)
        return false;
    // Only the number of strokes is kept; the points live on in the log alone.
    ++object->strokes;
    return true;
}

bool RecognizerProcess(_voReference* reference, _voReference* recognizer, _voReference* input)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, recognizer);
    Object* strokes = AsObject(engine, input);
    if (!Call(engine, "163.1 " + std::to_string(strokes ? strokes->strokes : 0)) || !object || !strokes)
        return false;
    // Cleared first so that a second run replaces the labels. The file is read on every run, so a
    // test can change the answer between two recognitions; the strokes have no influence on it. No
    // file means no candidates, yet still success.
    object->candidates.clear();
    for (const std::string& line : ReadLines("candidates.txt"))
        if (!line.empty())
            object->candidates.push_back(line);
    return true;
}

bool RecognizerCommit(_voReference* reference, _voReference* recognizer, const void* a, const void* b)
{
    Engine* engine = AsEngine(reference);
    // Both extra pointers must be null, otherwise the commit is answered with false.
    return Call(engine, "164.0") && AsObject(engine, recognizer) && !a && !b;
}

_voReference* ResultOf(_voReference* reference, _voReference* recognizer)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, recognizer);
    if (!Call(engine, "401.0") || !object)
        return nullptr;
    _voReference* result = NewObject(engine, kTypeResult);
    // A copy, so processing again or releasing the recogniser does not change a result already
    // handed out. The result is an object of its own and needs its own release.
    reinterpret_cast<Object*>(result)->candidates = object->candidates;
    return result;
}

_voReference* CandidatesOf(_voReference* reference, _voReference* result)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, result);
    if (!Call(engine, "354.1") || !object)
        return nullptr;
    _voReference* iterator = NewObject(engine, kTypeCandidates);
    // Each iterator has its own copy and starts at position 0, so several can walk one result
    // independently.
    reinterpret_cast<Object*>(iterator)->candidates = object->candidates;
    return iterator;
}

bool CandidateAtEnd(_voReference* reference, _voReference* iterator)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, iterator);
    // Failure answers true, so a caller's loop over the candidates ends instead of running on.
    if (!Call(engine, "355.0") || !object)
        return true;
    return object->position >= object->candidates.size();
}

bool CandidateNext(_voReference* reference, _voReference* iterator)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, iterator);
    if (!Call(engine, "355.1") || !object)
        return false;
    // Not limited to the list's length: CandidateAtEnd compares with >= and CandidateLabel checks
    // the range, so a step past the end does no harm.
    ++object->position;
    return true;
}

bool CandidateLabel(
    _voReference* reference, _voReference* iterator, _voReference* charset, voMyScriptString* label)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, iterator);
    Object* characters = AsObject(engine, charset);
    // A label is fetched in two calls, first without a buffer for its size and then with one for
    // the bytes. The log tells them apart as "355.2 count" and "355.2 bytes", so either can be
    // made to fail alone.
    if (!Call(engine, std::string("355.2 ") + (label && label->bytes ? "bytes" : "count")) || !object
        || !label || !characters || characters->type != kTypeCharset
        || object->position >= object->candidates.size())
        return false;
    const std::string& text = object->candidates[object->position];
    if (!label->bytes) {
        // Counts UTF-8 bytes, not characters: a label of one "é" gives 2.
        label->byteCount = text.size();
        return true;
    }
    // On this failure byteCount keeps the caller's value and nothing is copied.
    if (label->byteCount < text.size()) {
        engine->error = VO_INVALID_USER_BUFFER;
        return false;
    }
    memcpy(label->bytes, text.data(), text.size());
    // No terminating zero is written, so the caller must take the length from here.
    label->byteCount = text.size();
    return true;
}

const voIIterator kIterator = { &IteratorIsEmpty };
const voIAttachTarget kAttachTarget = { &Attach };
// Callers reach functions by position, so the null entries hold the places of those not provided.
// InputAddStroke has to stay at index 9.
const voIInput kInput = { &InputClear, &InputSetResolution, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, &InputAddStroke };
const voIRecognizer kRecognizer = { nullptr, &RecognizerProcess };
const voIRecognizerCommit kRecognizerCommit = { &RecognizerCommit };
const voIResultProvider kResultProvider = { &ResultOf };
const voIResult kResult = { nullptr, &CandidatesOf };
const voICandidateIterator kCandidateIterator = { &CandidateAtEnd, &CandidateNext, &CandidateLabel };

} // namespace

MYSCRIPT_TEST_EXPORT _voReference* voCreateEngine(uint32_t version, const void*, const void*)
{
    Engine* engine = new Engine;
    // Read once for each engine, so a changed fail.txt takes effect only with the next
    // voCreateEngine.
    const std::vector<std::string> fail = ReadLines("fail.txt");
    if (!fail.empty())
        engine->failAt = fail[0];
    // Base 16 takes the code with or without a leading "0x".
    if (fail.size() > 1)
        engine->failCode = static_cast<voErrorCode>(strtoul(fail[1].c_str(), nullptr, 16));
    // Logged before the version is compared, so a refused version shows up too. The error goes
    // away with the engine, and null is all the caller learns.
    if (!Call(engine, "voCreateEngine " + Hex(version)) || version != VO_MYSCRIPT_ENGINE_VERSION) {
        delete engine;
        return nullptr;
    }
    return reinterpret_cast<_voReference*>(engine);
}

MYSCRIPT_TEST_EXPORT bool voDestroyEngine(_voReference* reference)
{
    Engine* engine = AsEngine(reference);
    if (!engine)
        return false;
    // Objects never released show up here, as in "voDestroyEngine leaked 2". When this call is the
    // one to fail, the engine and its objects stay alive and usable.
    if (!Call(engine,
            "voDestroyEngine"
                + (engine->objects.empty() ? std::string()
                                           : " leaked " + std::to_string(engine->objects.size()))))
        return false;
    // Deletes whatever is left, whatever its reference count.
    for (Object* object : engine->objects)
        delete object;
    engine->magic = 0;
    delete engine;
    return true;
}

MYSCRIPT_TEST_EXPORT voErrorCode voGetError(_voReference* reference)
{
    Engine* engine = AsEngine(reference);
    // Reading does not clear the error, and neither does a later success. A caller that wants to
    // know about one particular call resets it with voSetError first.
    return engine ? engine->error : VO_NO_SUCH_ENGINE;
}

MYSCRIPT_TEST_EXPORT bool voSetError(_voReference* reference, voErrorCode code)
{
    Engine* engine = AsEngine(reference);
    if (!engine)
        return false;
    engine->error = code;
    return true;
}

MYSCRIPT_TEST_EXPORT const void* voGetInterface(_voReference* reference, voInterfaceId id)
{
    Engine* engine = AsEngine(reference);
    if (!engine)
        return nullptr;
    // The tables are constants shared by all engines, so the caller has nothing to release.
    switch (id) {
    case VO_IFACE_ITERATOR:
        return &kIterator;
    case VO_IFACE_ATTACH_TARGET:
        return &kAttachTarget;
    case VO_IFACE_INPUT:
        return &kInput;
    case VO_IFACE_RECOGNIZER:
        return &kRecognizer;
    case VO_IFACE_RECOGNIZER_COMMIT:
        return &kRecognizerCommit;
    case VO_IFACE_RESULT:
        return &kResult;
    case VO_IFACE_CANDIDATE_ITERATOR:
        return &kCandidateIterator;
    case VO_IFACE_RESULT_PROVIDER:
        return &kResultProvider;
    default:
        engine->error = VO_NO_SUCH_INTERFACE;
        return nullptr;
    }
}

MYSCRIPT_TEST_EXPORT bool voImplements(_voReference* reference, voTypeId, voInterfaceId id)
{
    // The type is ignored, so the answer is the same for each kind of object. A "no" also leaves
    // VO_NO_SUCH_INTERFACE as the engine's error.
    return voGetInterface(reference, id) != nullptr;
}

MYSCRIPT_TEST_EXPORT bool voIsCompatible(_voReference* reference, voTypeId type, voTypeId base)
{
    // There is no type hierarchy here: a type is compatible only with itself.
    return AsEngine(reference) && type == base;
}

MYSCRIPT_TEST_EXPORT bool voGetTypeProperty(_voReference* reference, voTypeId, voPropertyId, void*, size_t)
{
    if (Engine* engine = AsEngine(reference))
        engine->error = VO_NO_SUCH_PROPERTY;
    return false;
}

MYSCRIPT_TEST_EXPORT bool voSetTypeProperty(
    _voReference* reference, voTypeId, voPropertyId, const void*, size_t)
{
    if (Engine* engine = AsEngine(reference))
        engine->error = VO_NO_SUCH_PROPERTY;
    return false;
}

MYSCRIPT_TEST_EXPORT _voReference* voCreateObject(_voReference* reference, voTypeId type)
{
    Engine* engine = AsEngine(reference);
    // Logged before the type is checked, so requests for refused types appear in the log as well.
    if (!engine || !Call(engine, "voCreateObject " + std::to_string(type)))
        return nullptr;
    if (type != VO_TYPE_RECOGNIZER && type != VO_TYPE_INPUT) {
        engine->error = VO_NO_SUCH_TYPE;
        return nullptr;
    }
    return NewObject(engine, type);
}

MYSCRIPT_TEST_EXPORT _voReference* voCreateObjectEx(
    _voReference* reference, voTypeId type, const void*, size_t)
{
    // Appears in the log as "voCreateObject"; the extra data is ignored.
    return voCreateObject(reference, type);
}

MYSCRIPT_TEST_EXPORT _voReference* voLoadObject(_voReference* reference, voReadFunc read, void* userParam)
{
    Engine* engine = AsEngine(reference);
    if (!engine)
        return nullptr;
    std::string data;
    char buffer[4096];
    // The stream is read to its end before the call is logged, because the log line needs the
    // data's first line. Short reads are fine, 0 ends the loop, and a null reader counts as an
    // empty stream.
    for (size_t got; read && (got = read(buffer, sizeof(buffer), userParam)) > 0;)
        data.append(buffer, got);
    if (!Call(engine, "voLoadObject " + FirstLine(data)))
        return nullptr;
    if (data.empty()) {
        engine->error = VO_PREMATURE_END_OF_DATA;
        return nullptr;
    }
    // Data shorter than seven bytes compares unequal and so becomes a resource.
    _voReference* object
        = NewObject(engine, data.compare(0, 7, "charset") == 0 ? kTypeCharset : kTypeResource);
    reinterpret_cast<Object*>(object)->data = data;
    return object;
}

MYSCRIPT_TEST_EXPORT _voReference* voMakeObject(_voReference* reference, voTypeId, const void*, size_t)
{
    if (Engine* engine = AsEngine(reference))
        engine->error = VO_NO_SUCH_CONSTRUCTOR;
    return nullptr;
}

MYSCRIPT_TEST_EXPORT bool voStoreObject(
    _voReference* reference, _voReference* target, voWriteFunc write, void* userParam, uint32_t flags)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, target);
    if (!Call(engine, "voStoreObject") || !object)
        return false;
    // Only loaded objects carry data, so recognisers, inputs, results and iterators end here.
    if (object->data.empty() || flags != 0) {
        engine->error = VO_UNSUPPORTED_SERIALIZATION;
        return false;
    }
    // The writer gets everything in one call and must take all of it; a smaller count is a
    // failure.
    if (!write || write(object->data.data(), object->data.size(), userParam) != object->data.size()) {
        engine->error = VO_IO_FAILURE;
        return false;
    }
    return true;
}

MYSCRIPT_TEST_EXPORT _voReference* voAcquireObject(_voReference* reference, _voReference* target)
{
    Object* object = AsObject(AsEngine(reference), target);
    if (!object)
        return nullptr;
    // Hands back the same handle, so each acquire needs a release of its own. It writes no log
    // line.
    ++object->references;
    return target;
}

MYSCRIPT_TEST_EXPORT bool voReleaseObject(_voReference* reference, _voReference* target)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, target);
    // The type is logged in decimal, for example 410 for a candidate iterator and 0 for an unknown
    // handle. An injected failure leaves the reference in place.
    if (!Call(engine, "voReleaseObject " + std::to_string(object ? object->type : 0)) || !object)
        return false;
    if (--object->references == 0) {
        // Out of the set before it is deleted, so AsObject refuses the handle from now on and
        // voDestroyEngine does not delete it again.
        engine->objects.erase(object);
        object->magic = 0;
        delete object;
    }
    return true;
}

#ifndef MYSCRIPT_TEST_ENGINE_WITHOUT_IS_SAME
// A build that defines the macro has no such export, and a lookup of the name finds nothing.
// Handles are the objects' addresses, so comparing pointers is enough.
MYSCRIPT_TEST_EXPORT bool voIsSame(_voReference* reference, _voReference* a, _voReference* b)
{
    return AsEngine(reference) && a == b;
}
#endif

MYSCRIPT_TEST_EXPORT voTypeId voGetType(_voReference* reference, _voReference* target)
{
    Object* object = AsObject(AsEngine(reference), target);
    return object ? object->type : 0;
}

MYSCRIPT_TEST_EXPORT bool voGetProperty(_voReference* reference, _voReference*, voPropertyId, void*, size_t)
{
    if (Engine* engine = AsEngine(reference))
        engine->error = VO_NO_SUCH_PROPERTY;
    return false;
}

MYSCRIPT_TEST_EXPORT bool voSetProperty(
    _voReference* reference, _voReference* target, voPropertyId property, const void* value, size_t size)
{
    Engine* engine = AsEngine(reference);
    Object* object = AsObject(engine, target);
    int32_t number = 0;
    // A value of any other size is not read and is logged as 0.
    if (value && size == sizeof(number))
        memcpy(&number, value, sizeof(number));
    if (!Call(engine, "voSetProperty " + Hex(property) + " " + std::to_string(number)) || !object)
        return false;
    // A target that is no recogniser gets the same error as a wrong size. An accepted value is not
    // stored; the log line is its only trace.
    if (object->type != VO_TYPE_RECOGNIZER || size != sizeof(number)) {
        engine->error = VO_INVALID_SIZE;
        return false;
    }
    return true;
}

#undef MYSCRIPT_TEST_EXPORT
