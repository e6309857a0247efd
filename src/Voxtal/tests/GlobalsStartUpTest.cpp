// A program of its own: the first Globals of the process is made here, by
// several threads at once.

#include "Voxtal/Globals.h"
#include "Voxtal/RDF.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using Voxtal::Globals;

TEST(GlobalsStartUpTest, RacingFirstInstancesStartTheLibrariesOnce)
{
    ASSERT_EQ(Globals::StartUps(), 0);
    const int threads = 8;
    std::atomic<int> waiting { threads };
    std::atomic<int> ready { 0 };
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&] {
            --waiting;
            while (waiting > 0)
                std::this_thread::yield();
            Globals globals;
            // Every instance finds the libraries up, not half-made.
            if (globals.DomImplementation() && globals.RdfWorld() && Voxtal::RDF::world)
                ++ready;
        });
    }
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(ready, threads);
    EXPECT_EQ(Globals::StartUps(), 1);
    EXPECT_EQ(Globals::initcount, 1);
}
