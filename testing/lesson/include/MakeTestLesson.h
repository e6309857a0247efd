#pragma once

// A lesson document for tests, built as a host builds one: on a new folder
// below the run's temporary folder (removed with the run), with the given
// host (none by default) and initialised. A failed initialisation fails the
// test and returns the document as it is.

#include "CScrivletDocument.h"

namespace mosaiq::test {

// A new, empty folder below the run's temporary folder.
COrvanDirectoryPath MakeTestLessonFolder();

boost::shared_ptr<CScrivletDocument> MakeTestLesson(IDocumentParent* host = nullptr);

// The same, made as a new lesson (InitializeNewEmptyScrivlet): one group
// "Group1" holding one page, nothing to undo.
boost::shared_ptr<CScrivletDocument> MakeNewTestLesson(IDocumentParent* host = nullptr);

} // namespace mosaiq::test
