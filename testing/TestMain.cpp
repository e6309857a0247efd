#include "TestEnvironment.h"

#include <gtest/gtest.h>

#ifdef MOSAIQ_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    mosaiq::test::setUpHermeticEnvironment();
    int rc = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
    }
    mosaiq::test::tearDownHermeticEnvironment();
    return rc;
}
