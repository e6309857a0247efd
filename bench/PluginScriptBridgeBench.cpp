// The plug-in's script bridge: 10,000 property reads and 10,000 method calls
// on a content object through the browser functions (NPN_GetProperty,
// NPN_Invoke: identifiers, variants, the time limit, the host's helpers),
// and 10,000 calls answering a new object each (every one crosses into a
// handle) with 20,000 objects already handed out, against the same reads
// and calls made directly on the script engine. Beside the ratios it prints
// what one bare hand-off to a waiting thread and back costs on this machine
// (a mutex and a condition variable, what a bridge running its engine on a
// thread of its own would pay at every read), so that the bridge's own work
// can be told from the machine's wake-up time.

#include "JSContext.h"
#include "JSObject.h"
#include "RatioReporter.h"
#include "npn.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QJSEngine>

#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {

constexpr int kBridgeCalls = 10000;
constexpr int kHandOffs = 1000;

const char kBridgeContent[] = "var counter = { value: 7, add: function (a, b) { return a + b; },"
                              " make: function (n) { return { n: n }; } };";

struct BridgeScene {
    BridgeScene()
    {
        QJSValue ignored;
        context.EvaluateScript(context.GlobalObject(), kBridgeContent, sizeof kBridgeContent - 1,
            QStringLiteral("bench"), 1, &ignored);
        counterValue = context.Engine().globalObject().property(QStringLiteral("counter"));
        counter = NPN_CreateScriptObject(nullptr, context.ObjectFor(counterValue), &context);
    }
    ~BridgeScene() { NPN_ReleaseObject(counter); }
    // Objects handed to the plug-in before: the handles it keeps.
    void HandOut(int count)
    {
        NPVariant number;
        number.type = NPVariantType_Int32;
        NPVariant made;
        for (int i = 0; i < count; ++i) {
            number.value.intValue = i;
            NPN_Invoke(nullptr, counter, NPN_GetStringIdentifier("make"), &number, 1, &made);
            NPN_ReleaseVariantValue(&made);
        }
    }

    JSContext context;
    QJSValue counterValue;
    NPObject* counter = nullptr;
};

void BM_BridgeGetProperty(benchmark::State& state)
{
    BridgeScene scene;
    const NPIdentifier value = NPN_GetStringIdentifier("value");
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i) {
            NPVariant result;
            NPN_GetProperty(nullptr, scene.counter, value, &result);
            sum += result.value.doubleValue;
        }
    }
    benchmark::DoNotOptimize(sum);
}

void BM_EngineGetProperty(benchmark::State& state)
{
    BridgeScene scene;
    const QString value = QStringLiteral("value");
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i)
            sum += scene.counterValue.property(value).toNumber();
    }
    benchmark::DoNotOptimize(sum);
}

void BM_BridgeInvoke(benchmark::State& state)
{
    BridgeScene scene;
    const NPIdentifier add = NPN_GetStringIdentifier("add");
    NPVariant arguments[2];
    arguments[0].type = NPVariantType_Int32;
    arguments[0].value.intValue = 2;
    arguments[1].type = NPVariantType_Double;
    arguments[1].value.doubleValue = 3;
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i) {
            NPVariant result;
            NPN_Invoke(nullptr, scene.counter, add, arguments, 2, &result);
            sum += result.value.doubleValue;
        }
    }
    benchmark::DoNotOptimize(sum);
}

// By name, as the bridge calls.
void BM_EngineCall(benchmark::State& state)
{
    BridgeScene scene;
    const QString add = QStringLiteral("add");
    double sum = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i)
            sum += scene.counterValue.property(add)
                       .callWithInstance(scene.counterValue, { QJSValue(2), QJSValue(3.0) })
                       .toNumber();
    }
    benchmark::DoNotOptimize(sum);
}

void BM_BridgeInvokeNewObjects(benchmark::State& state)
{
    BridgeScene scene;
    scene.HandOut(20000);
    const NPIdentifier make = NPN_GetStringIdentifier("make");
    NPVariant number;
    number.type = NPVariantType_Int32;
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i) {
            number.value.intValue = i;
            NPVariant made;
            NPN_Invoke(nullptr, scene.counter, make, &number, 1, &made);
            NPN_ReleaseVariantValue(&made);
        }
    }
}

void BM_EngineCallNewObjects(benchmark::State& state)
{
    BridgeScene scene;
    const QString make = QStringLiteral("make");
    for (auto _ : state) {
        for (int i = 0; i < kBridgeCalls; ++i)
            benchmark::DoNotOptimize(scene.counterValue.property(make)
                                         .callWithInstance(scene.counterValue, { QJSValue(i) })
                                         .isObject());
    }
}

// A round trip to a thread waiting on a condition variable: the request
// wakes it, its answer wakes the caller.
void BM_ThreadHandOff(benchmark::State& state)
{
    std::mutex mutex;
    std::condition_variable wake;
    int asked = 0;
    int answered = 0;
    bool stopping = false;
    std::thread peer([&] {
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return stopping || asked != answered; });
            if (stopping)
                return;
            answered = asked;
            wake.notify_all();
        }
    });
    for (auto _ : state) {
        for (int i = 0; i < kHandOffs; ++i) {
            std::unique_lock<std::mutex> lock(mutex);
            ++asked;
            wake.notify_all();
            wake.wait(lock, [&] { return answered == asked; });
        }
    }
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopping = true;
    }
    wake.notify_all();
    peer.join();
}

} // namespace

BENCHMARK(BM_BridgeGetProperty)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_EngineGetProperty)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BridgeInvoke)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_EngineCall)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_BridgeInvokeNewObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_EngineCallNewObjects)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(5);
BENCHMARK(BM_ThreadHandOff)->Unit(benchmark::kMillisecond)->Repetitions(5);

int main(int argc, char** argv)
{
    return RunBenchmarks<QCoreApplication>(argc, argv, [](const RatioReporter& reporter) {
        reporter.PrintRatios({ { "BM_BridgeGetProperty/repeats:5", "BM_EngineGetProperty/repeats:5" },
                                 { "BM_BridgeInvoke/repeats:5", "BM_EngineCall/repeats:5" },
                                 { "BM_BridgeInvokeNewObjects/iterations:3/repeats:5",
                                     "BM_EngineCallNewObjects/iterations:3/repeats:5" } },
            2);
        const auto handOff = reporter.seconds.find("BM_ThreadHandOff/repeats:5");
        const auto read = reporter.seconds.find("BM_BridgeGetProperty/repeats:5");
        if (handOff != reporter.seconds.end() && read != reporter.seconds.end() && read->second > 0) {
            // In the C locale whatever the environment's: scripts/bench reads it.
            const double one = handOff->second / kHandOffs;
            std::printf("one hand-off to a waiting thread and back: %s us, %s bridged property reads\n",
                QByteArray::number(one * 1e6, 'f', 1).constData(),
                QByteArray::number(one / (read->second / kBridgeCalls), 'f', 0).constData());
        }
    });
}
