/*
 * Writes small files into a temporary folder and asks whether their MD5 digests are in a list that
 * the tests set. The list is state shared by the tests, so the fixture empties it after each one.
 * Files with nothing to digest, or too much, must get a plain false, even when the digest of empty
 * input is listed.
 */
#include "FlashNumericHandwriting.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// md5("movie")
const wchar_t FlashNumericMovieDigest[] = L"aed34b9f60ee115dfa7918b742336277";

class FlashNumericHandwritingFiles : public ::testing::Test {
protected:
    // A failed assertion here keeps the test body from running, so Write is not used on a folder
    // that could not be created.
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }
    void TearDown() override { SetFlashNumericHandwritingChecksums({}); }
    COrvanFilePath Write(const char* name, const QByteArray& bytes)
    {
        QFile file(folder.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return COrvanFilePath(CAtlString(file.fileName()));
    }
    QTemporaryDir folder;
};

TEST_F(FlashNumericHandwritingFiles, ListedDigestsMatchInAnyCase)
{
    const COrvanFilePath movie = Write("movie.swf", "movie");
    const COrvanFilePath other = Write("other.swf", "other");
    EXPECT_FALSE(FlashUsesNumericHandwriting(movie)); // empty set

    CAtlString upper(FlashNumericMovieDigest);
    upper.MakeUpper();
    // The malformed entry comes first, which shows that it does not stop the valid one behind it
    // from being matched.
    SetFlashNumericHandwritingChecksums({ CAtlString(L"not a digest"), upper });
    EXPECT_TRUE(FlashUsesNumericHandwriting(movie));
    EXPECT_TRUE(FlashUsesNumericHandwriting(movie)); // digested again, same answer
    EXPECT_FALSE(FlashUsesNumericHandwriting(other));

    // The set is replaced whole: the old entry is gone.
    SetFlashNumericHandwritingChecksums({ CAtlString(L"0123456789abcdef0123456789abcdef") });
    EXPECT_FALSE(FlashUsesNumericHandwriting(movie));
    SetFlashNumericHandwritingChecksums({ CAtlString(FlashNumericMovieDigest) });
    EXPECT_TRUE(FlashUsesNumericHandwriting(movie));
    SetFlashNumericHandwritingChecksums({});
    EXPECT_FALSE(FlashUsesNumericHandwriting(movie));
}

TEST_F(FlashNumericHandwritingFiles, FilesThatCannotBeMappedAreNotListed)
{
    // The digest of empty input is listed: an empty file must still not match.
    SetFlashNumericHandwritingChecksums({ CAtlString(L"d41d8cd98f00b204e9800998ecf8427e") });
    EXPECT_FALSE(FlashUsesNumericHandwriting(Write("empty.swf", QByteArray())));
    EXPECT_FALSE(FlashUsesNumericHandwriting(
        COrvanFilePath(CAtlString(folder.filePath(QStringLiteral("missing.swf"))))));

    QFile sparse(folder.filePath(QStringLiteral("huge.swf")));
    ASSERT_TRUE(sparse.open(QIODevice::WriteOnly));
    // 3 << 30 is 3221225472 bytes, above the int limit of 2147483647, hence the qint64. Resizing
    // extends the file without writing its content.
    ASSERT_TRUE(sparse.resize(qint64(3) << 30));
    sparse.close();
    EXPECT_FALSE(FlashUsesNumericHandwriting(COrvanFilePath(CAtlString(sparse.fileName()))));
}

} // namespace
