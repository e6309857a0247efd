#pragma once

// A download runner for tests: records every call in order with its
// argument and answers the verdicts the test sets (true until set).

#include "IAnnotationDownloadHelper.h"

#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingDownloadHelper : public IAnnotationDownloadHelper {
public:
    struct Call {
        std::string operation;
        // The id given to ConfirmDelete; 0 for the others.
        int32_t id = 0;
        // The object given to the others; null for ConfirmDelete.
        IAnnotation4Base* object = nullptr;
    };

    void ConfirmDelete(int32_t annotationId) override;
    void PerformDelete(CComPtr<IAnnotation4Base> placeholder) override;
    bool ConfirmCancellation(CComPtr<IAnnotation4Base> placeholder) override;
    bool HandleRedo(CComPtr<IAnnotation4Base> placeholder) override;
    bool ConfirmCancellationForPage(CComPtr<IAnnotation4Base> placeholder) override;

    void SetCancellationAnswer(bool answer) { m_cancellation = answer; }
    void SetRedoAnswer(bool answer) { m_redo = answer; }
    void SetPageCancellationAnswer(bool answer) { m_pageCancellation = answer; }
    const std::vector<Call>& Calls() const { return m_calls; }
    void ClearCalls() { m_calls.clear(); }

private:
    bool Record(const char* operation, IAnnotation4Base* object, bool answer);

    bool m_cancellation = true;
    bool m_redo = true;
    bool m_pageCancellation = true;
    std::vector<Call> m_calls;
};

} // namespace mosaiq::test
