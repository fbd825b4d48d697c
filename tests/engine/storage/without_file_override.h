#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <functional>
#include <thread>

namespace cascade {

// Runs `body` on a thread without the capabilities that let root write a read-only file;
// capabilities belong to the thread, so the rest of the tests keep theirs.
inline bool WithoutFileOverride(const std::function<void()>& body) {
    bool dropped = false;
    std::thread([&] {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (syscall(SYS_capget, &header, data) != 0) return;
        data[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
        if (syscall(SYS_capset, &header, data) != 0) return;
        dropped = true;
        body();
    }).join();
    return dropped;
}

}  // namespace cascade
