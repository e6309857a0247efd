#pragma once

// Which edition of the lesson software this process runs as. A host sets the
// switches at start-up; the libraries read them to pick folder names and the
// board language. The switches are independent of each other.

#include "COrvanDirectoryPath.h"

class CScrivletEditionHelper {
public:
    static void SetScrivletStudentMode(bool studentMode);
    static bool IsScrivletStudentMode();
    static void SetScrivletStudentUSBMode(bool usbMode);
    static bool IsScrivletStudentUSBMode();
    static void SetScrivletStudentUSBInstallDirectory(COrvanDirectoryPath directory);
    static COrvanDirectoryPath GetScrivletStudentUSBInstallDirectory();

private:
    static bool m_bScrivletStudentMode;
    static bool m_bScrivletStudentUSBMode;
    static COrvanDirectoryPath m_pathUSBInstallDir;
};
