#pragma once

// While one lives on a thread, the side files of custom properties in each
// working set are looked up in one listing of its "annotationmetadata"
// folder, taken at the first lookup after one real-path check of the folder:
// an operation on many objects (a copy of a whole page) then touches the
// disk once for the many that have no such file. Objects whose file may be
// there are still read and written through the checked path. Nested scopes
// share the outermost one's listings.

class CAtlString;
class ITempFileManager;

class CCustomPropertyFilesScope {
public:
    CCustomPropertyFilesScope();
    ~CCustomPropertyFilesScope();
    CCustomPropertyFilesScope(const CCustomPropertyFilesScope&) = delete;
    CCustomPropertyFilesScope& operator=(const CCustomPropertyFilesScope&) = delete;

    // False only inside a scope whose listing shows that the object id has
    // no side file in workingSet; true whenever that is not known.
    static bool MayExist(ITempFileManager* workingSet, const CAtlString& id);
    // The object id's side file was made in workingSet.
    static void Made(ITempFileManager* workingSet, const CAtlString& id);

private:
    bool m_outermost;
};
