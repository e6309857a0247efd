/*
 * Builds a lesson folder of SVG pages, JPEG photos, a manifest, a metadata stub and a gradebook,
 * and zips it into one file. WriteLesson drives the rest: it registers the annotation kinds first,
 * since the pages take their text from live text objects, then writes everything under the scratch
 * folder, packs it and removes it. One generator with a fixed seed runs through the pages in
 * order, so a page's strokes depend on the pages made before it. A failure to write a file, to
 * serialise a text or to pack ends the process with status 1.
 */
#pragma once

// A lesson as teachers make them, for the open, save and drawing
// benchmarks: 100 pages of text (three blocks in different faces and
// sizes), a 4 x 4 table with text in its cells, shapes and ten pen strokes
// of 200 points each; 20 of the pages carry a camera photo (JPEG, 1600 x
// 1200); a gradebook of 30 students' answers to 20 questions. Written as a
// lesson container the product then opens; its own saves rewrite the
// pages in its own form.

#include "CFontInfo.h"
#include "CTextHelper.h"
#include "CXMLAnnotationHelper.h"
#include "CZipHelper.h"
#include "CoAnnotationText.h"
#include "RegisterInkAnnotations.h"
#include "RegisterMediaAnnotations.h"
#include "RegisterTextTableQuestionAnnotations.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QString>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace mixedlesson {

constexpr int kPages = 100;
// Must divide kPages. With 20, pages 0, 5 to 95 ask for photos 0 to 19, which are the ones
// written. With 30 the step would be 3, and pages 0 to 99 would ask for photos 0 to 33.
constexpr int kPhotos = 20; // on every fifth page
constexpr int kStrokesPerPage = 10;
constexpr int kPointsPerStroke = 200;
constexpr int kStudents = 30;
// Question q names the page with id page.MIXq, so this has to stay below kPages.
constexpr int kQuestions = 20;

// The path needs a slash: what stands before the last one is the folder made. A short write counts
// as a failure too.
inline void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(path.left(path.lastIndexOf('/')));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A text block in the product's own form, from its text object.
inline QByteArray TextElement(const wchar_t* words, const wchar_t* face, float size, float x, float y)
{
    CComPtr<IAnnotation4Base> object = CoAnnotationText::CreateInstance(nullptr);
    CAtlString text(words);
    CFontInfo font(CAtlString(face), 0, size, false, false, false, 0);
    CTextHelper::SetText(object, text, &font, 0, 600, false);
    // The last two values are the far corner, not a size: a text of size 28 at (40, 20) gets (640,
    // 104). The width of 600 is the one given to SetText.
    object->put_RawPosition(x, y, x + 600, y + 3 * size, true);
    CAtlStringA xml;
    if (FAILED(CXMLAnnotationHelper::GenerateXMLStringFromAnnotation(object, xml, XSAVE_DEFAULT))) {
        std::fprintf(stderr, "the text did not write\n");
        std::exit(1);
    }
    return QByteArray(xml.GetString(), xml.GetLength());
}

// A photo as a camera takes it: smooth light with detail and noise, which
// JPEG does not shrink to nothing.
inline QByteArray Photo(int index)
{
    QImage picture(1600, 1200, QImage::Format_RGB32);
    // Each photo has its own seed, 7 for photo 0 and 38 for photo 1, so its noise does not depend
    // on which others were made.
    std::mt19937 random(unsigned(index) * 31u + 7u);
    std::uniform_int_distribution<int> noise(-12, 12);
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // The index shifts only the red wave. With the noise, red stays within 28 to 212,
            // green within 28 to 192 and blue within 28 to 172, so the bounds below cut nothing
            // off at these amplitudes.
            const int r = 120 + int(80 * std::sin(x / 97.0 + index)) + noise(random);
            const int g = 110 + int(70 * std::cos(y / 83.0)) + noise(random);
            const int b = 100 + int(60 * std::sin((x + y) / 151.0)) + noise(random);
            line[x] = qRgb(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 90);
    return jpeg;
}

// Takes the generator by reference: each stroke draws two numbers from it, which moves the strokes
// of the pages after it.
inline QByteArray Page(int page, std::mt19937& random)
{
    const QByteArray n = QByteArray::number(page);
    QByteArray svg
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><svg width=\"1024\" height=\"768\" xml:id=\"page.MIX" + n
        + "\" xmlns:xlink=\"http://www.w3.org/1999/xlink\"><title>Page " + n
        + "</title><g class=\"foreground\">";
    svg += TextElement(L"Fractions and decimals: what we learnt today", L"Liberation Sans", 28, 40, 20);
    svg += TextElement(L"A half is the same as five tenths, and a quarter is twenty-five hundredths.",
        L"Liberation Serif", 18, 40, 90);
    svg += TextElement(L"Homework: exercises 4 to 9 on page 57", L"DejaVu Sans", 14, 40, 150);
    // A 4 x 4 table, a word in every cell.
    svg += "<g class=\"table\">";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The text lies at its cell's own page position: r = 2, c = 3 gives x = 400, y = 300
            // and "Cell 3.4". The temporary wide string lives until the whole statement ends, so
            // its pointer is good during the call.
            svg += "<svg class=\"cell\" x=\"" + QByteArray::number(40 + c * 120) + "\" y=\""
                + QByteArray::number(220 + r * 40) + "\" width=\"120\" height=\"40\"><st_cellset/>"
                + TextElement(QString("Cell %1.%2").arg(r + 1).arg(c + 1).toStdWString().c_str(),
                    L"Liberation Sans", 12, 40 + c * 120, 220 + r * 40)
                + "</svg>";
        }
    }
    svg += "</g>";
    svg += "<rect x=\"640\" y=\"220\" width=\"200\" height=\"120\" "
           "style=\"fill:#FFE08A;stroke:#806000;stroke-width:3\"/>";
    svg += "<ellipse cx=\"760\" cy=\"460\" rx=\"90\" ry=\"60\" "
           "style=\"fill:#8AC8FF;stroke:#004080;stroke-width:2\"/>";
    svg += "<polygon points=\"600,600 700,520 800,600\" "
           "style=\"fill:#B0F0B0;stroke:#006000;stroke-width:2\"/>";
    // Keeps the strokes on the 1024 x 768 page: x ends below 700 + 160 = 860, and y stays between
    // 54 - 20 = 34 and 630 + 20 = 650.
    std::uniform_real_distribution<float> start(60.0f, 700.0f);
    for (int s = 0; s < kStrokesPerPage; ++s) {
        const float x0 = start(random);
        const float y0 = start(random) * 0.9f;
        svg += "<polyline stroke=\"#0000FF\" stroke-width=\"3\" fill=\"none\" points=\"";
        for (int p = 0; p < kPointsPerStroke; ++p) {
            // Runs from 0 to 1 with both ends included, which needs at least two points per
            // stroke.
            const float t = float(p) / float(kPointsPerStroke - 1);
            svg += QByteArray::number(x0 + 160 * t, 'f', 1) + ','
                + QByteArray::number(y0 + 20 * std::sin(t * 18.0f + float(s)), 'f', 1) + ' ';
        }
        svg += "\"/>";
    }
    if (page % (kPages / kPhotos) == 0) {
        // The name has to match the files WriteLesson makes: page 35 shows images/photo7.jpg.
        svg += "<image x=\"560\" y=\"420\" width=\"400\" height=\"300\" xlink:href=\"images/photo"
            + QByteArray::number(page / (kPages / kPhotos)) + ".jpg\"/>";
    }
    return svg + "</g></svg>";
}

// The gradebook: one assessment of 20 questions, 30 students' submissions.
inline QByteArray Gradebook()
{
    QByteArray xml
        = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><voxtal:gradebook "
          "xmlns:voxtal=\"http://orvan.example/2008/voxtal/\"><voxtal:assessment xml:id=\"assessment.A\">"
          "<voxtal:questions>";
    for (int q = 1; q <= kQuestions; ++q)
        xml += "<voxtal:question xml:id=\"page.MIX" + QByteArray::number(q) + "\" voxtal:points=\"1\"/>";
    xml += "</voxtal:questions><voxtal:submissions xml:id=\"submissions.assessment.A\">";
    for (int s = 1; s <= kStudents; ++s) {
        xml += "<voxtal:submission voxtal:studentid=\"student." + QByteArray::number(s)
            + "\" voxtal:number=\"" + QByteArray::number(s) + "\">";
        // All 600 responses are the same, a correct "B" with one mark, so the gradebook tests
        // volume and not variety.
        for (int q = 1; q <= kQuestions; ++q)
            xml += "<voxtal:response voxtal:questionid=\"page.MIX" + QByteArray::number(q)
                + "\" voxtal:computermarks=\"1\" voxtal:correct=\"correct\">B</voxtal:response>";
        xml += "</voxtal:submission>";
    }
    return xml + "</voxtal:submissions></voxtal:assessment></voxtal:gradebook>";
}

inline QString PageName(int page)
{
    return QString("page%1.svg").arg(page);
}

// Writes the lesson container at path; scratch is a folder it may use.
inline void WriteLesson(const QString& path, const QString& scratch)
{
    RegisterInkAnnotations();
    RegisterMediaAnnotations();
    RegisterTextTableQuestionAnnotations();
    const QString content = scratch + "/content";
    // The fixed seed gives the same strokes at each run with the same standard library.
    std::mt19937 random(20260);
    QByteArray list;
    for (int i = 0; i < kPages; ++i) {
        list += "<file href=\"" + PageName(i).toUtf8() + "\"/>";
        Write(content + '/' + PageName(i), Page(i, random));
    }
    for (int p = 0; p < kPhotos; ++p)
        Write(content + QString("/images/photo%1.jpg").arg(p), Photo(p));
    // The page list goes in twice: once as the resource of the one group, g0, and once as the
    // resource of all pages.
    Write(content + "/imsmanifest.xml",
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest identifier=\"m\"><organizations><organization "
        "id=\"pagegroups\"><item identifierref=\"g0\"><title>Group1</title></item></organization>"
        "</organizations><resources><resource identifier=\"g0\">"
            + list + "</resource><resource identifier=\"pages\">" + list
            + "</resource></resources></manifest>");
    Write(content + "/metadata.rdf",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"></rdf:RDF>");
    Write(content + "/assessment.xml", Gradebook());
    if (FAILED(CZipHelper::ZipFolderToFile(COrvanDirectoryPath(CAtlString(content.toUtf8().constData())),
            COrvanFilePath(CAtlString(path.toUtf8().constData()))))) {
        std::fprintf(stderr, "the lesson did not pack\n");
        std::exit(1);
    }
    // Reached only after packing succeeded. It leaves no old pages or photos for a later call with
    // the same scratch folder.
    QDir(content).removeRecursively();
}

} // namespace mixedlesson
