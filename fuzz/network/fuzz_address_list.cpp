// Reads any bytes as Network.ini. A list read whole or in part keeps its
// bounds, and what it writes reads back whole as the same file.
#include <cstdint>

#include "network/AddressList.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::network;
    const AddressListRead read =
        parseAddressList(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (read.status == AddressListRead::Status::Bad) return 0;
    const AddressList& list = read.list;
    if (list.rowCount() < 1 || list.rowCount() > AddressList::kMaxRows - 1) __builtin_trap();
    const QByteArray ini = list.toIni();
    const AddressListRead again = parseAddressList(ini);
    if (again.status != AddressListRead::Status::Ok || again.list.rowCount() != list.rowCount() ||
        again.list.toIni() != ini)
        __builtin_trap();
    return 0;
}
