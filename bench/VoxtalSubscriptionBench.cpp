// A response system's subscription collection filling up: 10,000 and 40,000
// subscribers added one by one, each then renewed once (a renewal replaces
// the old entry and puts the new one at the end). The smaller run is the
// reference of the larger: while adding stays linear the ratio is about 4
// (16 would be quadratic). The heap keeps what a run frees for the next at
// both sizes alike: otherwise only the larger collection's blocks go back
// to the system after each run and are faulted in again.

#include "RatioReporter.h"

#include "Voxtal/Globals.h"
#include "Voxtal/Subscription.h"

#include <malloc.h>
#include <string>
#include <vector>

namespace {

// The subscriber keys of a run, made outside the timed loop.
const std::vector<Voxtal::StringBuffer>& SubscriptionBenchKeys(int count)
{
    static std::vector<Voxtal::StringBuffer> keys;
    while (static_cast<int>(keys.size()) < count)
        keys.push_back(Voxtal::StringBuffer(("student-" + std::to_string(keys.size())).c_str()));
    return keys;
}

void BM_SubscriptionAdds(benchmark::State& state)
{
    Voxtal::Globals globals;
    const int count = static_cast<int>(state.range(0));
    const std::vector<Voxtal::StringBuffer>& keys = SubscriptionBenchKeys(count);
    for (auto _ : state) {
        Voxtal::Subscription::Collection collection;
        collection.SetMaxCount(count);
        bool added = true;
        for (int round = 0; round < 2; ++round)
            for (int i = 0; i < count; ++i)
                added = collection.Add(Voxtal::Subscription(keys[i], u"voxtal:note", nullptr)) && added;
        // Every one is there once, renewed in the order of the second round.
        if (!added || collection.Count != count || *collection[0]->Subscriber != keys[0]
            || *collection[count - 1]->Subscriber != keys[count - 1]) {
            state.SkipWithError("the collection does not hold every subscriber once, in order");
            break;
        }
    }
}
BENCHMARK(BM_SubscriptionAdds)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    return RunBenchmarksPrintingRatios(
        argc, argv, { { "BM_SubscriptionAdds/40000", "BM_SubscriptionAdds/10000" } }, 2);
}
