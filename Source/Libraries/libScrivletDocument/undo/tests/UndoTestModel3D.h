#pragma once

// A real 3-D model (CoAnnotation3D) in a lesson, on the recording 3-D engine
// of the tests: the engine stays attached while the holder lives, and the
// model's file is written in the holder's own temporary folder.

#include "CScrivletDocument.h"
#include "CStringAProp.h"
#include "CoAnnotation3D.h"
#include "IAnnotation4Base.h"
#include "ITempFileManager.h"
#include "RecordingObject3DPool.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <locale>
#include <sstream>
#include <string>

namespace undotest {

class Model3DEngine {
public:
    Model3DEngine()
    {
        RegisterAnnotation3D();
        AttachObject3DFactoryToAnnotation3D(&pool);
    }
    ~Model3DEngine() { AttachObject3DFactoryToAnnotation3D(nullptr); }
    Model3DEngine(const Model3DEngine&) = delete;
    Model3DEngine& operator=(const Model3DEngine&) = delete;

    // A model taken into the lesson's working set as an outside model file
    // is, turned to the orientation given (nine numbers).
    CComPtr<IAnnotation4Base> Make(CScrivletDocument& document, const char* orientation)
    {
        const QString path = folder.path() + QString("/model%1.obj").arg(++made);
        QFile file(path);
        EXPECT_TRUE(
            file.open(QIODevice::WriteOnly) && file.write("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n") > 0);
        file.close();
        CAtlArray<COrvanFilePath> files;
        files.Add(COrvanFilePath(CAtlString(path.toUtf8().constData())));
        CAnnotationArray objects;
        document.GetTempFileManager()->Create3DAnnotationsOnFileSources(files, objects);
        EXPECT_EQ(1u, objects.GetCount());
        if (objects.IsEmpty())
            return {};
        CComPtr<IAnnotation4Base> model = objects[0];
        EXPECT_EQ(S_OK, model->PutProperty(CStringAProp(PROPERTYID(167), CAtlStringA(orientation))));
        return model;
    }
    // What the model shows, as nine numbers written shortest
    // ("0,1,0,-1,0,0,0,0,1").
    static std::string Orientation(IAnnotation4Base* model)
    {
        auto* real = dynamic_cast<CoAnnotation3D*>(model);
        if (!real)
            return "not a model";
        real->CacheEndMatrix();
        CStringAProp read(PROPERTYID(166));
        model->GetProperty(&read);
        std::istringstream numbers(read.m_Value.GetString());
        numbers.imbue(std::locale::classic());
        std::ostringstream shortest;
        shortest.imbue(std::locale::classic());
        double value = 0;
        for (int i = 0; i < 9 && numbers >> value; ++i) {
            shortest << (i ? "," : "") << value;
            numbers.ignore(1);
        }
        return shortest.str();
    }

    mosaiq::test::RecordingObject3DPool pool;

private:
    QTemporaryDir folder;
    int made = 0;
};

} // namespace undotest
