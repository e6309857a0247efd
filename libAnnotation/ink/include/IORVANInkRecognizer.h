#pragma once

// Handwriting recognition as page objects and hosts use it: open a
// session, add the strokes one by one, ask for the text candidates, close
// the session. The session operations answer 0 or E_FAIL.

#include "CAtlArray.h"
#include "CAtlString.h"
#include "PointF.h"

class IORVANInkRecognizer {
public:
    virtual ~IORVANInkRecognizer() = default;
    virtual int OpenSession(bool, bool) = 0;
    virtual int AddStroke(const CAtlArray<PointF>& points) = 0;
    // Appends the candidates, best first; one empty text when there is none.
    virtual int GetAnswers(CAtlArray<CAtlString>& answers) = 0;
    virtual int CloseSession() = 0;
    virtual bool IsInkRecognitionEnabled() = 0;
    virtual bool IsInkRecognitionSupported() = 0;
};
