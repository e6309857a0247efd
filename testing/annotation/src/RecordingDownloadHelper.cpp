/*
 * Logs each request made of the download helper and answers the yes-or-no questions from preset
 * members. Apart from ConfirmDelete, the methods go through Record, which appends to m_calls, so
 * the log keeps the order of the calls.
 */
#include "RecordingDownloadHelper.h"

namespace mosaiq::test {

bool RecordingDownloadHelper::Record(const char* operation, IAnnotation4Base* object, bool answer)
{
    Call call;
    call.operation = operation;
    call.object = object;
    m_calls.push_back(call);
    return answer;
}

void RecordingDownloadHelper::ConfirmDelete(int32_t annotationId)
{
    // Built by hand because this request carries an annotation id and no object, which Record has
    // no parameter for.
    Call call;
    call.operation = "ConfirmDelete";
    call.id = annotationId;
    m_calls.push_back(call);
}

void RecordingDownloadHelper::PerformDelete(CComPtr<IAnnotation4Base> placeholder)
{
    Record("PerformDelete", placeholder, true);
}

bool RecordingDownloadHelper::ConfirmCancellation(CComPtr<IAnnotation4Base> placeholder)
{
    return Record("ConfirmCancellation", placeholder, m_cancellation);
}

bool RecordingDownloadHelper::HandleRedo(CComPtr<IAnnotation4Base> placeholder)
{
    return Record("HandleRedo", placeholder, m_redo);
}

bool RecordingDownloadHelper::ConfirmCancellationForPage(CComPtr<IAnnotation4Base> placeholder)
{
    return Record("ConfirmCancellationForPage", placeholder, m_pageCancellation);
}

} // namespace mosaiq::test
