#include "engine/async/task.h"

#include "engine/core/log.h"

namespace cascade {
namespace {
UnobservedErrors::Handler& CurrentHandler() {
    static UnobservedErrors::Handler handler;
    return handler;
}
}  // namespace

UnobservedErrors::Handler UnobservedErrors::SetHandler(Handler handler) {
    return std::exchange(CurrentHandler(), std::move(handler));
}

void UnobservedErrors::Report(std::exception_ptr error) noexcept {
    if (!error) return;
    try {
        if (const Handler& handler = CurrentHandler())
            handler(error);
        else
            LogError(error);
    } catch (...) {
        // The handler is the last stop; an error inside it has nowhere else to go.
        Log::Error("The handler of unobserved task errors failed");
    }
}

void UnobservedErrors::LogError(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        Log::Debug("A task ended by cancellation");
    } catch (const std::exception& e) {
        Log::Error("Unobserved task error: ", e.what());
    } catch (...) {
        Log::Error("Unobserved task error of an unknown type");
    }
}

Task<> WhenAll(std::vector<Task<>> tasks) {
    std::exception_ptr first;
    // Every task already runs; awaiting them in turn ends when the last one ends.
    for (Task<>& task : tasks) {
        try {
            co_await task;
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace cascade
