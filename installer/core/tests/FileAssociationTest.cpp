/*
 * Checks that registering and removing a file association report success but leave the home,
 * temporary, data and configuration folders unchanged, for a quoted path as well as an empty one.
 */
#include "FileAssociation.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Every entry under the places a desktop registration would write to, with
// its size and time of change.
QStringList snapshot()
{
    QStringList entries;
    const QStringList roots = { QDir::homePath(), QDir::tempPath(),
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation),
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) };
    for (const QString& root : roots) {
        QDirIterator it(root, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
            QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo info(it.next());
            entries << info.absoluteFilePath() + ' ' + QString::number(info.size()) + ' '
                    + QString::number(info.lastModified().toMSecsSinceEpoch());
        }
    }
    // The roots can lie inside one another, such as the data folder below home, so an entry may
    // turn up twice. Sorting also makes the comparison independent of the order of the walk.
    entries.sort();
    entries.removeDuplicates();
    return entries;
}

} // namespace

TEST(FileAssociationTest, RegisterAndRemoveSucceedAndTouchNothing)
{
    const QStringList before = snapshot();
    FileAssociation association;
    // The second round shows that both calls still succeed after an earlier removal.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(association.Register(CAtlString(L"\"/opt/Orvan/Mosaiq/bin/mosaiq\"")));
        EXPECT_TRUE(association.Register(CAtlString()));
        EXPECT_TRUE(association.Remove());
    }
    EXPECT_EQ(snapshot(), before);
}
