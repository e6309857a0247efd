// Firing a lesson event against emitting a Qt signal, same run: three
// listeners doing the same work, 2,000,000 firings each; the bare Boost
// signal the delegate once stood on is the other reference. Joining: 42
// events each made, joined once and let go, as a lesson's undo manager joins
// them for every lesson, against 42 Qt connections to a new object. Each
// benchmark runs five times and the median run counts, which other work on
// the machine moves least.

#include "CDelegate.h"
#include "RatioReporter.h"

#include <QObject>
#include <boost/signals2/last_value.hpp>
#include <boost/signals2/signal.hpp>
#include <functional>

namespace {

constexpr int firings = 2000000;
constexpr int repetitions = 5;

class Emitter : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void fired(int page, int object);
};

void BM_Fire_CDelegate2(benchmark::State& state)
{
    CDelegate2<int, int> delegate;
    long sum = 0;
    delegate += [&sum](int page, int object) { sum += page; };
    delegate += [&sum](int page, int object) { sum ^= object; };
    delegate += [&sum](int page, int object) { sum += page * object; };
    int i = 0;
    for (auto _ : state) {
        delegate(i, i + 1);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Fire_BareSignals2(benchmark::State& state)
{
    boost::signals2::signal<void(int, int), boost::signals2::last_value<void>, int, std::less<int>,
        boost::function<void(int, int)>>
        signal;
    long sum = 0;
    signal.connect(0, [&sum](int page, int object) { sum += page; });
    signal.connect(0, [&sum](int page, int object) { sum ^= object; });
    signal.connect(0, [&sum](int page, int object) { sum += page * object; });
    int i = 0;
    for (auto _ : state) {
        signal(i, i + 1);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Fire_QtSignal(benchmark::State& state)
{
    Emitter emitter;
    long sum = 0;
    QObject::connect(&emitter, &Emitter::fired, [&sum](int page, int object) { sum += page; });
    QObject::connect(&emitter, &Emitter::fired, [&sum](int page, int object) { sum ^= object; });
    QObject::connect(&emitter, &Emitter::fired, [&sum](int page, int object) { sum += page * object; });
    int i = 0;
    for (auto _ : state) {
        Q_EMIT emitter.fired(i, i + 1);
        ++i;
    }
    benchmark::DoNotOptimize(sum);
}

constexpr int joinedEvents = 42;
constexpr int joinings = 20000;

void BM_Join_CDelegate2(benchmark::State& state)
{
    long sum = 0;
    for (auto _ : state) {
        CDelegate2<int, int> events[joinedEvents];
        for (CDelegate2<int, int>& event : events)
            event += [&sum](int page, int object) { sum += page + object; };
        events[0](1, 2);
    }
    benchmark::DoNotOptimize(sum);
}

void BM_Join_QtSignal(benchmark::State& state)
{
    long sum = 0;
    for (auto _ : state) {
        Emitter emitter;
        for (int i = 0; i < joinedEvents; ++i)
            QObject::connect(
                &emitter, &Emitter::fired, [&sum](int page, int object) { sum += page + object; });
        Q_EMIT emitter.fired(1, 2);
    }
    benchmark::DoNotOptimize(sum);
}

} // namespace

BENCHMARK(BM_Join_CDelegate2)->Iterations(joinings)->Repetitions(repetitions);
BENCHMARK(BM_Join_QtSignal)->Iterations(joinings)->Repetitions(repetitions);
BENCHMARK(BM_Fire_CDelegate2)->Iterations(firings)->Repetitions(repetitions);
BENCHMARK(BM_Fire_BareSignals2)->Iterations(firings)->Repetitions(repetitions);
BENCHMARK(BM_Fire_QtSignal)->Iterations(firings)->Repetitions(repetitions);

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios(argc, argv,
        { { "BM_Fire_CDelegate2/iterations:2000000/repeats:5",
              "BM_Fire_BareSignals2/iterations:2000000/repeats:5" },
            { "BM_Fire_CDelegate2/iterations:2000000/repeats:5",
                "BM_Fire_QtSignal/iterations:2000000/repeats:5" },
            { "BM_Fire_BareSignals2/iterations:2000000/repeats:5",
                "BM_Fire_QtSignal/iterations:2000000/repeats:5" },
            { "BM_Join_CDelegate2/iterations:20000/repeats:5",
                "BM_Join_QtSignal/iterations:20000/repeats:5" } },
        2);
}

#include "DelegateBench.moc"
