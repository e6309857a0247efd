/*
 * Walks the command line from left to right and hands each word to the parameter registered for
 * it, to the default parameter or to the error parameter. Options start with "-", "--" or "\" and
 * take a value from the next word, inline after a colon, or not at all. A failure is remembered
 * while the walk goes on, and at the end the parameters are asked for pending errors. Along the
 * way the positions of words that may hold a password are collected, and such text is masked in
 * error reports.
 */
#include "CCommandLineParser.h"

#include "CErrorParameter.h"

#include <QString>
#include <QTextCodec>

#include <cstring>

namespace {

const wchar_t* const Hidden = L"***";

// "password" with any number of prefix characters and in any letter case:
// a mistyped password option still carries a password.
bool IsPasswordWord(const CAtlString& word)
{
    int start = 0;
    while (start < word.GetLength() && (word[start] == L'-' || word[start] == L'\\'))
        ++start;
    return word.Mid(start).CompareNoCase(L"password") == 0;
}

// The text of a word as an error message may show it.
CAtlString Shown(const CAtlString& text, bool followsPassword)
{
    if (followsPassword)
        return CAtlString(Hidden);
    // The option name stays readable while the value is masked: "password:abc" becomes
    // "password:***".
    const int colon = text.Find(L':');
    if (colon >= 0 && IsPasswordWord(text.Left(colon)))
        return text.Left(colon + 1) + Hidden;
    return text;
}

} // namespace

void CCommandLineParser::SetDefaultCommand(ICmdLineParam* parameter)
{
    m_defaultCommand = parameter;
}

void CCommandLineParser::SetErrorCommand(ICmdLineParam* parameter)
{
    m_errorCommand = parameter;
}

// A null parameter removes the word from the table, so the stored pointers are not null and the
// parse loop calls them unchecked.
void CCommandLineParser::PutValueCommand(CAtlString word, ICmdLineParam* parameter)
{
    if (parameter)
        m_valueCommands[word] = parameter;
    else
        m_valueCommands.erase(word);
}

void CCommandLineParser::PutEmptyCommand(CAtlString word, ICmdLineParam* parameter)
{
    if (parameter)
        m_emptyCommands[word] = parameter;
    else
        m_emptyCommands.erase(word);
}

bool CCommandLineParser::IsValidUtf8(const char* bytes)
{
    if (!bytes)
        return true;
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    QTextCodec::codecForMib(106)->toUnicode(bytes, int(std::strlen(bytes)), &state);
    // Remaining characters mean that the text ends in the middle of a multi-byte sequence, which
    // is as invalid as a wrong byte.
    return state.invalidChars == 0 && state.remainingChars == 0;
}

bool CCommandLineParser::ParseArguments(int argc, char** argv)
{
    m_wordNotUtf8 = -1;
    m_passwordWords.clear();
    // The words are checked before the first parameter is called, so bad encoding leaves the
    // parameters untouched. The program name at index 0 is not checked, since parsing skips it.
    for (int i = 1; argv && i < argc; ++i) {
        if (!IsValidUtf8(argv[i])) {
            m_wordNotUtf8 = i;
            return false;
        }
    }
    std::vector<CAtlString> words;
    for (int i = 0; argv && i < argc; ++i)
        words.emplace_back(argv[i] ? QString::fromUtf8(argv[i]) : QString());
    return Parse(words);
}

bool CCommandLineParser::ParseArguments(int argc, wchar_t** argv)
{
    std::vector<CAtlString> words;
    for (int i = 0; argv && i < argc; ++i)
        words.emplace_back(argv[i]);
    return Parse(words);
}

// Strips one prefix in place and tells whether there was one: "--x", "-x" and "\x" give "x", while
// "---x" gives "-x". A lone "-" counts as an option with an empty name.
bool CCommandLineParser::DeleteMinus(CAtlString& word)
{
    if (word.IsEmpty())
        return false;
    if (word[0] == L'-') {
        word = word.Mid(word.GetLength() > 1 && word[1] == L'-' ? 2 : 1);
        return true;
    }
    if (word[0] == L'\\') {
        word = word.Mid(1);
        return true;
    }
    return false;
}

bool CCommandLineParser::Report(const CAtlString& kind, const CAtlString& text)
{
    // With no error parameter set the report counts as handled, so an unknown option does not fail
    // the parse by itself.
    return m_errorCommand ? m_errorCommand->Parse(kind, text) : true;
}

bool CCommandLineParser::Parse(const std::vector<CAtlString>& words)
{
    bool result = true;
    m_passwordWords.clear();
    // Set when the word just handled on its own was a password option: a
    // word reported after it may be the password itself.
    bool followsPassword = false;
    size_t i = 1;
    while (i < words.size()) {
        CAtlString word = words[i];
        const bool hidden = followsPassword;
        followsPassword = false;

        if (!DeleteMinus(word)) {
            // A bare word with nobody to take it ends the parse at once: later words are not read
            // and pending errors are not collected.
            if (!m_defaultCommand)
                return false;
            // Only an error parameter shows the word; any other keeps it as typed.
            const bool shows = dynamic_cast<CErrorParameter*>(m_defaultCommand) != nullptr;
            result
                = m_defaultCommand->Parse(CErrorParameter::DefaultParam, shows ? Shown(word, hidden) : word)
                && result;
            followsPassword = IsPasswordWord(word);
            // The last test catches a password typed inline without a prefix, such as
            // "password:abc", because masking changes it.
            if (hidden || followsPassword || Shown(word, false) != word)
                m_passwordWords.push_back(i);
            ++i;
            continue;
        }

        const Table::const_iterator valueCommand = m_valueCommands.find(word);
        if (valueCommand != m_valueCommands.end()) {
            CAtlString value = i + 1 < words.size() ? words[i + 1] : CAtlString();
            // A following word that starts with a prefix is not taken as the value, so "-5" must
            // be given inline as "name:-5". An empty word is accepted as an empty value.
            if (i + 1 >= words.size() || DeleteMinus(value)) {
                // The next word, if any, is read as an option in the next pass.
                Report(CErrorParameter::ParamNoValue, Shown(word, hidden));
                result = false;
                // For "-password -abc" the first word is reported as lacking a value. The next
                // pass finds "abc" unknown and reports it as "***", and both positions are
                // recorded.
                followsPassword = IsPasswordWord(word);
                if (hidden || followsPassword)
                    m_passwordWords.push_back(i);
                ++i;
                continue;
            }
            // The parameter is called before the earlier result is combined; the other order would
            // skip it once something had failed.
            result = valueCommand->second->Parse(word, words[i + 1]) && result;
            if (IsPasswordWord(word)) {
                m_passwordWords.push_back(i);
                m_passwordWords.push_back(i + 1);
            }
            i += 2;
            continue;
        }

        const Table::const_iterator emptyCommand = m_emptyCommands.find(word);
        if (emptyCommand != m_emptyCommands.end()) {
            result = emptyCommand->second->Parse(word, CAtlString()) && result;
            ++i;
            continue;
        }

        const int colon = word.Find(L':');
        if (colon < 0) {
            result = Report(CErrorParameter::UnknownParam, Shown(word, hidden)) && result;
            followsPassword = IsPasswordWord(word);
            if (hidden || followsPassword)
                m_passwordWords.push_back(i);
            ++i;
            continue;
        }
        // The inline form is only for options that take a value.
        const CAtlString name = word.Left(colon);
        const Table::const_iterator inlineCommand = m_valueCommands.find(name);
        const bool known = inlineCommand != m_valueCommands.end();
        if (known)
            result = inlineCommand->second->Parse(name, word.Mid(colon + 1)) && result;
        else
            result = Report(CErrorParameter::UnknownParam, Shown(name, hidden)) && result;
        // After a password option an unknown word may be the password itself, so it is recorded
        // even if its name looks harmless.
        if (IsPasswordWord(name) || (hidden && !known))
            m_passwordWords.push_back(i);
        ++i;
    }

    // Pending errors, in key order; a parameter under several words is asked once per word.
    std::vector<CAtlString> pending;
    if (m_defaultCommand)
        pending.push_back(m_defaultCommand->GetError());
    // Value options come before empty ones, and both after the default parameter, which fixes the
    // order in which the errors are reported.
    for (const Table* table : { &m_valueCommands, &m_emptyCommands }) {
        for (const auto& entry : *table)
            pending.push_back(entry.second->GetError());
    }
    for (const CAtlString& error : pending) {
        if (error.IsEmpty())
            continue;
        Report(CErrorParameter::GenericError, error);
        result = false;
    }
    return result;
}
