/*
 * Creates recording 3D models from a preset setup and logs each request for a test to inspect. The
 * list of living models does not own them: CreateObject3D adds a model and ModelGone takes it out.
 */
#include "RecordingObject3DPool.h"

#include "RecordingObject3D.h"

#include <algorithm>

namespace mosaiq::test {

RecordingObject3DPool::~RecordingObject3DPool() = default;

IObject3D* RecordingObject3DPool::CreateObject3D(const COrvanFilePath& path, bool deferred, bool shared)
{
    m_createdFrom.push_back(path.GetFilePathString());
    m_flags.emplace_back(deferred, shared);
    // The failure applies to one call only and comes after the logging, so a refused request still
    // shows in the recorded paths and flags.
    if (m_failNext) {
        m_failNext = false;
        return nullptr;
    }
    auto* model = new RecordingObject3D(this, path);
    model->folders = m_setup.folders;
    model->files = m_setup.files;
    model->pathListFails = m_setup.pathListFails;
    model->hasResourcePath = m_setup.hasResourcePath;
    model->resourcePath = m_setup.resourcePath;
    m_alive.push_back(model);
    ++m_made;
    return model;
}

void RecordingObject3DPool::RegisterObject3DPath(IObject3D*, const COrvanFilePath& path)
{
    m_registered.push_back(path.GetFilePathString());
}

RecordingObject3D* RecordingObject3DPool::Latest() const
{
    // The newest model still alive, not necessarily the last one made.
    return m_alive.empty() ? nullptr : m_alive.back();
}

void RecordingObject3DPool::ModelGone(RecordingObject3D* model)
{
    m_alive.erase(std::remove(m_alive.begin(), m_alive.end(), model), m_alive.end());
    ++m_deleted;
}

} // namespace mosaiq::test
