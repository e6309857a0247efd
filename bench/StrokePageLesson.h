#pragma once

// A new lesson of one page for the editing and undo benchmarks, holding pen
// strokes of 200 points each laid out in rows, with an undo manager and
// nothing to undo.

#include "AnnotationFactory.h"
#include "CScrivletDocument.h"
#include "IAnnotation4Base.h"
#include "IPageListController.h"
#include "IPageListModel.h"
#include "IScrivPageController.h"
#include "IScrivPageModel.h"
#include "IUndoRedoManager.h"
#include "RegisterInkAnnotations.h"

#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

struct StrokePageLesson {
    QTemporaryDir folder;
    boost::shared_ptr<CScrivletDocument> document;
    PAGE_ID page;
    boost::shared_ptr<IScrivPageController> controller;
    std::vector<ANNOTATION_ID> ids; // of the strokes added, in order

    explicit StrokePageLesson(int strokes)
    {
        RegisterInkAnnotations();
        document = CreateScrivletDocument(COrvanDirectoryPath(CAtlString(folder.path().toUtf8().constData())),
            COrvanDirectoryPath(), CAtlString(L"Bench"), nullptr, COrvanFilePath(), COrvanFilePath(), 100);
        if (!document || document->InitializeNewEmptyScrivlet() != S_OK || !document->GetUndoRedoManager()) {
            std::fprintf(stderr, "the lesson did not initialise\n");
            std::exit(1);
        }
        page = document->GetPageListModel()->GetIDFromIndex(0);
        controller = document->GetPageListController()->GetPageController(page);
        for (int i = 0; i < strokes; ++i) {
            ids.push_back(controller->AddToMasterList(Stroke(i), true));
            controller->AddToForeground(ids.back(), 0xFFFFFFFFu, nullptr, POINTER_ID());
        }
    }

    // The i-th stroke of the rows: 700 to a row, 30 pixels apart, each a
    // wave of 200 points across its 20 x 20 box, as a hand writes them.
    static constexpr int kPointsPerStroke = 200;
    static CComPtr<IAnnotation4Base> Stroke(int i)
    {
        CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        const float left = float(i % 700);
        const float top = float(i / 700 * 30);
        CAtlArray<PointF> points;
        for (int p = 0; p < kPointsPerStroke; ++p) {
            const float t = float(p) / float(kPointsPerStroke - 1);
            points.Add(PointF(left + 20 * t, top + 10 + 10 * std::sin(t * 6.2831853f * 3 + float(i))));
        }
        stroke->InitializeAnnotationFromVectorList(points);
        return stroke;
    }

    IUndoRedoManager& Undo() { return *document->GetUndoRedoManager(); }
    unsigned Objects()
    {
        return document->GetPageListModel()->GetPageModel(page)->GetForegroundAnnotationCount();
    }
};
