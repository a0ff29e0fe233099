#pragma once
// The revision a module answers the program with (core/ProgramModule.h):
// included by exactly one source file of each module.

#include <QtGlobal>

#include "QuorvaBuildInfo.h"

extern "C" Q_DECL_EXPORT const char* quorva_module_revision() {
    return QUORVA_REVISION;
}
