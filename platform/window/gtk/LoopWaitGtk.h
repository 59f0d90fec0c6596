#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include <glib.h>

// Runs `work` on a thread of its own and returns what it returns, turning the main loop
// meanwhile: WebKit's web process, its page loads and the player's start all need the loop.
// Only for waits that no input can interrupt, such as those before the window is shown.
template <typename Work> auto whileLoopTurns(Work work) -> decltype(work()) {
    using Result = decltype(work());
    struct Outcome {
        std::optional<Result> result;
        std::atomic<bool> done{false};
    };
    auto outcome = std::make_shared<Outcome>();
    std::thread worker([outcome, work = std::move(work)]() mutable {
        outcome->result.emplace(work());
        outcome->done.store(true, std::memory_order_release);
        // Wakes an iteration that blocks now, or keeps the next from blocking.
        g_main_context_wakeup(nullptr);
    });
    while (!outcome->done.load(std::memory_order_acquire))
        g_main_context_iteration(nullptr, TRUE);
    worker.join();
    return std::move(*outcome->result);
}
