// A descriptor the stop makes readable, for a poll() that must end as soon
// as the program is ending (beside the descriptors it waits on). -1 where
// the kernel gave no event descriptor: the wait then looks at the stop
// between polls of its own.
#pragma once
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <stop_token>

namespace tarvo {

class StopWakeup {
public:
    explicit StopWakeup(std::stop_token stop) : wake_(std::move(stop), Signal{event_.fd}) {}
    StopWakeup(const StopWakeup&) = delete;
    StopWakeup& operator=(const StopWakeup&) = delete;

    int Fd() const { return event_.fd; }

private:
    struct Event {
        int fd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        ~Event() {
            if (fd >= 0) ::close(fd);
        }
    };
    struct Signal {
        int fd;
        void operator()() const noexcept {
            if (fd < 0) return;
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(fd, &one, sizeof one);
        }
    };
    // The descriptor is closed only after the callback that writes to it
    // has gone (members end in the reverse order).
    Event event_;
    std::stop_callback<Signal> wake_;
};

}  // namespace tarvo
