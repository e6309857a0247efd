// Content registering its listeners through the controller, at n and 10n:
// n pen registrations of distinct objects one by one; one subscription sent
// to n registrations of one object; commands of another movie after n
// registrations. Linear work gives 10n / n near 10. Each side checks what
// it did: the event objects made, the listeners subscribed, the answer.

#include "CAtlString.h"
#include "FlashEventNames.h"
#include "PenEventManager.h"
#include "PenXYEvent.h"
#include "RatioReporter.h"
#include "libEnhancedFlashController.h"

#include <chrono>
#include <memory>
#include <string>

namespace {

CAtlString FlashBenchRegistration(const std::string& object)
{
    const std::string text = "<reg version=\"1.0\"><object>" + object
        + "</object><type>XYListener</type><variable>v</variable></reg>";
    return CAtlString(text.c_str());
}

template <class Work> void FlashBenchTimed(benchmark::State& state, Work work)
{
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!work(state))
            return;
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}

// n registrations of distinct objects of one movie.
void BM_RegisterDistinct(benchmark::State& state)
{
    const int n = int(state.range(0));
    std::vector<CAtlString> texts;
    for (int i = 0; i < n; ++i)
        texts.push_back(FlashBenchRegistration("o" + std::to_string(i)));
    std::unique_ptr<ClibEnhancedFlashController> controller;
    for (auto _ : state) {
        controller = std::make_unique<ClibEnhancedFlashController>();
        IFlashCommunicationComponent* hub = controller->GetHub();
        const auto start = std::chrono::steady_clock::now();
        for (const CAtlString& text : texts)
            hub->FSCommand(1, L"register", text);
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        if (controller->GetPenManager().getEventCount() != size_t(n)) {
            state.SkipWithError("registrations lost");
            return;
        }
        controller.reset();
    }
}

// One "OnSubscribe" sent to n registrations of one object: every one of
// them then hears pen downs of its movie.
void BM_SubscribeIdentical(benchmark::State& state)
{
    const int n = int(state.range(0));
    const CAtlString registration = FlashBenchRegistration("scribble");
    for (auto _ : state) {
        auto controller = std::make_unique<ClibEnhancedFlashController>();
        IFlashCommunicationComponent* hub = controller->GetHub();
        for (int i = 0; i < n; ++i)
            hub->FSCommand(1, L"register", registration);
        const auto start = std::chrono::steady_clock::now();
        hub->FSCommand(1, L"scribble", L"<OnSubscribe>OnPenDown</OnSubscribe>");
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        int answers = 0;
        const int id = hub->addSetVariableListener([&answers](int, CAtlString, CAtlString) { ++answers; });
        controller->GetPenManager().getComponent()->OnPenDown(1, 1, 2, 0, CRGBColour(), 1, CBoardIDData());
        hub->removeSetVariableListener(id);
        if (answers != n) {
            state.SkipWithError("a registration missed its subscription");
            return;
        }
    }
}

// Commands of a movie with one registration, after n registrations of
// another movie: each reaches the host once.
void BM_CommandAfterRegistrations(benchmark::State& state)
{
    const int n = int(state.range(0));
    auto controller = std::make_unique<ClibEnhancedFlashController>();
    IFlashCommunicationComponent* hub = controller->GetHub();
    for (int i = 0; i < n; ++i)
        hub->FSCommand(1, L"register", FlashBenchRegistration("o" + std::to_string(i)));
    hub->FSCommand(2, L"register", FlashBenchRegistration("late"));
    long heard = 0;
    controller->GetPenManager().getComponent()->addEventConsumedListener(
        [&heard](int flashId, bool consumed) { heard += flashId == 2 && consumed; });
    const int commands = 1000;
    FlashBenchTimed(state, [&](benchmark::State& s) {
        heard = 0;
        for (int i = 0; i < commands; ++i)
            hub->FSCommand(2, L"late", L"<EventConsumed>true</EventConsumed>");
        if (heard != commands) {
            s.SkipWithError("a command was not heard once");
            return false;
        }
        return true;
    });
}

BENCHMARK(BM_RegisterDistinct)
    ->Arg(3000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_SubscribeIdentical)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_CommandAfterRegistrations)
    ->Arg(1000)
    ->Arg(10000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarksPrintingRatios(argc, argv,
        { { "BM_RegisterDistinct/30000/iterations:3/manual_time",
              "BM_RegisterDistinct/3000/iterations:3/manual_time" },
            { "BM_SubscribeIdentical/10000/iterations:3/manual_time",
                "BM_SubscribeIdentical/1000/iterations:3/manual_time" },
            { "BM_CommandAfterRegistrations/10000/iterations:3/manual_time",
                "BM_CommandAfterRegistrations/1000/iterations:3/manual_time" } },
        2);
}
