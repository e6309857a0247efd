/*
 * Both operations report success without doing anything; the argument of Register is ignored.
 */
#include "FileAssociation.h"

bool FileAssociation::Register(const CAtlString&)
{
    return true;
}

bool FileAssociation::Remove()
{
    return true;
}
