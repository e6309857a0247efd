#pragma once

// A new lesson of one page for the editing and undo benchmarks, holding pen
// strokes laid out in rows, with an undo manager and nothing to undo.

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

    // The i-th stroke of the rows: 700 to a row, 30 pixels apart.
    static CComPtr<IAnnotation4Base> Stroke(int i)
    {
        CComPtr<IAnnotation4Base> stroke = CreateAnnotationObject(ANNOTATION_PEN, nullptr);
        stroke->put_RawPosition(
            float(i % 700), float(i / 700 * 30), float(i % 700 + 20), float(i / 700 * 30 + 20), true);
        return stroke;
    }

    IUndoRedoManager& Undo() { return *document->GetUndoRedoManager(); }
    unsigned Objects() { return document->GetPageListModel()->GetPageModel(page)->GetForegroundAnnotationCount(); }
};
