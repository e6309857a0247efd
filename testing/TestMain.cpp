#include "Sanitized.h"
#include "TestEnvironment.h"

#include <QEvent>
#include <cstdlib>
#include <gtest/gtest.h>

#ifdef MOSAIQ_TEST_X11
#include "TestXServer.h"
#include <cstring>
#endif

#ifdef MOSAIQ_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#ifdef MOSAIQ_SANITIZED
// Tests of failed allocations ask for more than any machine has and expect
// null, as from the real allocator, not a sanitizer report. Options from the
// environment still add to these.
extern "C" __attribute__((used, visibility("default"))) const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" __attribute__((used, visibility("default"))) const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif

int main(int argc, char** argv)
{
    mosaiq::test::setUpHermeticEnvironment();
#ifdef MOSAIQ_TEST_X11
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    if (!listing)
        mosaiq::test::startPrivateXServer();
#endif
    int rc = 0;
    {
        TestApplication app(argc, argv);
        ::testing::InitGoogleTest(&argc, argv);
        rc = RUN_ALL_TESTS();
        // CTest runs a suite per process: one whose cases all skipped says
        // so by the code CTest was told, not as a pass.
        const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
        if (const char* skipped = std::getenv("MOSAIQ_SKIPPED_EXIT_CODE");
            skipped && rc == 0 && unit.skipped_test_count() > 0 && unit.successful_test_count() == 0)
            rc = std::atoi(skipped);
        // Settings written with deferred deletion reach their files now,
        // not at exit after the run's folder is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
#ifdef MOSAIQ_TEST_X11
    mosaiq::test::stopPrivateXServer();
#endif
    mosaiq::test::tearDownHermeticEnvironment();
    return rc;
}
