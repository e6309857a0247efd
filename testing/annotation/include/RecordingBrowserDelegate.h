/*
 * Stands between the object under test, which calls it through the interface, and the test, which
 * works on the same instance directly. The test sets the public answer fields before the calls and
 * reads the logs after them. Recorded calls of all kinds go into one list, which keeps their order
 * across operations, and some arguments are also kept in fields of their own. There is no locking,
 * so calls and checks belong on one thread.
 */
#pragma once

// A web view for tests: records every call by name (with its argument where
// it has one), fires its signals when the test asks, answers GetViewImage
// with the test's pixmap and HasFailed, Initialize and GetCurrentUrl with
// the test's values.

#include "IAnnotationBrowserDelegate.h"

#include <QPixmap>
#include <string>
#include <vector>

namespace mosaiq::test {

class RecordingBrowserDelegate : public IAnnotationBrowserDelegate {
public:
    // Arguments an operation doesn't have stay at their defaults, so an empty text can also mean
    // that LoadUrl was given an empty address.
    struct Call {
        std::string name;
        std::string text;
        RectF rect;
        PointF point;
    };

    bool Initialize() override
    {
        // Recorded before the answer is given, so a refused start shows up in the log too.
        record("Initialize");
        return initializeAnswer;
    }
    void SetViewRect(const RectF& rect) override
    {
        viewRects.push_back(rect);
        record("SetViewRect", {}, rect);
    }
    boost::shared_ptr<QPixmap> GetViewImage(const RectF& rect, float, bool, bool) override
    {
        record("GetViewImage", {}, rect);
        // Each caller shares the test's one pixmap, not a copy; the pointer is empty until the
        // test sets it.
        return image;
    }
    void RunCommand(const std::string& command) override
    {
        commands.push_back(command);
        record("RunCommand", command);
    }
    void LoadUrl(const std::string& address) override
    {
        m_addresses.push_back(address);
        record("LoadUrl", address);
    }
    // Leaves no entry in calls, and LoadUrl doesn't change the answer: the test sets currentUrl
    // itself.
    std::string GetCurrentUrl() override { return currentUrl; }
    UrlChanged* UrlChangedSignal() override { return &urlChanged; }
    NavigationStarted* NavigationStartedSignal() override { return &started; }
    NavigationCompleted* NavigationCompletedSignal() override { return &completed; }
    Progress* ProgressSignal() override { return &progress; }
    void SetRedrawRequester(IOVRequestRedraw* requester) override
    {
        // A plain pointer, not owned here: the requester must outlive any use the test makes of
        // it.
        redrawRequester = requester;
        record("SetRedrawRequester");
    }
    void SetAppWindowInformation(IAppWindowInformation* information) override
    {
        windowInformation = information;
        record("SetAppWindowInformation");
    }
    void MultiPointContact(const std::vector<AnnotationContact>& list) override
    {
        // Keeps the latest list only, while calls gains an entry each time.
        contacts = list;
        record("MultiPointContact");
    }
    int MouseDown(const PointF& point, unsigned int) override
    {
        record("MouseDown", {}, {}, point);
        return mouseAnswer;
    }
    void MouseMove(const PointF& point, unsigned int) override { record("MouseMove", {}, {}, point); }
    int MouseUp(const PointF& point, unsigned int) override
    {
        record("MouseUp", {}, {}, point);
        return mouseAnswer;
    }
    void MouseWheel(const PointF& point, int, unsigned int) override { record("MouseWheel", {}, {}, point); }
    bool HasFailed() override { return failed; }

    const std::vector<std::string>& Addresses() const { return m_addresses; }
    // The names of the calls in order.
    std::vector<std::string> Names() const
    {
        // Built anew from calls: Initialize followed by LoadUrl gives "Initialize", "LoadUrl".
        // Clearing calls starts a fresh sequence, but viewRects, commands and the addresses keep
        // their earlier entries.
        std::vector<std::string> names;
        for (const Call& call : calls)
            names.push_back(call.name);
        return names;
    }

    bool initializeAnswer = true;
    bool failed = false;
    int mouseAnswer = 7;
    std::string currentUrl;
    boost::shared_ptr<QPixmap> image;
    IOVRequestRedraw* redrawRequester = nullptr;
    IAppWindowInformation* windowInformation = nullptr;
    std::vector<AnnotationContact> contacts;
    std::vector<RectF> viewRects;
    std::vector<std::string> commands;
    std::vector<Call> calls;
    UrlChanged urlChanged;
    NavigationStarted started;
    NavigationCompleted completed;
    Progress progress;

private:
    void record(
        const char* name, const std::string& text = {}, const RectF& rect = {}, const PointF& point = {})
    {
        // The braces fill Call by position, so this order must match the order of its fields.
        calls.push_back({ name, text, rect, point });
    }
    std::vector<std::string> m_addresses;
};

} // namespace mosaiq::test
