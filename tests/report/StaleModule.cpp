// A module as another build of the program would have left it: its revision
// is not the program's.

#include <QtGlobal>

extern "C" Q_DECL_EXPORT const char* quorva_module_revision() {
    return "0000000000-another";
}

extern "C" Q_DECL_EXPORT int quorva_stale_function() {
    return 1;
}
