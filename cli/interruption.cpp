#include "cli/interruption.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <random>

namespace florwash {

// One registered name: the directory's descriptor and the name in it. A slot
// is claimed, filled, then published; the handler reads published slots
// only. The handler may read a slot that is being released and filled anew;
// the worst that does is an unlink of a name that does not exist.
struct Slot {
    enum State : int { kFree, kClaimed, kPublished };
    std::atomic<int> state{kFree};
    int directory = -1;
    char name[32] = {};
};

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP};

std::array<Slot, kMaxNamedTemporaries> slots;
std::atomic<int> interruptingSignal{0};
std::atomic<bool> deferred{false};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler reads these, which must not take a lock");

// Only async-signal-safe calls: unlinkat and _exit.
void OnSignal(int signal) {
    const int earlier = interruptingSignal.exchange(signal);
    for (Slot& slot : slots) {
        if (slot.state.load() == Slot::kPublished) {
            unlinkat(slot.directory, slot.name, 0);
        }
    }
    if (!deferred.load() || earlier != 0) {
        _exit(128 + signal);
    }
}

void FillRandomName(char* name) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937_64 random(std::random_device{}());
    std::strcpy(name, ".florwash-");
    char* letter = name + std::strlen(name);
    for (int i = 0; i < 12; ++i) {
        *letter++ = kLetters[random() % (sizeof kLetters - 1)];
    }
    *letter = '\0';
}

sigset_t HandledSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kSignals) sigaddset(&set, signal);
    return set;
}

}  // namespace

void InstallInterruptionHandler() {
    struct sigaction action {};
    action.sa_handler = OnSignal;
    // One handler run at a time: a second signal waits for the first.
    action.sa_mask = HandledSignals();
    action.sa_flags = SA_RESTART;
    for (const int signal : kSignals) sigaction(signal, &action, nullptr);
}

void DeferInterruption() { deferred = true; }

int InterruptingSignal() { return interruptingSignal.load(); }

TemporaryName::TemporaryName(int directory) : slot(nullptr) {
    for (Slot& candidate : slots) {
        int expected = Slot::kFree;
        if (candidate.state.compare_exchange_strong(expected, Slot::kClaimed)) {
            slot = &candidate;
            slot->directory = directory;
            FillRandomName(slot->name);
            slot->state = Slot::kPublished;
            return;
        }
    }
}

TemporaryName::~TemporaryName() {
    if (slot != nullptr) slot->state = Slot::kFree;
}

const char* TemporaryName::Name() const { return slot->name; }

void TemporaryName::Renew() {
    slot->state = Slot::kClaimed;
    FillRandomName(slot->name);
    slot->state = Slot::kPublished;
}

InterruptionHeld::InterruptionHeld() {
    const sigset_t handled = HandledSignals();
    pthread_sigmask(SIG_BLOCK, &handled, &previous);
}

InterruptionHeld::~InterruptionHeld() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }

}  // namespace florwash
