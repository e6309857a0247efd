/*
 * Test doubles for the two sides of the enhanced Flash container and for its ink recogniser. The
 * owner supplies an id and saved state, the container records variables sent to that id, and each
 * recogniser it creates logs its session calls and strokes. Tests set the answers and failures
 * beforehand and read the recorded lists afterwards.
 */
#pragma once

// A recording owner, a recogniser of the tests and a container whose player
// side records what the content is sent.

#include "CEnhancedFlashContainer.h"
#include "FlashAnnotationStub.h"
#include "GXBitmap.h"
#include "IORVANInkRecognizer.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <utility>
#include <vector>

// The Flash object's side: its id, what it stored and what it gives back.
class RecordingFlashOwner : public FlashAnnotationStub {
public:
    explicit RecordingFlashOwner(int id)
        : flashId(id)
    {
    }
    HRESULT QueryInterface(const _GUID&, void**) override { return E_NOINTERFACE; }
    // The counts are constant and Release deletes nothing, so the test that declares the owner
    // decides how long it lives.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    int GetEnhancedFlashID() override { return flashId; }
    bool IsTransparent() override { return transparent; }
    bool StorePersistanceData(const CAtlString& state, const CAtlString& resources) override
    {
        stored.emplace_back(state.GetString(), resources.GetString());
        return true;
    }
    bool GetRestoreData(CAtlString& state, CAtlString& resources) override
    {
        // An empty restoreState means nothing was saved: the result is false and both arguments
        // stay untouched.
        if (restoreState.empty())
            return false;
        state = CAtlString(restoreState.c_str());
        resources = CAtlString(L"");
        return true;
    }

    int flashId;
    bool transparent = false;
    std::vector<std::pair<std::wstring, std::wstring>> stored;
    std::wstring restoreState;
};

// Records the session calls and answers what the test set.
class RecordingInkRecognizer : public IORVANInkRecognizer {
public:
    int OpenSession(bool, bool) override
    {
        calls.push_back(L"open");
        return 0;
    }
    int AddStroke(const CAtlArray<PointF>& points) override
    {
        std::vector<std::pair<float, float>> stroke;
        for (size_t i = 0; i < points.GetCount(); ++i)
            stroke.emplace_back(points[i].X, points[i].Y);
        strokes.push_back(stroke);
        return 0;
    }
    int GetAnswers(CAtlArray<CAtlString>& out) override
    {
        // Answers are appended, so entries already in the caller's array remain.
        for (const std::wstring& answer : answers)
            out.Add(CAtlString(answer.c_str()));
        calls.push_back(L"answers");
        return 0;
    }
    int CloseSession() override
    {
        calls.push_back(L"close");
        return 0;
    }
    bool IsInkRecognitionEnabled() override { return true; }
    bool IsInkRecognitionSupported() override { return true; }

    std::vector<std::wstring> answers;
    std::vector<std::wstring> calls;
    std::vector<std::vector<std::pair<float, float>>> strokes;
};

// The player's side: SetVariable for the own id only, as the player does.
class RecordingEnhancedContainer : public CEnhancedFlashContainer {
public:
    using CEnhancedFlashContainer::CEnhancedFlashContainer;

    void InvalidateFlash(tagRECT&) override { }
    HRESULT SetVariable(int flashId, CAtlString variable, CAtlString value) override
    {
        // A foreign id gives a non-zero result and leaves no entry in sent.
        if (flashId != GetEnhancedFlashID())
            return 1;
        sent.emplace_back(variable.GetString(), value.GetString());
        return 0;
    }
    boost::shared_ptr<GXBitmap> GetFlashSnapshotAsGXBitmapPtr(bool) override { return snapshot; }
    IORVANInkRecognizer* CreateInkRecognizer() override
    {
        ++creations;
        // With failCreations at 2, the first two calls return null and the third makes a
        // recogniser, while creations reaches 3.
        if (failCreations > 0) {
            --failCreations;
            return nullptr;
        }
        // The member keeps just the latest recogniser as a plain pointer and does not delete it.
        // Answers are copied now, so later changes to nextAnswers reach the next one.
        recognizer = new RecordingInkRecognizer;
        recognizer->answers = nextAnswers;
        return recognizer;
    }
    void SetNumericHandwriting(bool on) { m_numericHandwriting = on; }

    std::vector<std::pair<std::wstring, std::wstring>> sent;
    boost::shared_ptr<GXBitmap> snapshot;
    int failCreations = 0;
    int creations = 0;
    RecordingInkRecognizer* recognizer = nullptr;
    std::vector<std::wstring> nextAnswers;
};
