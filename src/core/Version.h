#pragma once
// The version every program prints: the V2.40 digits and, where the build
// knew it, the source revision it was made from ("2.40 (revision 1a2b3c4d5e)").
// Header-only, so that kvtsim can print the same without linking the client.

#include <QString>

#include "QuorvaBuildInfo.h"

namespace quorva {

inline QString versionText() {
    const QString revision = QStringLiteral(QUORVA_REVISION);
    return revision.isEmpty() ? QStringLiteral(QUORVA_VERSION)
                              : QStringLiteral(QUORVA_VERSION " (revision %1)").arg(revision);
}

}  // namespace quorva
