// Reads any bytes as a language file and as Language.ini. Whatever the bytes,
// a section keeps at most 198 lines of at most 99 characters, and the name
// taken from Language.ini is one line of at most 99 characters.
#include <cstdint>

#include "i18n/LanguageFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace quorva::i18n;
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const LanguageFile file = parseLanguageFile(bytes);
    for (int s = 0; s < kSectionCount; ++s) {
        const auto section = static_cast<Section>(s);
        const QStringList lines = file.lines(section);
        if (!file.has(section) && !lines.isEmpty()) __builtin_trap();
        if (lines.size() > kMaxSectionLines) __builtin_trap();
        for (int n = 0; n < lines.size(); ++n) {
            if (lines[n].size() > kMaxTextLength) __builtin_trap();
            if (file.line(section, n + 1) != lines[n]) __builtin_trap();
        }
        if (!file.line(section, int(lines.size()) + 1).isNull()) __builtin_trap();
    }
    if (const auto name = parseLanguageIni(bytes)) {
        if (name->size() > kMaxTextLength || name->contains(u'\n') || name->contains(u'\r'))
            __builtin_trap();
    }
    return 0;
}
