#pragma once

// Pictures, GIFs and a redraw recorder for the tests of the picture page
// objects. GIFs come from Pillow in Debian's own interpreter, since Qt
// writes no GIF.

#include "COrvanFilePath.h"
#include "IRedrawAdvise.h"
#include "PathNameFunctions.h"

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <vector>

struct MediaTestRedraws : public IRedrawAdvise {
    void RequestRedraw(unsigned int id) override { ids.push_back(id); }
    void RequestRedraw(tagRECT) override { ++rects; }
    std::vector<unsigned int> ids;
    int rects = 0;
};

struct MediaTestPictures {
    // A PNG of one colour (transparency kept).
    static QByteArray Png(int width, int height, QColor colour)
    {
        QImage image(width, height, QImage::Format_ARGB32);
        image.fill(colour);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    }

    // A GIF of 8 x 6 pixels, one frame per colour ("#rrggbb") with its
    // duration in milliseconds; empty when Pillow failed.
    static QByteArray Gif(const QStringList& colours, const QList<int>& durations)
    {
        QTemporaryDir dir;
        const QString target = dir.path() + QStringLiteral("/made.gif");
        QStringList frames;
        for (const QString& colour : colours)
            frames << QStringLiteral("Image.new('RGB', (8, 6), '%1')").arg(colour);
        QStringList delays;
        for (int delay : durations)
            delays << QString::number(delay);
        const QString script = QStringLiteral(
            "import sys\nfrom PIL import Image\nframes = [%1]\n"
            "frames[0].save(sys.argv[1], save_all=len(frames) > 1, append_images=frames[1:], "
            "duration=[%2] if len(frames) > 1 else [%2][0], loop=0, disposal=1)\n")
                                   .arg(frames.join(QLatin1Char(',')), delays.join(QLatin1Char(',')));
        if (QProcess::execute(QStringLiteral("/usr/bin/python3"), { "-I", "-c", script, target }) != 0)
            return {};
        QFile file(target);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // An animated GIF of a width x height screen whose frames each paint one
    // pixel (a different one each time), 10 ms apart: a few bytes that
    // decode to frames of the whole screen.
    static QByteArray SparseGif(int width, int height, int frames)
    {
        const auto little = [](QByteArray& bytes, int value) {
            bytes.append(char(value & 0xff));
            bytes.append(char((value >> 8) & 0xff));
        };
        QByteArray gif("GIF89a");
        little(gif, width);
        little(gif, height);
        gif.append("\x80\x00\x00", 3); // two colours, background 0
        gif.append("\x00\x00\x00\xff\xff\xff", 6);
        gif.append("\x21\xff\x0bNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
        for (int i = 0; i < frames; ++i) {
            gif.append("\x21\xf9\x04\x04\x0a\x00\x00\x00", 8); // kept, 10 ms
            gif.append('\x2c');
            little(gif, i % width);
            little(gif, (i / width) % height);
            little(gif, 1);
            little(gif, 1);
            gif.append('\x00');
            gif.append("\x02\x02\x44\x01\x00", 5); // one pixel of colour 0
        }
        gif.append('\x3b');
        return gif;
    }

    // Writes bytes to a file; false when that failed.
    static bool Write(const COrvanFilePath& path, const QByteArray& bytes)
    {
        QFile file(QFile::decodeName(path.GetFilePathStringA_UTF8().GetString()));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    static QByteArray Read(const COrvanFilePath& path)
    {
        QFile file(QFile::decodeName(path.GetFilePathStringA_UTF8().GetString()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static CAtlString Wide(const QString& text) { return CAtlString(text.toStdWString().c_str()); }
};
