#pragma once

#include <functional>
#include <utility>

// A process-wide hook (the error reporter, the operator dialogs, the link's timings,
// ...) set for as long as the guard lives, and what was there before put back when it
// goes, also when an exception ends the scope. `install` puts a value in place and
// returns the one it replaced, as every hook's setter of the program does.
class ScopedHook {
public:
    template <typename Install, typename Value>
    ScopedHook(Install install, Value&& value)
        : restore_([install, previous = install(std::forward<Value>(value))]() mutable {
              install(std::move(previous));
          }) {}
    ~ScopedHook() { restore_(); }
    ScopedHook(const ScopedHook&) = delete;
    ScopedHook& operator=(const ScopedHook&) = delete;

private:
    std::function<void()> restore_;
};
