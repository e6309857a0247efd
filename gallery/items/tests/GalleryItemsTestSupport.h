/*
 * Builds the inputs of the gallery item tests and reads back what they produce. Box objects keep
 * their answers in public maps and lists that a test fills before handing them to the code it
 * exercises. The fixture resolves each name against one temporary folder, where it writes files,
 * zips them into packages and reads entries back as bytes. FixedSources replaces static identifier
 * and clock sources while it lives, so it must exist before code that asks for an identifier or a
 * time runs.
 */
#pragma once

// What the gallery item tests share: page objects answering the text and
// number properties a test gives them, a test object with children, a
// folder of the test's own, packages made from entries, and fixed UUID and
// clock sources.

#include "AnnotationTypes.h"
#include "CAtlString.h"
#include "CGalleryItemSources.h"
#include "CLongProp.h"
#include "COrvanDirectoryPath.h"
#include "CStringProp.h"
#include "CZipHelper.h"
#include "IAnnotation4Parent.h"
#include "TestBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace galleryitemstest {

inline std::string Utf8(const CAtlString& text)
{
    return QString(text).toStdString();
}

inline CAtlString Wide(const std::string& text)
{
    return CAtlString(QString::fromStdString(text));
}

// A box that answers the text and number properties set on it, and can be
// told to fail its save.
class PropertyBox : public TestBox {
public:
    explicit PropertyBox(ANNOTATION_TYPE type = ANNOTATION_RASTERIMAGE)
        : TestBox(type)
    {
    }
    std::map<int, CAtlString> texts;
    std::map<int, int64_t> numbers;
    bool failSave = false;

    // Texts are searched before numbers, so an id set in both maps answers as text. The property's
    // class must fit the map that holds the id: asking for a text through a CLongProp gives
    // E_INVALIDARG without trying numbers. Ids in neither map go to TestBox.
    HRESULT GetProperty(CAnnProp* property) override
    {
        if (!property)
            return E_POINTER;
        const auto text = texts.find(property->m_ID);
        if (text != texts.end()) {
            CStringProp* value = dynamic_cast<CStringProp*>(property);
            if (!value)
                return E_INVALIDARG;
            value->m_Value = text->second;
            return S_OK;
        }
        const auto number = numbers.find(property->m_ID);
        if (number != numbers.end()) {
            CLongProp* value = dynamic_cast<CLongProp*>(property);
            if (!value)
                return E_INVALIDARG;
            value->m_Value = number->second;
            return S_OK;
        }
        return TestBox::GetProperty(property);
    }
    HRESULT SaveToXML(XSAVE flavour, IORVANXMLWriter* writer, long index) override
    {
        return failSave ? E_FAIL : TestBox::SaveToXML(flavour, writer, index);
    }
};

inline CComPtr<IAnnotation4Base> Hold(IAnnotation4Base* object)
{
    // Attach takes the pointer without AddRef: the caller's reference moves into the result, so
    // the caller must not release it as well.
    CComPtr<IAnnotation4Base> held;
    held.Attach(object);
    return held;
}

// A box with children, as a graph has them.
class ParentBox : public PropertyBox, public IAnnotation4Parent {
public:
    ParentBox()
        : PropertyBox(ANNOTATION_2DGRAPH)
    {
    }
    std::vector<CComPtr<IAnnotation4Base>> children;

    HRESULT QueryInterface(const _GUID& iid, void** object) override
    {
        if (object && (iid == UUID_IAnnotation4Parent || iid == UUID_IAnnotation4List)) {
            *object = static_cast<IAnnotation4Parent*>(this);
            AddRef();
            return S_OK;
        }
        return PropertyBox::QueryInterface(iid, object);
    }
    ULONG AddRef() override { return PropertyBox::AddRef(); }
    ULONG Release() override { return PropertyBox::Release(); }

    unsigned int GetCount() override { return unsigned(children.size()); }
    CComPtr<IAnnotation4Base> GetSubAnnotationByIndex(unsigned int index) override
    {
        return index < children.size() ? children[index] : CComPtr<IAnnotation4Base>();
    }
    // From here on the answers are fixed and ignore children: even a box in the list has index -1,
    // and RemoveAll leaves the list as it is. Tests fill children directly.
    int GetIndexForAnnotation(IAnnotation4Base*) override { return -1; }
    HRESULT RemoveAnnotation(IAnnotation4Base*) override { return S_FALSE; }
    HRESULT FindSubAnnWithSnapInfo(CComPtr<IAnnotation4Base>&) override { return S_FALSE; }
    HRESULT InsertAnnotation(IAnnotation4Base*, int) override { return E_NOTIMPL; }
    void InsertAnnotations(IAnnotation4List*) override { }
    HRESULT InsertAnnotation2(IAnnotation4Base*, int) override { return E_NOTIMPL; }
    void RemoveAll() override { }
    CComPtr<IAnnotation4Base> GetSubAnnotationByPoint(
        PointF, float, unsigned long long, HITTEST*, ANNOTATION_TYPE) override
    {
        return CComPtr<IAnnotation4Base>();
    }
    HRESULT RecalculateBoundingRect(bool) override { return S_OK; }
    bool HasAnnotation(ANNOTATION_ID) override { return false; }
    bool EnclosesAnnotation(IAnnotation4Base*) override { return false; }
    bool CanActAsParentForAnnotationType(ANNOTATION_TYPE) override { return true; }
    void GetSnapPointsForPoint(const PointF&, CAtlArray<PointF>&, bool) override { }
    bool SupportsSnapTo() const override { return false; }
    void highlightSnapLine(bool) override { }
    void setHighlightSnapPoint(const PointF&) override { }
    void GetChildGUIDList(CAtlArray<CAtlString>&) override { }
};

// A folder of the test's own, with files and packages made in it.
class ItemsFolder : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.path() + "/" + name; }
    COrvanFilePath file(const QString& name) const { return COrvanFilePath(CAtlString(path(name))); }
    COrvanDirectoryPath folder(const QString& name) const
    {
        QDir().mkpath(path(name));
        return COrvanDirectoryPath(CAtlString(path(name)));
    }

    // True only when every byte was taken; empty content compares 0 with 0 and succeeds. Parent
    // folders are made first because QFile does not create them, and an existing file is
    // overwritten.
    bool write(const QString& name, const std::string& content) const
    {
        QDir().mkpath(QFileInfo(path(name)).path());
        QFile out(path(name));
        return out.open(QIODevice::WriteOnly)
            && out.write(content.data(), qint64(content.size())) == qint64(content.size());
    }
    std::string read(const QString& name) const
    {
        QFile in(path(name));
        if (!in.open(QIODevice::ReadOnly))
            return std::string();
        return in.readAll().toStdString();
    }
    bool exists(const QString& name) const { return QFileInfo::exists(path(name)); }

    // A package of the given entries, zipped from a folder of its own.
    COrvanFilePath package(const QString& name, const std::vector<std::pair<QString, std::string>>& entries)
    {
        const QString source = "src-" + name;
        // Needed for an empty entry list, where write never runs to make the folder. Nothing
        // clears the folder, so use a name once per test: earlier entries would still be in it.
        QDir().mkpath(path(source));
        // ASSERT_TRUE cannot be used in a function that returns a value, so a failed write is
        // recorded and the loop goes on.
        for (const auto& entry : entries)
            EXPECT_TRUE(write(source + "/" + entry.first, entry.second));
        EXPECT_TRUE(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(path(source))), file(name)));
        return file(name);
    }

    // An entry of a package; empty when there is none.
    static std::string entry(const COrvanFilePath& package, const wchar_t* name, bool* found = nullptr)
    {
        void* block = nullptr;
        unsigned long size = 0;
        const bool ok = CZipHelper::UnzipToMemory(package, CAtlString(name), &block, &size);
        // A missing entry and an empty one both return no bytes; this flag tells them apart.
        if (found)
            *found = ok;
        std::string bytes;
        if (ok && block) {
            // The size is passed because the bytes may contain zeros. The copy comes before free,
            // which this function owes for the block.
            bytes.assign(static_cast<const char*>(block), size);
            std::free(block);
        }
        return bytes;
    }

    // Googletest makes a new fixture for each test, so each gets a fresh folder, removed with its
    // contents when the fixture is destroyed.
    QTemporaryDir m_dir;
};

// Every identifier and every creation time fixed while it lives.
class FixedSources {
public:
    FixedSources()
    {
        // Repeated calls give the same identifier, so objects created under it cannot be told
        // apart by identifier.
        CGalleryItemSources::SetUuidSource(
            [] { return CAtlString(L"0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0"); });
        CGalleryItemSources::SetClock([] {
            std::tm time {};
            // tm_year counts from 1900, giving 126, and tm_mon from 0, so 2 is March. Fields not
            // set here, such as the weekday, stay 0.
            time.tm_year = 2026 - 1900;
            time.tm_mon = 2;
            time.tm_mday = 4;
            time.tm_hour = 9;
            time.tm_min = 5;
            time.tm_sec = 7;
            return time;
        });
    }
    ~FixedSources()
    {
        // Stores empty functions, not the sources found at construction, so these objects do not
        // nest: the end of an inner one also clears the outer one's sources.
        CGalleryItemSources::SetUuidSource(boost::function<CAtlString()>());
        CGalleryItemSources::SetClock(boost::function<std::tm()>());
    }
};

} // namespace galleryitemstest
