/*
 * Records view notifications as lines of text in the order they arrive: the method's name, then
 * its arguments separated by single spaces. Flags are written as 0 or 1, so a test can compare the
 * whole sequence with plain strings; a zoom to 150 gives "OnZoomChanged 150".
 */
#include "RecordingViewObservers.h"

#include "CRect.h"

namespace mosaiq::test {

void RecordingViewObservers::OnZoomChanged(int ratio)
{
    m_calls.push_back("OnZoomChanged " + std::to_string(ratio));
}

void RecordingViewObservers::OnVisiblePartOfDocumentChanged(CRect part)
{
    // Writes the four edges, not a width and height: left 10, top 20, right 110 and bottom 70 end
    // in "10 20 110 70".
    m_calls.push_back("OnVisiblePartOfDocumentChanged " + std::to_string(part.left) + " "
        + std::to_string(part.top) + " " + std::to_string(part.right) + " " + std::to_string(part.bottom));
}

void RecordingViewObservers::OnFullScreenChanged(bool fullScreen, bool scene3D)
{
    m_calls.push_back(
        "OnFullScreenChanged " + std::to_string(int(fullScreen)) + " " + std::to_string(int(scene3D)));
}

void RecordingViewObservers::OnWhiteboardActivated(int first, int second)
{
    m_calls.push_back("OnWhiteboardActivated " + std::to_string(first) + " " + std::to_string(second));
}

void RecordingViewObservers::OnNumberOfUsersChanged(int users)
{
    m_calls.push_back("OnNumberOfUsersChanged " + std::to_string(users));
}

void RecordingViewObservers::OnTransparentBackgroundChanged(bool transparent)
{
    m_calls.push_back("OnTransparentBackgroundChanged " + std::to_string(int(transparent)));
}

} // namespace mosaiq::test
