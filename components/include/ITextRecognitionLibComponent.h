/*
 * Requests go out as plain calls that return nothing; the texts come back later or during the call
 * through the two onRecognized listeners. An event object should therefore have its listeners in
 * place before it sends a request.
 */
#pragma once

// The text-recognition family's library side: event objects hear the
// host's answers and pass the content's requests on. Reached only through
// the registry.

#include "IGenericBase.h"
#include "TextRecognitionDelegates.h"

inline constexpr wchar_t UUID_ITextRecognitionLibComponent[] = L"{FF4DC8AC-707E-465c-A661-C5B14C543470}";

class ITextRecognitionLibComponent : public virtual IGenericBase {
public:
    using OnRecognizedTextListener = TextRecognition_namespace::ConRecognizedTextDelegate::Listener;
    using OnRecognizedTextOptionsListener
        = TextRecognition_namespace::ConRecognizedTextOptionsDelegate::Listener;

    // The lower-case "on" comes from the event's name and is part of the method name; an override
    // spelled with "On" would be a different function.
    virtual int addonRecognizedTextListener(OnRecognizedTextListener listener) = 0;
    virtual void removeonRecognizedTextListener(int id) = 0;
    virtual void blockonRecognizedText(int id) = 0;
    virtual void unblockonRecognizedText(int id) = 0;
    virtual int addonRecognizedTextOptionsListener(OnRecognizedTextOptionsListener listener) = 0;
    virtual void removeonRecognizedTextOptionsListener(int id) = 0;
    virtual void blockonRecognizedTextOptions(int id) = 0;
    virtual void unblockonRecognizedTextOptions(int id) = 0;
    virtual void StatelessRecognize(int flashId) = 0;
    // The points travel as one string with their number beside it, so the caller has to keep the
    // two in step.
    virtual void AddStroke(int flashId, int timestamp, int pointCount, CAtlString points) = 0;
    virtual void GetText(int flashId, int timestamp) = 0;
    virtual void GetTextOptions(int flashId, int timestamp) = 0;
    virtual void OpenSession(int flashId, int timestamp) = 0;

    ~ITextRecognitionLibComponent() override = default;
};
