/*
 * Runs one download to its end inside a test and records how the end was reported, with small file
 * and hash helpers around it. The finish signal fills a Finished and stops the event loop; the
 * counts in it let a test check that the signal came once and not too early.
 */
#pragma once

#include "QHttpWithResume.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

// The end of one transfer as the transport reported it.
struct Finished {
    int id = 0;
    bool error = false;
    // Borrowed from the transport: status() may be called only while the reply still exists.
    QNetworkReply* reply = nullptr;
    QByteArray hash;
    int notifications = 0;
    bool synchronous = false; // a notification arrived before the start call returned
    int status() const
    {
        return reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() : 0;
    }
};

// Starts a transfer and waits in an event loop for its notification, then
// gives a stray second one the chance to arrive.
inline Finished runTransfer(QtDownloader::QHttpWithResume& http, const std::function<QNetworkReply*()>& start)
{
    Finished f;
    bool started = false;
    QEventLoop loop;
    const auto connection = QObject::connect(&http, &QtDownloader::QHttpWithResume::ResumeRequestFinished,
        &loop, [&](int id, bool error, QNetworkReply* reply, const QByteArray& hash) {
            f.id = id;
            f.error = error;
            f.reply = reply;
            f.hash = hash;
            // started is still false while start() runs, so a signal sent from inside it is
            // noticed here.
            f.synchronous = f.synchronous || !started;
            ++f.notifications;
            loop.quit();
        });
    start();
    started = true;
    // Ends the wait after 60 seconds; a timeout shows as notifications == 0.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    // A quit() sent before exec() has no effect, so after a synchronous signal the loop would wait
    // for the timer.
    if (f.notifications == 0)
        loop.exec();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    // The slot refers to locals of this function, so it must be gone before they are.
    QObject::disconnect(connection);
    return f;
}

inline QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(data);
}

inline QString freshDir(const QString& name)
{
    const QString path = mosaiq::test::tempDir() + QLatin1Char('/') + name;
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

inline QByteArray sha256(const QByteArray& data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256);
}
