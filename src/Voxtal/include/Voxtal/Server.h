#pragma once

// The HTTP stack's server endpoint. For now only its process-wide log, which
// every layer of the stack writes its error and trace lines through.

#include "Voxtal/StringBuffer.h"

namespace Voxtal {

class Server {
public:
    // Lines "source: Level: text" in UTF-8 on the standard error stream, each
    // one write(2), so lines of several threads never mix. The level and
    // source are shared by the whole process; None at start, so nothing but
    // lines of level None is written until Start raises it.
    class Log {
    public:
        enum Enumeration { None = 0, Error = 1, Warning = 2, Information = 3 };

        // "error(s)", "warning(s)", "information" in any case; else None.
        static Enumeration Parse(const char16_t* word);
        // "##invalid value##" for a value without a name.
        static StringBuffer ToString(Enumeration level);
        // Null source is the empty text.
        static void Start(const char16_t* source, Enumeration level);
        static void Stop();
        // Written when level is not above the current level.
        static void Write(Enumeration level, const char16_t* text);
    };
};

} // namespace Voxtal
