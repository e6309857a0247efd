// A 3-D model from outside: its resource list (what the engine read from
// the model file), an href, an object token and a transformation text. The
// parts are cut at NUL: transformation, href, token, then lines of
// "folder<TAB>file" with files named relative to the model's folder. No
// file from outside the model's folder reaches the working set, nothing is
// placed outside collada/<token>, tokens stay plain folder names and a taken
// transformation is finite.

#include "CStringAProp.h"
#include "CStringProp.h"
#include "CoAnnotation3D.h"
#include "FuzzSupport.h"
#include "PathNameFunctions.h"
#include "RecordingObject3D.h"
#include "RecordingObject3DPool.h"
#include "TestWorkingSet.h"

#include <QDirIterator>
#include <QFile>

#include <cmath>

namespace {

CAtlString Annotation3DFuzzWide(const std::string& text)
{
    return MakeWideStringFromUTF8String(CAtlStringA(text.c_str()));
}

bool Annotation3DFuzzPlain(const CAtlString& token)
{
    return !token.IsEmpty() && token != L"." && token != L".." && token.Find(L'/') < 0
        && token.Find(L'\\') < 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> parts = mosaiq::fuzz::SplitAtNul(data, size, 4);
    const std::string model = mosaiq::fuzz::FreshDir("model");
    const std::string outside = mosaiq::fuzz::FreshDir("outside");
    static const uint8_t kModel[] = "model";
    static const uint8_t kSecret[] = "secret-bytes";
    mosaiq::fuzz::WriteFile("model/M.dae", kModel, 5);
    mosaiq::fuzz::WriteFile("model/t.png", kModel, 5);
    mosaiq::fuzz::WriteFile("outside/id_rsa", kSecret, sizeof kSecret - 1);

    const CAtlString token = CoAnnotation3D::QueryColladaObjectToken(Annotation3DFuzzWide(parts[1]));
    FUZZ_CHECK(token.IsEmpty() || Annotation3DFuzzPlain(token));

    mosaiq::test::RecordingObject3DPool pool;
    AttachObject3DFactoryToAnnotation3D(&pool);
    mosaiq::test::TestWorkingSet working;
    auto& next = pool.NextModel();
    next.folders.push_back(CAtlString());
    next.files.push_back(Annotation3DFuzzWide(model + "/M.dae"));
    const std::string& lines = parts[3];
    size_t start = 0;
    while (start < lines.size() && next.files.size() < 64) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos)
            end = lines.size();
        const std::string line = lines.substr(start, end - start);
        const size_t tab = line.find('\t');
        next.folders.push_back(Annotation3DFuzzWide(line.substr(0, tab)));
        next.files.push_back(Annotation3DFuzzWide(
            model + "/" + (tab == std::string::npos ? std::string() : line.substr(tab + 1))));
        start = end + 1;
    }
    {
        auto* object = new CoAnnotation3D(&working);
        CComPtr<IAnnotation4Base> holder;
        holder.Attach(static_cast<IAnnotation4Base*>(object));
        FUZZ_CHECK(object->PutProperty(CStringProp(PROPERTYID(159), Annotation3DFuzzWide(model + "/M.dae")))
            == S_OK);

        CStringProp objectToken(PROPERTYID(160));
        FUZZ_CHECK(SUCCEEDED(object->GetProperty(&objectToken)));
        const COrvanDirectoryPath work = working.Folder();
        COrvanDirectoryPath home = work;
        home.AddDirectoryToPath(L"collada");
        home.AddDirectoryToPath(objectToken.m_Value);
        COrvanFilePathArray files;
        object->Query3DResourceFiles(files);
        for (size_t i = 0; i < files.GetCount(); ++i)
            FUZZ_CHECK(home.ContainsRealPath(files[i]));

        if (object->PutProperty(CStringProp(PROPERTYID(160), Annotation3DFuzzWide(parts[2]))) == S_OK)
            FUZZ_CHECK(Annotation3DFuzzPlain(Annotation3DFuzzWide(parts[2])));
        if (object->PutProperty(CStringAProp(PROPERTYID(167), CAtlStringA(parts[0].c_str()))) == S_OK) {
            for (int i = 0; i < 9; ++i)
                FUZZ_CHECK(std::isfinite(pool.Latest()->Transformation()[i]));
        }

        // Labels come and go as the input's bytes say; the engine deletes
        // each one's renderer once (AddressSanitizer watches).
        for (unsigned char c : parts[2]) {
            switch (c % 4) {
            case 0: {
                CComPtr<IAnnotation4Base> content = CoAnnotation3D::CreateInstance(nullptr);
                object->AddLabel(&content.p, PointF(float(c), float(c)));
                break;
            }
            case 1:
                object->DeleteLabel(c / 4 % 3);
                break;
            case 2: {
                // Itself too: a model is no label of its own.
                CComPtr<IAnnotation4Base> content
                    = c & 0x80 ? holder : CoAnnotation3D::CreateInstance(nullptr);
                object->SetLabelContent(c / 4 % 3, content);
                break;
            }
            default:
                pool.Latest()->SelectLabel(c / 4 % 3);
                object->DeleteSelectedLable();
            }
        }

        // The secret never lands in the working set, and nothing leaves it.
        const QString folder = QString::fromWCharArray(work.GetDirectoryPathString().GetString());
        QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            FUZZ_CHECK(!file.open(QIODevice::ReadOnly) || file.readAll() != "secret-bytes");
        }
        // Beside the working folder nothing new appears.
        const QString tmp = QString::fromStdString(mosaiq::fuzz::RunDir()) + "/tmp";
        QDirIterator beside(tmp, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        while (beside.hasNext()) {
            const QString name = beside.next().section('/', -1);
            FUZZ_CHECK(name.startsWith("workingset-") || name.startsWith("runtime-"));
        }
        FUZZ_CHECK(
            QDir(QString::fromStdString(model)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size()
            == 2);
    }
    AttachObject3DFactoryToAnnotation3D(nullptr);
    return 0;
}
