#pragma once

// The host's tool manager: which pointer acts, which tool each pointer holds
// and the settings of the tools. The host implements it and sets
// pGlobalToolManager_G before lessons are edited; the library only calls it,
// tests the pointer first and never sets it.

#include "LessonDeclarations.h"

class CToolObject;

class CToolManager {
public:
    virtual ~CToolManager() = default;

    // Non-zero: the page background does not count as selected.
    virtual int GetToolState() = 0;
    // An object of the current text tool; its font is the font of new text.
    virtual CComPtr<IAnnotation4Base> GetCurrentTextToolObject(ITempFileManager* workingSet) = 0;
    virtual void ApplyToolObject(const boost::shared_ptr<CToolObject>& tool, int secondId) = 0;
    virtual boost::shared_ptr<CToolObject> GetToolObject(int firstId, int secondId) = 0;
    // Leaves the current value of the tool's property in the record.
    virtual void GetToolProperty(CAnnProp& record, int tool) = 0;
    virtual INPUT_ID GetInputIdForPointer(POINTER_ID pointer) = 0;
    // Both identifiers come in as -1.
    virtual void GetCurrentToolIds(int& firstId, int& secondId) = 0;
    virtual POINTER_ID GetCurrentPointerId() = 0;
    virtual void SelectToolForBackground(int tool, int firstId, int secondId) = 0;

    // The working set's images folder of the lesson being set up.
    virtual void SetImagesDirectory(const COrvanDirectoryPath& folder) = 0;
    // The pointer (pen, finger, mouse) in use now.
    virtual POINTER_ID GetActivePointer() = 0;
};

// Empty until the host sets it.
extern boost::shared_ptr<CToolManager> pGlobalToolManager_G;
