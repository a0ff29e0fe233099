// Splits any text as a hand-edited stream address. The splitter never reads
// past the end, and what it accepts fits the record's fields.
#include <cstdint>
#include <cstdlib>

#include "core/Text.h"
#include "network/StreamingRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::network;
    const QString address =
        quorva::fromWin1252(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const SplitResult r = splitStreamAddress(address);
    if (!r.parts) {
        if (r.error.isEmpty()) std::abort();
        return 0;
    }
    const StreamAddressParts& p = *r.parts;
    if (p.user.size() > kStreamLoginLength || p.password.size() > kStreamLoginLength ||
        p.hostText.size() > kStreamHostTextLength || p.path.size() > kStreamPathLength ||
        p.port < 0 || p.port > 65535)
        std::abort();
    StreamingSettings s;
    s.on = true;
    s.address = p;
    (void)streamingSendFrame(s);
    return 0;
}
