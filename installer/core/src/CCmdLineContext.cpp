/*
 * Keeps a program's argument list together with the positions of its password words, and hands out
 * copies with the password words left out or the opened files added. It also parks a list in a
 * temporary preference key of the user scope and takes it back later. Parking and taking back work
 * on the list passed in, not on the stored arguments.
 */
#include "CCmdLineContext.h"

#include "Defaults.h"
#include "Preferences.h"

namespace NGallerySet {

namespace {
const int UserScope = 1;
const wchar_t CountName[] = L"count";
const int MaxParked = 65536;

CAtlString wide(const QString& s)
{
    return CAtlString(s.toStdWString().c_str());
}
} // namespace

void CCmdLineContext::SetArguments(const QStringList& list)
{
    arguments = list;
    // The positions refer to the previous list and would drop the wrong words from the new one.
    passwordArguments.clear();
}

// Walks both lists in step, which relies on passwordArguments being in ascending order. With
// arguments {a, b, c, d} and positions {1, 2} the result is {a, d}.
QStringList CCmdLineContext::GetArgumentsWithoutPassword() const
{
    QStringList out;
    size_t next = 0;
    for (int i = 0; i < arguments.size(); ++i) {
        while (next < passwordArguments.size() && passwordArguments[next] < i)
            ++next;
        if (next < passwordArguments.size() && passwordArguments[next] == i)
            continue;
        out << arguments[i];
    }
    return out;
}

QStringList CCmdLineContext::GetArguments() const
{
    QStringList out = arguments;
    for (const CAtlString& file : openedFiles)
        out << QString::fromWCharArray(file.GetString(), file.GetLength());
    return out;
}

bool CCmdLineContext::PushArguments(const QStringList& list)
{
    // Entries of a longer list parked earlier would otherwise stay behind the new ones.
    RecursivePreferenceDelete(UserScope, Defaults::TEMP_KEY, CAtlString());
    if (WritePreferenceInt(UserScope, Defaults::TEMP_KEY, CountName, list.size(), CAtlString()) != 0)
        return false;
    bool ok = true;
    for (int i = 0; i < list.size(); ++i) {
        if (WritePreferenceString(
                UserScope, Defaults::TEMP_KEY, wide(QString::number(i)), wide(list[i]), CAtlString())
            != 0)
            ok = false;
    }
    return ok;
}

// Appends to the given list without clearing it. With no parked count it adds nothing and still
// succeeds, and the key is deleted on failure too, so a parked list can be taken once.
bool CCmdLineContext::PopArguments(QStringList& list)
{
    DWORD status = PREFERENCE_PRESENT;
    const int count = GetPreferenceInt(UserScope, Defaults::TEMP_KEY, CountName, 0, &status, CAtlString());
    bool ok = true;
    // No command line holds this many words: a damaged count must not
    // make the start-up read for ever.
    if (status == PREFERENCE_PRESENT && count > MaxParked)
        ok = false;
    else if (status == PREFERENCE_PRESENT && count > 0) {
        for (int i = 0; i < count; ++i) {
            DWORD entryStatus = PREFERENCE_PRESENT;
            const CAtlString value = GetPreferenceString(UserScope, Defaults::TEMP_KEY,
                wide(QString::number(i)), CAtlString(), &entryStatus, CAtlString());
            // An entry that cannot be read fails the call but still takes its place in the list,
            // so later words keep their positions.
            if (entryStatus != PREFERENCE_PRESENT)
                ok = false;
            list << QString::fromWCharArray(value.GetString(), value.GetLength());
        }
    }
    RecursivePreferenceDelete(UserScope, Defaults::TEMP_KEY, CAtlString());
    return ok;
}

} // namespace NGallerySet
