#pragma once

// Captures what a function writes to a standard descriptor (1 or 2),
// through a file in the run's temporary folder.

#include "TestEnvironment.h"

#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

namespace consoletest {

inline std::string capture(int fd, const std::function<void()>& body)
{
    std::fflush(stdout);
    std::fflush(stderr);
    std::string path = (mosaiq::test::tempDir() + "/capture-XXXXXX").toStdString();
    const int file = ::mkstemp(path.data());
    if (file < 0)
        return "<no capture file>";
    const int saved = ::dup(fd);
    ::dup2(file, fd);
    body();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved, fd);
    ::close(saved);
    ::close(file);
    QFile in(QString::fromStdString(path));
    in.open(QIODevice::ReadOnly);
    const QByteArray bytes = in.readAll();
    in.close();
    QFile::remove(QString::fromStdString(path));
    return bytes.toStdString();
}

} // namespace consoletest
