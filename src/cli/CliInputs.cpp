#include "cli/CliInputs.h"

#include <map>
#include <memory>
#include <mutex>

namespace quorva::cli {

class SetupInputs {
public:
    struct Reading {
        SetupFileResult result;
        SetupData data;
        QImage picture;
    };
    // The reading of `path`, made on first use. A failed reading is kept too:
    // the file is the same for every device, and so is its fault.
    std::shared_ptr<const Reading> get(const QString& path, const SetupData& base) {
        const std::lock_guard lock(m_mutex);
        auto& slot = m_readings[path];
        if (!slot) {
            auto r = std::make_shared<Reading>();
            r->data = base;
            r->result = readSetupFile(path, r->data, r->picture);
            slot = r;
        }
        return slot;
    }

private:
    std::mutex m_mutex;
    std::map<QString, std::shared_ptr<const Reading>> m_readings;
};

namespace {
thread_local SetupInputs* t_inputs = nullptr;
}  // namespace

void shareSetupInputs(SetupInputs* inputs) {
    t_inputs = inputs;
}

SetupFileResult readSetupInput(const QString& path, SetupData& data, QImage& picture) {
    if (!t_inputs) return readSetupFile(path, data, picture);
    // A fleet runs one command, so every caller comes with the same base.
    const auto reading = t_inputs->get(path, data);
    if (reading->result.ok()) {
        data = reading->data;
        picture = reading->picture;
    }
    return reading->result;
}

std::shared_ptr<SetupInputs> makeSetupInputs() {
    return std::make_shared<SetupInputs>();
}

}  // namespace quorva::cli
