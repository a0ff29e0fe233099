#pragma once
// The program's modules: shared libraries beside the program that are loaded
// when first needed (libquorva-<name>.so), so that the libraries they link
// cost nothing at start. A module stays loaded once loaded.
//
// Looked for, first found wins: the folder in QUORVA_MODULE_DIR, the
// program's own folder and, from there, the folder an installation puts them
// in (<prefix>/lib/…/quorva for a program in <prefix>/bin); last, in a build
// made to run from its build tree, the folder they are built in.

#include <QString>
#include <QtGlobal>

namespace quorva {

// Every module answers this with the source revision it was built from
// (QUORVA_REVISION); one from another build is not taken.
inline constexpr char kModuleRevisionSymbol[] = "quorva_module_revision";

// The function `symbol` of module `name`; nullptr with `error` saying what
// is missing when the module or its function cannot be found.
QFunctionPointer programModuleFunction(const QString& name, const char* symbol,
                                       QString* error = nullptr);

}  // namespace quorva
