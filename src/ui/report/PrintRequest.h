#pragma once
// What the program asks of its print module (libquorva-print.so): Qt's print
// dialog for a printer set up as given, then `draw` on the chosen printer.
// Qt's printing library is needed only there, so the program loads the
// module when something is first printed instead of at every start.
//
// The module and the program are built together by one compiler from this
// header; the struct crosses the boundary by reference.

#include <QMarginsF>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QString>

#include <functional>

class QWidget;

namespace quorva {

struct PrintRequest {
    QString documentName;
    QPageSize pageSize{QPageSize::A4};
    QMarginsF marginsInPoints;
    // Dots per inch of the drawing, set on the printer after the dialog.
    int resolution = 72;
    QWidget* parent = nullptr;
    // Called once the dialog was accepted; draws every page.
    std::function<void(QPagedPaintDevice&)> draw;
};

// True when the dialog was accepted and `draw` ran.
using PrintWithDialogFunction = bool (*)(const PrintRequest& request);
inline constexpr char kPrintModule[] = "print";
inline constexpr char kPrintWithDialogSymbol[] = "quorva_print_with_dialog";

}  // namespace quorva
