#pragma once
// Many stand-in devices in one process, for fleets: device i (0-based) listens
// on port P+i, has device number D+i (and so its own MAC), keeps its state in
// DIR/device-(D+i) and is found by discovery through the first device's UDP
// socket. Two hundred devices are one process and one event loop.

#include <memory>
#include <vector>

#include "sim/KvtDevice.h"

namespace kvtsim {

class DeviceSet {
public:
    // `first` as for one device; port 0 gives each device a free port of its own.
    DeviceSet(const Options& first, int count);
    ~DeviceSet();
    bool start(QString* error = nullptr);
    void stop();
    int size() const { return int(m_devices.size()); }
    Device& device(int i) { return *m_devices[std::size_t(i)]; }

private:
    std::vector<std::unique_ptr<Device>> m_devices;
};

}  // namespace kvtsim
