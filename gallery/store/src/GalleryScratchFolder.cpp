#include "GalleryScratchFolder.h"

#include "CDirectoryManipulator.h"
#include "PathNameFunctions.h"

#include <cstdlib>
#include <string>
#include <vector>

GalleryScratchFolder::GalleryScratchFolder(const char* stem)
{
    const COrvanDirectoryPath temporary = COrvanDirectoryPath::GetTempDirectoryPath();
    if (temporary.IsEmptyPath() || !stem || !IsPlainFileName(CAtlString(stem)))
        return;
    std::string pattern = temporary.GetDirectoryPathStringA_UTF8().GetString();
    if (pattern.empty())
        return;
    pattern += '/';
    pattern += stem;
    pattern += "-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()))
        m_path = COrvanDirectoryPath(MakePathFromFileSystemString(buffer.data()));
}

GalleryScratchFolder::~GalleryScratchFolder()
{
    if (!m_path.IsEmptyPath())
        CDirectoryManipulator::RemoveDirectoryAndContents(m_path);
}

COrvanDirectoryPath GalleryScratchFolder::Release()
{
    COrvanDirectoryPath path = m_path;
    m_path.Empty();
    return path;
}
