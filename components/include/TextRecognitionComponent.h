#pragma once

// The text-recognition family's component: both interfaces on one GUID
// list, every operation passed straight to the delegate holder (the
// text-recognition event manager) set with setDelegates. Without a holder,
// firing does nothing and adding gives -1. The library interface is
// inherited privately: only the registry reaches it.

#include "ITextRecognitionHostComponent.h"
#include "ITextRecognitionLibComponent.h"

class CTextRecognitionComponent : public ITextRecognitionHostComponent, private ITextRecognitionLibComponent {
public:
    CTextRecognitionComponent();
    ~CTextRecognitionComponent() override;

    // Not owned; it must outlive the component or be taken away first.
    void setDelegates(CTextRecognitionDelegates* delegates) { m_pDelegates = delegates; }

    void onRecognizedText(int flashId, int id, int timestamp, int count, CAtlString* texts) override;
    void onRecognizedTextOptions(int flashId, int id, int timestamp, int count, CAtlString* texts) override;
    int addStatelessRecognizeListener(StatelessRecognizeListener listener) override;
    void removeStatelessRecognizeListener(int id) override;
    void blockStatelessRecognize(int id) override;
    void unblockStatelessRecognize(int id) override;
    int addAddStrokeListener(AddStrokeListener listener) override;
    void removeAddStrokeListener(int id) override;
    void blockAddStroke(int id) override;
    void unblockAddStroke(int id) override;
    int addGetTextListener(GetTextListener listener) override;
    void removeGetTextListener(int id) override;
    void blockGetText(int id) override;
    void unblockGetText(int id) override;
    int addGetTextOptionsListener(GetTextOptionsListener listener) override;
    void removeGetTextOptionsListener(int id) override;
    void blockGetTextOptions(int id) override;
    void unblockGetTextOptions(int id) override;
    int addOpenSessionListener(OpenSessionListener listener) override;
    void removeOpenSessionListener(int id) override;
    void blockOpenSession(int id) override;
    void unblockOpenSession(int id) override;

private:
    int addonRecognizedTextListener(OnRecognizedTextListener listener) override;
    void removeonRecognizedTextListener(int id) override;
    void blockonRecognizedText(int id) override;
    void unblockonRecognizedText(int id) override;
    int addonRecognizedTextOptionsListener(OnRecognizedTextOptionsListener listener) override;
    void removeonRecognizedTextOptionsListener(int id) override;
    void blockonRecognizedTextOptions(int id) override;
    void unblockonRecognizedTextOptions(int id) override;
    void StatelessRecognize(int flashId) override;
    void AddStroke(int flashId, int timestamp, int pointCount, CAtlString points) override;
    void GetText(int flashId, int timestamp) override;
    void GetTextOptions(int flashId, int timestamp) override;
    void OpenSession(int flashId, int timestamp) override;

    CTextRecognitionDelegates* m_pDelegates = nullptr;
};
