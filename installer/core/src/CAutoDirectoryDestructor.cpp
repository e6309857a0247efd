/*
 * Deletes the held folder with everything in it on destruction; an empty path deletes nothing.
 */
#include "CAutoDirectoryDestructor.h"

#include "CDirectoryManipulator.h"

CAutoDirectoryDestructor::~CAutoDirectoryDestructor()
{
    if (!m_folder.IsEmptyPath())
        CDirectoryManipulator::RemoveDirectoryAndContents(m_folder);
}
