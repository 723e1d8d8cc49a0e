#pragma once

#include <signal.h>

#include <cstddef>
#include <string>

namespace florwash {

// SIGINT, SIGTERM and SIGHUP. The handler removes every temporary file named
// in the registry below, so an interrupted run leaves none behind, whichever
// thread the signal lands on. By default it then ends the process with status
// 128 + the signal number (130 for Ctrl-C). A batch asks for the signal only
// to be recorded, stops starting files, prints its summary and exits with
// that status itself; a second signal still ends the process at once.

// Installs the handler; called once at start-up, before any thread starts.
void InstallInterruptionHandler();

// Record the signal instead of ending the process at once.
void DeferInterruption();

// The signal that interrupted the run, 0 while none has.
int InterruptingSignal();

// Most temporaries that can be named at one moment: one per batch worker and
// one for the main thread.
constexpr std::size_t kMaxNamedTemporaries = 1025;

// A temporary file name in a directory, ".florwash-" and random letters,
// registered for the signal handler to remove for as long as the object
// lives. The name is registered before the file is created, so no instant
// exists at which the file is there and the handler does not know it. Valid()
// is false when the registry is full.
class TemporaryName {
public:
    explicit TemporaryName(int directory);
    ~TemporaryName();
    TemporaryName(const TemporaryName&) = delete;
    TemporaryName& operator=(const TemporaryName&) = delete;

    bool Valid() const { return slot != nullptr; }
    const char* Name() const;
    // Draws new random letters, after the name was found taken.
    void Renew();

private:
    struct Slot* slot;
};

// While an object of this class lives, the three signals wait in the calling
// thread: for work that must not be cut off half-way, such as rewriting a
// file in place.
class InterruptionHeld {
public:
    InterruptionHeld();
    ~InterruptionHeld();
    InterruptionHeld(const InterruptionHeld&) = delete;
    InterruptionHeld& operator=(const InterruptionHeld&) = delete;

private:
    sigset_t previous;
};

}  // namespace florwash
