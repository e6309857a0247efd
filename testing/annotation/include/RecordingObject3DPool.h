#pragma once

// A 3-D engine for tests. The pool makes RecordingObject3D models that
// answer what the test sets for the next model (resource list, resource
// path) and counts every call; models and labels report to the pool, which
// outlives them, so tests can see what was made and deleted. A test fails
// the next CreateObject3D with FailNextCreate.

#include "IObject3DPool.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace mosaiq::test {

class RecordingObject3D;

class RecordingObject3DPool : public IObject3DPool {
public:
    // What the next models answer.
    struct ModelSetup {
        std::vector<CAtlString> folders;
        std::vector<CAtlString> files;
        bool pathListFails = false;
        // Given as the resource path when set (a model in a working folder).
        bool hasResourcePath = false;
        std::string resourcePath;
    };

    RecordingObject3DPool() = default;
    ~RecordingObject3DPool() override;
    RecordingObject3DPool(const RecordingObject3DPool&) = delete;
    RecordingObject3DPool& operator=(const RecordingObject3DPool&) = delete;

    IObject3D* CreateObject3D(const COrvanFilePath& path, bool deferred, bool shared) override;
    void RegisterObject3DPath(IObject3D* object, const COrvanFilePath& path) override;

    ModelSetup& NextModel() { return m_setup; }
    void FailNextCreate() { m_failNext = true; }
    // The newest model still alive; null when none.
    RecordingObject3D* Latest() const;
    int ModelsMade() const { return m_made; }
    int ModelsDeleted() const { return m_deleted; }
    // Label renderers handed to models, and deleted by them.
    int RenderersAdded() const { return m_renderersAdded; }
    int RenderersDeleted() const { return m_renderersDeleted; }
    // Paths given to CreateObject3D and RegisterObject3DPath, in order.
    const std::vector<CAtlString>& CreatedFrom() const { return m_createdFrom; }
    const std::vector<CAtlString>& RegisteredPaths() const { return m_registered; }
    // The two flags of each CreateObject3D, in order.
    const std::vector<std::pair<bool, bool>>& CreateFlags() const { return m_flags; }

    // Called by models.
    void ModelGone(RecordingObject3D* model);
    void RendererAdded() { ++m_renderersAdded; }
    void RendererDeleted() { ++m_renderersDeleted; }

private:
    ModelSetup m_setup;
    bool m_failNext = false;
    std::vector<RecordingObject3D*> m_alive;
    int m_made = 0;
    int m_deleted = 0;
    int m_renderersAdded = 0;
    int m_renderersDeleted = 0;
    std::vector<CAtlString> m_createdFrom;
    std::vector<CAtlString> m_registered;
    std::vector<std::pair<bool, bool>> m_flags;
};

} // namespace mosaiq::test
