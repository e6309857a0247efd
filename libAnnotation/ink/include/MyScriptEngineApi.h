#pragma once

// What this system calls of the MyScript handwriting engine, an outside
// library loaded at run time: its twenty entry points, the interfaces as
// tables of operations at their fixed positions, and the object types,
// interface ids, property ids and error codes the recogniser uses.
// Positions the recogniser never calls are kept as reserved slots so the
// operations it calls sit where the engine puts them.

#include <cstddef>
#include <cstdint>

extern "C" {

// Every engine, object and resource is one of these; only the engine
// knows what is behind it.
struct _voReference;

typedef uint32_t voTypeId;
typedef uint32_t voInterfaceId;
typedef uint32_t voPropertyId;
typedef uint32_t voErrorCode;

// Stream callbacks of object load and store: the byte count handled.
typedef size_t (*voReadFunc)(void* buffer, size_t length, void* userParam);
typedef size_t (*voWriteFunc)(const void* data, size_t length, void* userParam);

// A label read from a candidate: with a null pointer the engine fills in
// the byte count, with a buffer of that size the bytes (not terminated).
struct voMyScriptString {
    char* bytes;
    uint64_t byteCount;
};

enum : uint32_t {
    VO_MYSCRIPT_ENGINE_VERSION = 0x4040000,

    VO_TYPE_INPUT = 104,
    VO_TYPE_RECOGNIZER = 302,

    VO_IFACE_ITERATOR = 150,
    VO_IFACE_ATTACH_TARGET = 152,
    VO_IFACE_INPUT = 156,
    VO_IFACE_RECOGNIZER = 163,
    VO_IFACE_RECOGNIZER_COMMIT = 164,
    VO_IFACE_RESULT = 354,
    VO_IFACE_CANDIDATE_ITERATOR = 355,
    VO_IFACE_RESULT_PROVIDER = 401,

    VO_PROP_RECOGNIZER_SETTING_1 = 0x12D0001,
    VO_PROP_RECOGNIZER_SETTING_2 = 0x12D0002,
    VO_PROP_RECOGNIZER_SETTING_3 = 0x12D0003,
};

enum : voErrorCode {
    VO_NO_ERROR = 0,
    VO_INVALID_ARGUMENT = 0x1000000,
    VO_NO_SUCH_REFERENCE = 0x1010000,
    VO_NO_SUCH_ENGINE = 0x1010001,
    VO_NO_SUCH_OBJECT = 0x1010002,
    VO_INVALID_VERSION = 0x1020000,
    VO_INDEX_OUT_OF_BOUNDS = 0x1020002,
    VO_INVALID_OBJECT = 0x1020003,
    VO_INVALID_OPTION = 0x1020004,
    VO_INVALID_SIZE = 0x1020005,
    VO_NO_SUCH_ELEMENT = 0x1020006,
    VO_INVALID_USER_BUFFER = 0x1030000,
    VO_INVALID_CALLBACK = 0x1030001,
    VO_NO_SUCH_TYPE = 0x1040000,
    VO_TYPE_NOT_CONCRETE = 0x1040001,
    VO_NO_SUCH_CONSTRUCTOR = 0x1040002,
    VO_NO_SUCH_INTERFACE = 0x1040003,
    VO_NO_SUCH_PROPERTY = 0x1040004,
    VO_READ_ONLY_PROPERTY = 0x1040005,
    VO_UNSUPPORTED_SERIALIZATION = 0x1040006,
    VO_REGEX_SUBEXP_IMBALANCE = 0x1050000,
    VO_REGEX_UNMATCHED_OPEN_SET = 0x1050001,
    VO_REGEX_UNMATCHED_OPEN_REF = 0x1050002,
    VO_REGEX_TRAILING_ESCAPE = 0x1050003,
    VO_REGEX_INVALID_CHARACTER = 0x1050004,
    VO_REGEX_INVALID_REFERENCE = 0x1050005,
    VO_REGEX_UNMATCHED_CLOSE_SET = 0x1050006,
    VO_REGEX_UNMATCHED_CLOSE_REF = 0x1050007,
    VO_REGEX_UNESCAPED_OPERATOR = 0x1050008,
    VO_INPUT_LIMIT_EXCEEDED = 0x1050009,
    VO_INVALID_OPERATION = 0x2000000,
    VO_INVALID_STATE = 0x3000000,
    VO_LIMIT_EXCEEDED = 0x3010000,
    VO_NOT_COMPILED = 0x3010001,
    VO_MODIFICATION_ACCESS_DENIED = 0x3010002,
    VO_UNMATCHED_INPUT_UNIT = 0x3010003,
    VO_MISSING_ALPHABET_KNOWLEDGE = 0x3020000,
    VO_MISSING_SOURCE = 0x3020001,
    VO_CHAR_STROKE_LIMIT_EXCEEDED = 0x3020002,
    VO_RUNTIME_ERROR = 0x4000000,
    VO_OUT_OF_MEMORY = 0x4000001,
    VO_IO_FAILURE = 0x4000002,
    VO_PREMATURE_END_OF_DATA = 0x4000003,
    VO_INTERNAL_ERROR = 0x4000004,
    VO_CANCELED = 0x4000005,
};

typedef void (*voReservedOperation)();

// Interface 150, on iterators: true when there is nothing to iterate.
struct voIIterator {
    bool (*isEmpty)(_voReference* engine, _voReference* iterator);
};

// Interface 152, on the recogniser: attaches a resource.
struct voIAttachTarget {
    bool (*attach)(_voReference* engine, _voReference* target, _voReference* resource);
};

// Interface 156, on the input object.
struct voIInput {
    // Empties the input.
    bool (*clear)(_voReference* engine, _voReference* input, bool keepProperties);
    bool (*setResolution)(_voReference* engine, _voReference* input, float resolution);
    voReservedOperation reserved2;
    voReservedOperation reserved3;
    voReservedOperation reserved4;
    voReservedOperation reserved5;
    voReservedOperation reserved6;
    voReservedOperation reserved7;
    voReservedOperation reserved8;
    // One stroke; strides in bytes.
    bool (*addStroke)(_voReference* engine, _voReference* input, const float* x, size_t xStride,
        const float* y, size_t yStride, size_t count);
};

// Interface 163, on the recogniser.
struct voIRecognizer {
    voReservedOperation reserved0;
    bool (*process)(_voReference* engine, _voReference* recognizer, _voReference* input);
};

// Interface 164, on the recogniser.
struct voIRecognizerCommit {
    bool (*commit)(
        _voReference* engine, _voReference* recognizer, const void* reserved1, const void* reserved2);
};

// Interface 401, on the recogniser: the result of the last recognition.
struct voIResultProvider {
    _voReference* (*getResult)(_voReference* engine, _voReference* recognizer);
};

// Interface 354, on a result.
struct voIResult {
    voReservedOperation reserved0;
    _voReference* (*getCandidates)(_voReference* engine, _voReference* result);
};

// Interface 355, on a candidate iterator.
struct voICandidateIterator {
    // True once past the last candidate.
    bool (*isAtEnd)(_voReference* engine, _voReference* iterator);
    bool (*next)(_voReference* engine, _voReference* iterator);
    bool (*getLabel)(
        _voReference* engine, _voReference* iterator, _voReference* charset, voMyScriptString* label);
};

// The entry points, in the order the loader resolves them.
typedef _voReference* (*voCreateEngineFunc)(
    uint32_t version, const void* certificate, const void* parameters);
typedef bool (*voDestroyEngineFunc)(_voReference* engine);
typedef voErrorCode (*voGetErrorFunc)(_voReference* engine);
typedef bool (*voSetErrorFunc)(_voReference* engine, voErrorCode code);
typedef const void* (*voGetInterfaceFunc)(_voReference* engine, voInterfaceId id);
typedef bool (*voImplementsFunc)(_voReference* engine, voTypeId type, voInterfaceId id);
typedef bool (*voIsCompatibleFunc)(_voReference* engine, voTypeId type, voTypeId base);
typedef bool (*voGetTypePropertyFunc)(
    _voReference* engine, voTypeId type, voPropertyId property, void* value, size_t size);
typedef bool (*voSetTypePropertyFunc)(
    _voReference* engine, voTypeId type, voPropertyId property, const void* value, size_t size);
typedef _voReference* (*voCreateObjectFunc)(_voReference* engine, voTypeId type);
typedef _voReference* (*voCreateObjectExFunc)(
    _voReference* engine, voTypeId type, const void* initializer, size_t size);
typedef _voReference* (*voLoadObjectFunc)(_voReference* engine, voReadFunc read, void* userParam);
typedef _voReference* (*voMakeObjectFunc)(_voReference* engine, voTypeId type, const void* data, size_t size);
typedef bool (*voStoreObjectFunc)(
    _voReference* engine, _voReference* object, voWriteFunc write, void* userParam, uint32_t flags);
typedef _voReference* (*voAcquireObjectFunc)(_voReference* engine, _voReference* object);
typedef bool (*voReleaseObjectFunc)(_voReference* engine, _voReference* object);
typedef bool (*voIsSameFunc)(_voReference* engine, _voReference* a, _voReference* b);
typedef voTypeId (*voGetTypeFunc)(_voReference* engine, _voReference* object);
typedef bool (*voGetPropertyFunc)(
    _voReference* engine, _voReference* object, voPropertyId property, void* value, size_t size);
typedef bool (*voSetPropertyFunc)(
    _voReference* engine, _voReference* object, voPropertyId property, const void* value, size_t size);

} // extern "C"
