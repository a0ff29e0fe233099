#pragma once
// Draws the commissioning report onto pages: a PDF writer, a printer, any
// paged paint device. One drawing for the window, the printer and the command
// line. Text and lines stay vector; the camera picture goes in as an image,
// once per setup page.

#include <QByteArray>
#include <QString>

#include "report/ReportModel.h"

class QPagedPaintDevice;

namespace quorva::report {

// Coordinates are laid out in points: the device must work at 72 dots per
// inch (QPdfWriter::setResolution(72), QPrinter::setResolution(72)) so that
// the editor's and the week's own pixel sizes come out as on screen.
inline constexpr int kReportResolution = 72;

// Draws every page onto `device` (its page size and margins as set); returns
// the number of pages, 0 when the device could not be painted on.
int paintReport(QPagedPaintDevice& device, const Report& report);

// The report as an A4 PDF; empty and `error` set on failure.
QByteArray reportPdf(const Report& report, QString* error = nullptr);

// Writes the PDF through SafeSave: an empty string on success, otherwise one
// line saying what failed, with any older file of that name left as it was.
QString writeReportPdf(const QString& path, const Report& report);

}  // namespace quorva::report
