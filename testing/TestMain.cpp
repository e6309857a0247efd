#include "TestEnvironment.h"

#include <QEvent>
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
        // Settings written with deferred deletion reach their files now,
        // not at exit after the run's folder is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    mosaiq::test::tearDownHermeticEnvironment();
    return rc;
}
