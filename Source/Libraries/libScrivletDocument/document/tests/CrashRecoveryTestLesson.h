#pragma once

// What the crash-recovery tests share: a new lesson with real page and
// group lists and a real working set, its pages by number, the files of its
// working folder and the save errors noted meanwhile.

#include "CGlobalFileSaveErrorInfo.h"
#include "CScrivletDocument.h"
#include "CStringArrayProp.h"
#include "CStringProp.h"
#include "IGroupListModel.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "MakeTestLesson.h"
#include "TestBox.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace crashrecoverytest {

inline PAGE_ID Page(int number)
{
    CAtlString id;
    id.Format(L"page%d.svg", number);
    return PAGE_ID(id);
}

inline std::string Text(const CAtlString& text)
{
    return QString::fromWCharArray(text.GetString(), text.GetLength()).toStdString();
}

// A page object whose text properties and save answer the test sets.
class Box : public TestBox {
public:
    explicit Box(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
        : TestBox(type)
    {
    }
    std::map<int, CAtlString> texts;
    std::set<int> emptyLists; // text-list properties answered empty
    HRESULT saveResult = S_OK;

    HRESULT GetProperty(CAnnProp* property) override
    {
        if (property && emptyLists.count(int(property->m_ID)) && dynamic_cast<CStringArrayProp*>(property))
            return S_OK;
        const auto text = property ? texts.find(int(property->m_ID)) : texts.end();
        if (text == texts.end())
            return TestBox::GetProperty(property);
        CStringProp* value = dynamic_cast<CStringProp*>(property);
        if (!value)
            return E_INVALIDARG;
        value->m_Value = text->second;
        return S_OK;
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        const HRESULT saved = TestBox::SaveToXML(flavour, writer, index);
        return saveResult == S_OK ? saved : saveResult;
    }
};

class Lesson : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = mosaiq::test::MakeNewTestLesson();
        ASSERT_TRUE(document);
        folder
            = QString::fromWCharArray(document->GetWorkingDirectory().GetDirectoryPathString().GetString());
        CGlobalFileSaveErrorInfo::beginFileSave();
    }

    boost::shared_ptr<IScrivPageController> controller(const PAGE_ID& page) const
    {
        return document->GetPageListController()->GetPageController(page);
    }
    // A page added at the end of the first group, not made current.
    PAGE_ID addPage()
    {
        return document->GetPageListController()->AddPageWithGroup(
            document->GetGroupListModel()->GetGroupFromIndex(0), 0xFFFFFFFFu, false);
    }
    // Puts a page object on the page; the page is then dirty.
    Box* addBox(const PAGE_ID& page, ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
    {
        Box* box = new Box(type);
        CComPtr<IAnnotation4Base> held;
        held.Attach(static_cast<IAnnotation4Base*>(box));
        const boost::shared_ptr<IScrivPageModel> model = document->GetPageListModel()->GetPageModel(page);
        EXPECT_TRUE(model);
        if (model) {
            EXPECT_EQ(S_OK, model->AddToForeground(model->AddToMasterList(held, true), 0));
        }
        controller(page)->SetDirty(true);
        return box;
    }

    QString path(const QString& name) const { return folder + "/" + name; }
    QByteArray read(const QString& name) const
    {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool exists(const QString& name) const { return QFile::exists(path(name)); }
    bool remove(const QString& name) const { return QFile::remove(path(name)); }

    // The texts of the save errors noted since the last call, in order.
    static std::vector<std::string> notes()
    {
        std::list<CGlobalFileSaveErrorInfo::Entry> entries;
        CGlobalFileSaveErrorInfo::endFileSave(entries);
        std::vector<std::string> texts;
        for (const auto& entry : entries)
            texts.push_back(Text(entry.second.first));
        return texts;
    }

    boost::shared_ptr<CScrivletDocument> document;
    QString folder;
};

} // namespace crashrecoverytest
