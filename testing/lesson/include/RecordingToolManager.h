#pragma once

// A host tool manager for tests: answers from tables the test fills (input
// per pointer, current and active pointer, tool state and ids, property
// values per tool) and records every call in order. The pointers' threads
// call it at once, so the calls and the tables are kept under a lock.

#include "CToolManager.h"
#include "IAnnotation4Base.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingToolManager : public CToolManager {
public:
    struct Call {
        std::string operation;
        // The numbers passed (tool, ids, pointer), in argument order.
        std::vector<int64_t> numbers;
        // The folder given to SetImagesDirectory.
        COrvanDirectoryPath folder;
    };

    int GetToolState() override;
    CComPtr<IAnnotation4Base> GetCurrentTextToolObject(ITempFileManager* workingSet) override;
    void ApplyToolObject(const boost::shared_ptr<CToolObject>& tool, int secondId) override;
    boost::shared_ptr<CToolObject> GetToolObject(int firstId, int secondId) override;
    void GetToolProperty(CAnnProp& record, int tool) override;
    INPUT_ID GetInputIdForPointer(POINTER_ID pointer) override;
    void GetCurrentToolIds(int& firstId, int& secondId) override;
    POINTER_ID GetCurrentPointerId() override;
    void SelectToolForBackground(int tool, int firstId, int secondId) override;
    void SetImagesDirectory(const COrvanDirectoryPath& folder) override;
    POINTER_ID GetActivePointer() override;

    void SetInputForPointer(POINTER_ID pointer, INPUT_ID input)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_inputs[pointer] = input;
    }
    void SetCurrentPointer(POINTER_ID pointer) { m_currentPointer = pointer; }
    void SetActivePointer(POINTER_ID pointer) { m_activePointer = pointer; }
    void SetToolState(int state) { m_toolState = state; }
    void SetToolIds(int firstId, int secondId)
    {
        m_firstId = firstId;
        m_secondId = secondId;
    }
    // GetToolProperty copies the value into a record of the same property
    // code; other records stay as they are.
    void SetToolProperty(int tool, const CAnnProp& value);
    void SetTextToolObject(const CComPtr<IAnnotation4Base>& object);

    std::vector<Call> Calls() const;
    size_t CallCount(const std::string& operation) const;

private:
    void Record(const char* operation, std::vector<int64_t> numbers = {});

    std::map<POINTER_ID, INPUT_ID> m_inputs;
    POINTER_ID m_currentPointer;
    POINTER_ID m_activePointer;
    int m_toolState = 0;
    int m_firstId = -1;
    int m_secondId = -1;
    std::map<int, std::unique_ptr<CAnnProp>> m_properties;
    CComPtr<IAnnotation4Base> m_textTool;
    std::vector<Call> m_calls;
    mutable std::mutex m_mutex;
};

} // namespace mosaiq::test
