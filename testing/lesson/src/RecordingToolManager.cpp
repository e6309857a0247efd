/*
 * Plays the tool manager for tests, recording the calls made to it and answering from preset
 * members. The call list is guarded by m_mutex, so calls may come in on several threads while the
 * test reads the list through Calls or CallCount. Most preset values are read without that lock
 * and so have to be in place before other threads call in.
 */
#include "RecordingToolManager.h"

#include "IAnnotation4Base.h"

namespace mosaiq::test {

// Leaves the folder of the entry empty; SetImagesDirectory is the one that fills it.
void RecordingToolManager::Record(const char* operation, std::vector<int64_t> numbers)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({ operation, std::move(numbers), COrvanDirectoryPath() });
}

// Returns a copy made under the lock, so the caller can walk it while further calls are being
// recorded.
std::vector<RecordingToolManager::Call> RecordingToolManager::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

size_t RecordingToolManager::CallCount(const std::string& operation) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Each comparison adds 1 for a match and 0 otherwise.
    size_t count = 0;
    for (const Call& call : m_calls)
        count += call.operation == operation;
    return count;
}

int RecordingToolManager::GetToolState()
{
    Record("GetToolState");
    return m_toolState;
}

CComPtr<IAnnotation4Base> RecordingToolManager::GetCurrentTextToolObject(ITempFileManager*)
{
    Record("GetCurrentTextToolObject");
    return m_textTool;
}

void RecordingToolManager::ApplyToolObject(const boost::shared_ptr<CToolObject>&, int secondId)
{
    Record("ApplyToolObject", { secondId });
}

boost::shared_ptr<CToolObject> RecordingToolManager::GetToolObject(int firstId, int secondId)
{
    Record("GetToolObject", { firstId, secondId });
    // A null pointer whatever the ids, so callers under test must cope with having no tool object.
    return boost::shared_ptr<CToolObject>();
}

void RecordingToolManager::GetToolProperty(CAnnProp& record, int tool)
{
    Record("GetToolProperty", { tool, record.m_ID });
    // The record is filled only if the test set a property for this tool and its m_ID equals the
    // record's; otherwise the caller's values stay.
    auto value = m_properties.find(tool);
    if (value != m_properties.end() && value->second->m_ID == record.m_ID)
        record.CopyFrom(*value->second);
}

INPUT_ID RecordingToolManager::GetInputIdForPointer(POINTER_ID pointer)
{
    Record("GetInputIdForPointer", { pointer.GetValue() });
    // Record has taken and released m_mutex by now. Locking before that call would lock a
    // non-recursive mutex twice on one thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    auto input = m_inputs.find(pointer);
    return input == m_inputs.end() ? INPUT_ID(0) : input->second;
}

void RecordingToolManager::GetCurrentToolIds(int& firstId, int& secondId)
{
    // Records the values the caller passed in, before they are overwritten.
    Record("GetCurrentToolIds", { firstId, secondId });
    firstId = m_firstId;
    secondId = m_secondId;
}

POINTER_ID RecordingToolManager::GetCurrentPointerId()
{
    Record("GetCurrentPointerId");
    return m_currentPointer;
}

void RecordingToolManager::SelectToolForBackground(int tool, int firstId, int secondId)
{
    Record("SelectToolForBackground", { tool, firstId, secondId });
}

void RecordingToolManager::SetImagesDirectory(const COrvanDirectoryPath& folder)
{
    // Record takes no folder, so the entry is added here under the same lock.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back({ "SetImagesDirectory", {}, folder });
}

POINTER_ID RecordingToolManager::GetActivePointer()
{
    Record("GetActivePointer");
    return m_activePointer;
}

void RecordingToolManager::SetToolProperty(int tool, const CAnnProp& value)
{
    // Keeps its own clone, which replaces an earlier one for the same tool. This is test
    // preparation and is not recorded.
    m_properties[tool].reset(value.Clone());
}

void RecordingToolManager::SetTextToolObject(const CComPtr<IAnnotation4Base>& object)
{
    m_textTool = object;
}

} // namespace mosaiq::test
