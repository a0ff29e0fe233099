#include "ui/report/ReportActions.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>

#include "core/Version.h"
#include "report/ReportPainter.h"
#include "report/ReportTexts.h"
#include "setup/SetupFile.h"
#include "ui/common/Session.h"

using namespace Qt::StringLiterals;

namespace quorva {

ReportActions::ReportActions(Session& session, Prompts& prompts, Context context)
    : m_session(session), m_prompts(prompts), m_context(std::move(context)) {}

report::ReportSource ReportActions::source() const {
    report::ReportSource s;
    s.setup = m_session.setup;
    s.picture = m_context.picture ? m_context.picture() : QImage();
    s.made = m_session.now();
    s.version = versionText();
    const QString peer = m_context.peer ? m_context.peer() : QString();
    if (m_session.link.isConnected() && !peer.isEmpty()) {
        // What the connection tells; the settings records are read by the
        // settings window, not here.
        report::DeviceFacts facts;
        facts.host = peer.section(u':', 0, -2);
        facts.port = quint16(peer.section(u':', -1).toUInt());
        facts.name = facts.host;
        s.device = facts;
    } else {
        const QString file = m_context.fileName ? m_context.fileName() : QString();
        s.fileName = file.isEmpty() ? QString() : QFileInfo(file).fileName();
        if (!file.isEmpty()) s.fileDate = QFileInfo(file).lastModified();
    }
    return s;
}

bool ReportActions::choosePlan(report::ReportSource& source) {
    const report::ReportTexts texts(m_session.language);
    const QString plan = m_prompts.openFileName(texts[report::Word::Deviations],
                                                m_session.programFolder, u"QUORVA (*.qrs)"_s);
    if (plan.isEmpty()) return true;  // no plan: no deviations page
    SetupData data;
    loadDefaults(data);
    QImage unused;
    const SetupFileResult r = readSetupFile(plan, data, unused);
    if (!r.ok()) {
        m_prompts.message(Prompts::Icon::Error, texts[report::Word::Title], r.message);
        return false;
    }
    source.plan = data;
    source.planName = QFileInfo(plan).fileName();
    return true;
}

void ReportActions::savePdf() {
    const report::ReportTexts texts(m_session.language);
    const QString path = m_prompts.saveFileName(texts[report::Word::Title], m_session.programFolder,
                                                u"PDF (*.pdf)"_s, u"pdf"_s);
    if (path.isEmpty()) return;
    report::ReportSource s = source();
    if (!choosePlan(s)) return;
    const QString error = report::writeReportPdf(path, report::buildReport(s, texts));
    if (!error.isEmpty())
        m_prompts.message(Prompts::Icon::Error, texts[report::Word::Title], error);
}

void ReportActions::print() {
    const report::ReportTexts texts(m_session.language);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(42, 42, 42, 36), QPageLayout::Point);
    printer.setDocName(texts[report::Word::Title]);
    QPrintDialog dialog(&printer);
    if (dialog.exec() != QDialog::Accepted) return;
    // The drawing is laid out in points.
    printer.setResolution(report::kReportResolution);
    report::paintReport(printer, report::buildReport(source(), texts));
}

}  // namespace quorva
