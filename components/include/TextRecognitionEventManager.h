#pragma once

// The text-recognition family's manager: the delegates, the component
// (registered while the manager lives) and one CTextRecognitionEvent per
// "RecognitionListener" registration.

#include "CFlashEventManager.h"
#include "TextRecognitionComponent.h"
#include "TextRecognitionDelegates.h"
#include "TextRecognitionEvent.h"

class CTextRecognitionEventManager
    : public CFlashEventManager<CTextRecognitionDelegates, CTextRecognitionComponent, CTextRecognitionEvent> {
};
