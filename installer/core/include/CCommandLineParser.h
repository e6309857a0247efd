#pragma once

// Turns command-line words into calls on parameter objects registered per
// option word. Words may carry one prefix ("-", "--" or "\"); option words are
// matched exactly, case included. A value option takes the next word or the
// text after the first ":" of its own word. Words without prefix go to the
// default parameter; every problem goes to the error parameter as a text.
// The parser owns none of the parameters.
//
// A proxy password never appears in an error text: the text after
// "password:" and any word reported right after a "password" word are
// shown as "***". The password parameter itself still gets the value.
// PasswordWords() names every word read as a password option or as its
// value, and every word shown masked, so that a caller can pass the words on
// without the password, reading them exactly as the parser did.

#include "ICmdLineParam.h"

#include <map>
#include <vector>

class CCommandLineParser {
public:
    CCommandLineParser() = default;
    CCommandLineParser(const CCommandLineParser&) = delete;
    CCommandLineParser& operator=(const CCommandLineParser&) = delete;

    void SetDefaultCommand(ICmdLineParam* parameter);
    void SetErrorCommand(ICmdLineParam* parameter);
    // Registering a word again replaces its parameter; one parameter may
    // serve several words.
    void PutValueCommand(CAtlString word, ICmdLineParam* parameter);
    void PutEmptyCommand(CAtlString word, ICmdLineParam* parameter);

    // argv[0], the program name, is skipped. 8-bit words are read as UTF-8.
    // A word that is not valid UTF-8 is refused whole, before any parameter
    // sees a word: read lossily, a path would name another file or folder.
    // False then, and WordNotUtf8() gives its index.
    bool ParseArguments(int argc, char** argv);
    bool ParseArguments(int argc, wchar_t** argv);
    // words[0] is the program name and is skipped. False after a missing
    // value, a collected error, a parameter that failed or a bare word
    // without default parameter.
    bool Parse(const std::vector<CAtlString>& words);

    // Whether word, without its prefix, is a registered option.
    bool IsOptionWord(const CAtlString& word) const
    {
        return m_valueCommands.count(word) > 0 || m_emptyCommands.count(word) > 0;
    }

    // Strips one option prefix; true when the word had one.
    static bool DeleteMinus(CAtlString& word);
    // Whether the bytes are UTF-8 without a fault (no stray, overlong or
    // surrogate sequence, nothing cut short).
    static bool IsValidUtf8(const char* bytes);
    // The index in argv of the first word that is not UTF-8, or -1.
    int WordNotUtf8() const { return m_wordNotUtf8; }
    // The indices, in increasing order, of the words of the last parse that
    // carry a password or may be one (see above); words[0] is never among them.
    const std::vector<size_t>& PasswordWords() const { return m_passwordWords; }

private:
    typedef std::map<CAtlString, ICmdLineParam*> Table;

    bool Report(const CAtlString& kind, const CAtlString& text);

    ICmdLineParam* m_defaultCommand = nullptr;
    ICmdLineParam* m_errorCommand = nullptr;
    Table m_valueCommands;
    Table m_emptyCommands;
    int m_wordNotUtf8 = -1;
    std::vector<size_t> m_passwordWords;
};
