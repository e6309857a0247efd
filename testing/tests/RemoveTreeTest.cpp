// The test support's folder removal: only a folder inside the run's own
// folder goes; an empty path (a fixture whose set-up failed), a relative
// one or one outside is left alone, the current folder included.

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(RemoveTree, OnlyAFolderInsideTheRunsFolderGoes)
{
    const QString inside = mosaiq::test::tempDir() + QStringLiteral("/remove-tree/deeper");
    ASSERT_TRUE(QDir().mkpath(inside));
    QFile file(inside + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString current = QDir::currentPath();
    const QString marker = QStringLiteral("remove-tree-marker");
    ASSERT_TRUE(QDir::setCurrent(mosaiq::test::tempDir()));
    ASSERT_TRUE(QDir().mkpath(marker));

    EXPECT_FALSE(mosaiq::test::removeTree(QString()));
    EXPECT_FALSE(mosaiq::test::removeTree(QStringLiteral(".")));
    EXPECT_FALSE(mosaiq::test::removeTree(marker));
    EXPECT_FALSE(mosaiq::test::removeTree(mosaiq::test::rootDir()));
    EXPECT_FALSE(mosaiq::test::removeTree(mosaiq::test::rootDir() + QStringLiteral("/../elsewhere")));
    EXPECT_TRUE(QDir(marker).exists());
    EXPECT_TRUE(QFile::exists(inside + QStringLiteral("/file")));

    EXPECT_TRUE(mosaiq::test::removeTree(mosaiq::test::tempDir() + QStringLiteral("/remove-tree")));
    EXPECT_FALSE(QDir(inside).exists());
    EXPECT_TRUE(QDir(marker).exists());
    QDir(mosaiq::test::tempDir() + QLatin1Char('/') + marker).removeRecursively();
    QDir::setCurrent(current);
}

} // namespace
