/*
 * Sets up a lesson and gives tests the paths and bytes they feed into it. Pictures are encoded in
 * memory, written to a folder of their own outside the working set, and handed on as paths for the
 * set to copy in. The document and the test share ownership of the set. Failed preparation is
 * reported through EXPECT, so a test carries on after it.
 */
#pragma once

// A lesson of the document factory with its working set, and a folder of
// source files beside it, for the working-set tests.

#include "CScrivletDocument.h"
#include "CScrivletNotifier.h"
#include "MakeTestLesson.h"
#include "TestEnvironment.h"
#include "tempfilemanager.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QString>
#include <QUuid>
#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

class WorkingSetTestLesson {
public:
    WorkingSetTestLesson()
    {
        document = mosaiq::test::MakeTestLesson();
        // The cast gives null if the document's manager is of another type. EXPECT only records
        // that, which is why Work checks for null.
        set = boost::dynamic_pointer_cast<CTempFileManager>(document->GetTempFileManager());
        EXPECT_TRUE(set);
        // The random name keeps tests running at the same time out of each other's folder.
        sources = QDir::temp().filePath("sources-" + QUuid::createUuid().toString(QUuid::WithoutBraces));
        QDir().mkpath(sources);
    }
    ~WorkingSetTestLesson()
    {
        // Drops this share first, so that it does not keep the set alive when the document goes.
        // Without the explicit resets both members would be destroyed only after the sources
        // folder had been removed.
        set.reset();
        document.reset();
        QDir(sources).removeRecursively();
    }

    QString Work() const
    {
        return set ? QString(set->GetWorkingDirectory().GetDirectoryPathString()) : QString();
    }
    QString InWork(const QString& relative) const { return Work() + "/" + relative; }
    QString Source(const QString& name) const { return sources + "/" + name; }

    // Replaces an existing file and returns the path, so that a call can stand inside another. The
    // file is closed on return, so the next reader sees all the bytes. The folder must already
    // exist.
    static QString WriteBytes(const QString& path, const QByteArray& bytes)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(bytes);
        return path;
    }
    // A file that cannot be opened reads as empty, so check for existence separately where the
    // difference matters.
    static QByteArray ReadBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    static QByteArray PngBytes(QRgb colour, int width = 16, int height = 12)
    {
        return PictureBytes(colour, width, height, "PNG");
    }
    // A picture of one colour in the format Qt names so.
    static QByteArray PictureBytes(QRgb colour, int width, int height, const char* format)
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(image.save(&buffer, format));
        return bytes;
    }
    QString WritePicture(const QString& name, QRgb colour, int width = 16, int height = 12) const
    {
        return WriteBytes(Source(name), PngBytes(colour, width, height));
    }
    // An animated GIF, one colour and delay (ms) a frame, made by Pillow of
    // Debian's own interpreter.
    QString WriteAnimatedGif(const QString& name, int frames) const
    {
        // Frame i gets a colour and a delay worked out from its number: frame 2 is (40, 215, 106)
        // and lasts 300 ms. Colours stay within 0 to 255 for up to 13 frames, and at least one
        // frame is needed because the first one does the saving.
        static const char script[] = R"(
import sys
from PIL import Image
n = int(sys.argv[2])
frames = [Image.new('RGB', (8, 6), (20 * i, 255 - 20 * i, (i * 53) % 256)) for i in range(n)]
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:],
               duration=[100 * (i + 1) for i in range(n)], loop=0)
)";
        const QString target = Source(name);
        // The arguments go as a list without a shell, so the path needs no quoting; the script
        // sees the target as argv[1] and the frame count as argv[2]. The -I switch shuts out
        // Python environment variables and user packages. A process that cannot start gives a
        // negative code, which the check catches too.
        const int rc
            = QProcess::execute("/usr/bin/python3", { "-I", "-c", script, target, QString::number(frames) });
        EXPECT_EQ(rc, 0) << "python3-pil is needed to make the test GIF";
        return target;
    }

    static COrvanFilePath PathOf(const QString& path) { return COrvanFilePath(CAtlString(path)); }
    static QString Text(const CAtlString& text) { return QString(text); }
    static QString Text(const COrvanFilePath& path) { return QString(path.GetFilePathString()); }

    void FirePageChanged() { document->GetNotifier()->CurrentPageChanged(PAGE_ID(), PAGE_ID()); }

    boost::shared_ptr<CScrivletDocument> document;
    boost::shared_ptr<CTempFileManager> set;
    QString sources;
};
