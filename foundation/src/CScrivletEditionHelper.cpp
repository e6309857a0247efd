/*
 * Keeps two mode flags and an install directory in static storage, shared by the whole process.
 * Each setter replaces its own value and leaves the others alone, so turning USB mode on changes
 * neither student mode nor the directory.
 */
#include "CScrivletEditionHelper.h"

bool CScrivletEditionHelper::m_bScrivletStudentMode = false;
bool CScrivletEditionHelper::m_bScrivletStudentUSBMode = false;
COrvanDirectoryPath CScrivletEditionHelper::m_pathUSBInstallDir;

void CScrivletEditionHelper::SetScrivletStudentMode(bool studentMode)
{
    m_bScrivletStudentMode = studentMode;
}

bool CScrivletEditionHelper::IsScrivletStudentMode()
{
    return m_bScrivletStudentMode;
}

void CScrivletEditionHelper::SetScrivletStudentUSBMode(bool usbMode)
{
    m_bScrivletStudentUSBMode = usbMode;
}

bool CScrivletEditionHelper::IsScrivletStudentUSBMode()
{
    return m_bScrivletStudentUSBMode;
}

void CScrivletEditionHelper::SetScrivletStudentUSBInstallDirectory(COrvanDirectoryPath directory)
{
    m_pathUSBInstallDir = directory;
}

COrvanDirectoryPath CScrivletEditionHelper::GetScrivletStudentUSBInstallDirectory()
{
    return m_pathUSBInstallDir;
}
