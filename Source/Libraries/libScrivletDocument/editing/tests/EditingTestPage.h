#pragma once

// What the editing tests share: a page of a fresh lesson with its
// controller, the names a test gives to the page's objects so that event
// lines and orders read as words, and the small texts those lines are made
// of.

#include "AnnotationFactory.h"
#include "CAnnotationManipulator.h"
#include "CScrivPageController.h"
#include "CScrivPageModel.h"
#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "CStringProp.h"
#include "IAnnotation4List.h"
#include "MakeTestLesson.h"
#include "RecordingToolManager.h"
#include "ScopedToolManager.h"

#include <boost/make_shared.hpp>
#include <cstdio>
#include <gtest/gtest.h>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace editingtest {

// "left top right bottom".
inline std::string RectText(const tagRECT& r)
{
    return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " "
        + std::to_string(r.bottom);
}

// The line a page-area event leaves.
inline std::string AreaText(const tagRECT& area)
{
    return "area " + RectText(area);
}

// As printf's %g; these numbers are compared as text.
inline std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}

inline CAtlString Guid(IAnnotation4Base* object)
{
    CStringProp guid(PROPERTYID(71));
    object->GetProperty(&guid);
    return guid.m_Value;
}

// Takes over the one reference a new object starts with.
template <class T> CComPtr<IAnnotation4Base> Own(T* object)
{
    CComPtr<IAnnotation4Base> owned;
    owned.Attach(object);
    return owned;
}

inline CComPtr<IAnnotation4Base> Group(std::initializer_list<IAnnotation4Base*> members)
{
    CComPtr<IAnnotation4Base> group = CreateAnnotationObject(ANNOTATION_COLLECTION, nullptr);
    CComPtr<IAnnotation4List> list = CAnnotationManipulator::MakeList(group);
    for (IAnnotation4Base* member : members)
        list->InsertAnnotation2(member, -1);
    return group;
}

// A recording tool manager in place for the fixture's life. A base listed
// before the page, so that it is there before the lesson and outlives it.
class Tools {
public:
    Tools()
        : tools(boost::make_shared<mosaiq::test::RecordingToolManager>())
        , scopedTools(tools)
    {
    }

    boost::shared_ptr<mosaiq::test::RecordingToolManager> tools;
    mosaiq::test::ScopedToolManager scopedTools;
};

// The names a test gives to a page's objects.
class ObjectNames {
public:
    virtual ~ObjectNames() = default;

    // An object without a name reads as its number (-1 for none).
    virtual std::string Name(ANNOTATION_ID id) const
    {
        auto found = names.find(id);
        return found != names.end() ? found->second : std::to_string(int(id));
    }
    void Name(IAnnotation4Base* object, const std::string& name)
    {
        names[GetAnnotationIDForAnn(object)] = name;
    }
    std::string Names(const CAtlArray<ANNOTATION_ID>& list, const char* separator = " ") const
    {
        std::string text;
        for (size_t i = 0; i < list.GetCount(); ++i)
            text += (i ? separator : "") + Name(list[i]);
        return text;
    }
    // The page's master list, bottom first.
    std::string OrderOf(CScrivPageModel* model) const
    {
        CAtlArray<ANNOTATION_ID> order;
        model->GetAnnotationIDArray(order);
        return Names(order);
    }

    std::map<ANNOTATION_ID, std::string> names;
};

// A page of a fresh lesson and its controller (a recording one where a test
// needs it), and the lines its listeners leave.
template <class Controller = CScrivPageController> class Page : public ObjectNames {
public:
    explicit Page(const wchar_t* title)
        : document(mosaiq::test::MakeTestLesson())
        , m_title(title)
    {
        NewPage();
    }

    // Starts over on a new page of the same lesson; the names go with the old one.
    void NewPage()
    {
        model.reset(new CScrivPageModel(document.get(), PAGE_ID(L"page1.svg"), m_title));
        controller = boost::make_shared<Controller>(document.get(), model);
        names.clear();
    }
    ANNOTATION_ID Register(IAnnotation4Base* object, const std::string& name)
    {
        const ANNOTATION_ID id = controller->AddToMasterList(object, true);
        names[id] = name;
        return id;
    }
    // Registers the object and shows it on top.
    ANNOTATION_ID Place(IAnnotation4Base* object, const std::string& name)
    {
        const ANNOTATION_ID id = Register(object, name);
        EXPECT_EQ(S_OK, controller->AddToForeground(id, 0xFFFFFFFFu, nullptr, POINTER_ID(0)));
        return id;
    }
    std::string Order() const { return OrderOf(model.get()); }
    // The objects shown, bottom first.
    std::vector<ANNOTATION_ID> Foreground() const
    {
        std::vector<ANNOTATION_ID> ids;
        for (unsigned i = 0; i < model->GetForegroundAnnotationCount(); ++i)
            ids.push_back(GetAnnotationIDForAnn(model->GetForegroundAnnotationByIndex(i)));
        return ids;
    }
    // The events without the redraws ("area", "region" and "content" lines).
    std::vector<std::string> Changes() const
    {
        std::vector<std::string> changes;
        for (const std::string& event : events) {
            if (event.rfind("area", 0) != 0 && event.rfind("region", 0) != 0
                && event.rfind("content", 0) != 0)
                changes.push_back(event);
        }
        return changes;
    }
    // Each new order of the page as a "shuffled" line.
    void RecordShuffles()
    {
        document->GetNotifier()->AnnotationsShuffled +=
            [this](PAGE_ID page, const CAtlArray<ANNOTATION_ID>& before,
                const CAtlArray<ANNOTATION_ID>& after, const CAtlArray<ANNOTATION_ID>& removed,
                const CAtlArray<ANNOTATION_ID>& added, const CAtlArray<ANNOTATION_ID>& given,
                const POINTER_ID& pointer) {
                EXPECT_EQ(model->GetUniquePageID(), page);
                events.push_back("shuffled [" + Names(before) + "] [" + Names(after) + "] [" + Names(removed)
                    + "] [" + Names(added) + "] [" + Names(given) + "] "
                    + std::to_string(int(pointer.GetValue())));
            };
    }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CScrivPageModel> model;
    boost::shared_ptr<Controller> controller;
    std::vector<std::string> events;

private:
    CAtlString m_title;
};

} // namespace editingtest
