// libquorva-print.so: the program's printing, loaded on first use (see
// ui/report/PrintRequest.h). Links Qt's printing library; nothing of the
// program's own but the request it is handed.

#include <QDialog>
#include <QPrintDialog>
#include <QPrinter>

#include <type_traits>

#include "modules/ModuleRevision.h"
#include "ui/report/PrintRequest.h"

extern "C" Q_DECL_EXPORT bool quorva_print_with_dialog(const quorva::PrintRequest& request) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(request.pageSize);
    printer.setPageMargins(request.marginsInPoints, QPageLayout::Point);
    printer.setDocName(request.documentName);
    QPrintDialog dialog(&printer, request.parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    printer.setResolution(request.resolution);
    if (request.draw) request.draw(printer);
    return true;
}

// The type the program calls it through.
static_assert(std::is_same_v<decltype(&quorva_print_with_dialog), quorva::PrintWithDialogFunction>);
