#pragma once

// The six observers a host hands a lesson's view state, in one object for
// tests: every notification is recorded in order as one line, the
// operation's name and its values ("OnFullScreenChanged 1 0").

#include "IFullScreenChangedNotifier.h"
#include "INumberOfUsersChangedNotifier.h"
#include "ITransparentBackgroundChangedNotifier.h"
#include "IVisiblePartOfDocumentChangedNotifier.h"
#include "IWhiteboardActivatedObserver.h"
#include "IZoomChangedNotifier.h"

#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingViewObservers : public IZoomChangedNotifier,
                               public IVisiblePartOfDocumentChangedNotifier,
                               public IFullScreenChangedNotifier,
                               public IWhiteboardActivatedObserver,
                               public INumberOfUsersChangedNotifier,
                               public ITransparentBackgroundChangedNotifier {
public:
    void OnZoomChanged(int ratio) override;
    void OnVisiblePartOfDocumentChanged(CRect part) override;
    void OnFullScreenChanged(bool fullScreen, bool scene3D) override;
    void OnWhiteboardActivated(int first, int second) override;
    void OnNumberOfUsersChanged(int users) override;
    void OnTransparentBackgroundChanged(bool transparent) override;

    const std::vector<std::string>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    std::vector<std::string> m_calls;
};

} // namespace mosaiq::test
