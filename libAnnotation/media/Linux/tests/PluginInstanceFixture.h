/*
 * Gives each test of a plug-in window its own temporary folder and points the host at a copied
 * plug-in there. SetUp chooses the "good" variant; a test can call UsePlugin or set more
 * TESTPLUGIN_ variables before Make creates the window and its instance. The test then runs the
 * event loop with WaitUntil or Spin and reads what the plug-in logged.
 */
#pragma once

#include "NSPluginHostCtrlImpl.h"
#include "NSPluginHostWnd.h"
#include "RecordingFlashParent.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// A movie folder, the test plug-in loaded from a private folder, its event
// log, and a recording container.
class PluginInstanceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QFile::setPermissions(root.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        log = root.filePath(QStringLiteral("events.log"));
        qputenv("TESTPLUGIN_LOG", QFile::encodeName(log));
        movieFolder = root.filePath(QStringLiteral("movie"));
        ASSERT_TRUE(QDir().mkpath(movieFolder));
        moviePath = movieFolder + QStringLiteral("/lesson.swf");
        WriteFile(moviePath, 3000);
        UsePlugin("good");
    }
    void TearDown() override
    {
        // The candidate paths and the environment belong to the process, so they would carry over
        // into the next test.
        NSPluginHostCtrlImpl::SetCandidatePaths({});
        for (const char* name : { "TESTPLUGIN_LOG", "TESTPLUGIN_REQUESTS", "TESTPLUGIN_WRITEREADY",
                 "TESTPLUGIN_SCRIPT", "TESTPLUGIN_NOSCRIPTABLE" })
            qunsetenv(name);
    }
    void UsePlugin(const char* variant)
    {
        const QString target
            = root.filePath(QStringLiteral("%1-libflashplayer.so").arg(QLatin1String(variant)));
        // QFile::copy does not overwrite, so a copy left by an earlier call has to go first.
        QFile::remove(target);
        ASSERT_TRUE(QFile::copy(
            QStringLiteral(TESTPLUGIN_DIR "/testplugin_%1.so").arg(QLatin1String(variant)), target));
        NSPluginHostCtrlImpl::SetCandidatePaths({ target });
    }
    static void WriteFile(const QString& path, int size)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(size, 'm'));
    }
    static icu::UnicodeString Text(const QString& text)
    {
        // Both string types hold UTF-16, so the length in code units carries over unchanged.
        return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
    }
    // The window is given a pointer to the fixture's parent, so the test must destroy it before
    // the fixture goes.
    std::unique_ptr<NSPluginHostWnd> Make(RectF bounds = RectF(0, 0, 200, 100))
    {
        auto window = std::make_unique<NSPluginHostWnd>(
            bounds, Text(movieFolder), Text(QStringLiteral("file://") + moviePath), nullptr, &parent);
        window->CreatePluginInstance(bounds);
        return window;
    }
    QStringList Events() const
    {
        QFile file(log);
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QStringList EventsStarting(const QString& prefix) const
    {
        // The prefix is escaped and anchored, so it matches literally and only at the start of a
        // line.
        return Events().filter(QRegExp(QLatin1Char('^') + QRegExp::escape(prefix)));
    }
    // Runs the event loop until the condition holds or the time is up.
    static bool WaitUntil(const std::function<bool()>& condition, int milliseconds = 5000)
    {
        QElapsedTimer timer;
        timer.start();
        // The condition is tested before the clock, so one that already holds succeeds without
        // waiting.
        while (!condition()) {
            if (timer.elapsed() > milliseconds)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(1);
        }
        return true;
    }
    static void Spin(int milliseconds)
    {
        // The condition never holds, so the event loop runs for the full time.
        WaitUntil([] { return false; }, milliseconds);
    }

    QTemporaryDir root;
    QString log;
    QString movieFolder;
    QString moviePath;
    RecordingFlashParent parent;
};
